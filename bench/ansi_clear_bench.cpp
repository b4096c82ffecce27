// Loading 20 MB of "ESC[2J" (a clear screen, over and over) against loading
// 20 MB of an ordinary picture: every reader step costs only the cells it
// touches, so the clears must load no slower than drawn characters do (a
// clear of a canvas blank since the last one only sends the cursor home, and
// the clears right after it are taken together).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "core/canvas.h"
#include "core/settings_block.h"
#include "loading/ansi_reader.h"
#include "loading/load_context.h"
#include "platform/dos.h"
#include "platform/heap.h"

namespace {

constexpr std::size_t kFileBytes = 20u << 20;

std::string makeFile(const std::string& unit) {
    char pattern[] = "/tmp/tessary-bench-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) std::abort();
    std::string block;
    while (block.size() < (1u << 20)) block += unit;
    block.resize(1u << 20);
    for (std::size_t done = 0; done < kFileBytes; done += block.size())
        if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
    ::close(fd);
    return pattern;
}

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    platform::heap::reset(4'000'000);
    for (int column = 1; column <= 160; ++column) tabStops[column - 1] = column % 8 == 1;
    allocateCanvas(160, 500);
}

void load(benchmark::State& state, const std::string& file) {
    setUp();
    for (auto _ : state) {
        LoadContext load;
        load.handle = platform::dos::open(file, platform::dos::Access::Read);
        clearCanvas();
        readAnsi(load);
        platform::dos::close(load.handle);
    }
    state.SetBytesProcessed(static_cast<long>(state.iterations() * kFileBytes));
}

void BM_LoadClearScreens(benchmark::State& state) {
    static const std::string file = makeFile("\x1b[2J");
    load(state, file);
}
BENCHMARK(BM_LoadClearScreens)->Unit(benchmark::kMillisecond);

// Shaded blocks, 80 to a line, the colour changing every other cell as in
// drawn art, the line ending with CR LF: the reader goes back to the top by
// ESC[H every 400 lines, so all 20 MB are read.
void BM_LoadOrdinaryPicture(benchmark::State& state) {
    static const std::string file = [] {
        std::string line;
        for (int i = 0; i < 80; ++i)
            line += (i % 2 == 0 ? "\x1b[" + std::to_string(i % 3 == 0 ? 0 : 1) + ";3" + std::to_string(i % 8) + "m" : "") +
                    "\xb1";
        std::string page;
        for (int l = 0; l < 400; ++l) page += line + "\r\n";
        return makeFile(page + "\x1b[H");
    }();
    load(state, file);
}
BENCHMARK(BM_LoadOrdinaryPicture)->Unit(benchmark::kMillisecond);

}  // namespace
