// Bytes the terminal receives for one line of scrolling on a colourful
// picture of the art corpus: the Down key at the bottom row of the canvas
// window, through the real main loop and key handlers, then the frame the
// terminal display sends. The picture scrolls down to its end and starts
// again from the top (the jump back is not counted).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "editor_on_terminal.h"
#include "loading/load_file.h"
#include "program/command_dispatch.h"

namespace {

constexpr std::uint16_t kDownKey = 0x50E0;
constexpr int kPictureLines = 94;

void ScrollOneLine(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path original = fs::path(TESSARY_CORPUS_DIR) / "RA-ROUTE.ANS";
    if (!fs::exists(original)) {
        state.SkipWithError("no art corpus beside the checkout");
        return;
    }
    // A writable copy: the loader refuses read-only files.
    const fs::path picture = fs::temp_directory_path() / "tessary-bench-RA-ROUTE.ANS";
    fs::copy_file(original, picture, fs::copy_options::overwrite_existing);
    fs::permissions(picture, fs::perms::owner_read | fs::perms::owner_write);
    startBlankPage();
    installEditingHandlers();
    loadFile(picture.string());
    fs::remove(picture);
    TerminalPipe out;
    showOnTerminal(out);

    const int lastScroll = kPictureLines - layout.visibleRows;
    auto toTop = [&] {
        viewport.scrollY = 0;
        viewport.cursorY = static_cast<std::int16_t>(layout.visibleRows);
        fullRedraw();
        platform::host()->present();
        out.drain();
    };
    toTop();

    std::size_t bytes = 0;
    for (auto _ : state) {
        if (viewport.scrollY >= lastScroll) {
            state.PauseTiming();
            toTop();
            state.ResumeTiming();
        }
        bytes += keyThroughMainLoop(out, kDownKey);
    }
    state.counters["terminal_bytes_per_line"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    leaveTerminal(out);
}

}  // namespace

BENCHMARK(ScrollOneLine);
