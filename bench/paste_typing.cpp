// A bracketed paste of 4 MB typed through the terminal display and the real
// main loop, as a terminal sends it (a writer feeding the display's input
// while the editor reads): the time until every pasted key is handled, and
// how much the program's peak memory grew, per pasted byte.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "blocks/block_selection.h"
#include "editor_on_terminal.h"
#include "program/command_dispatch.h"

namespace {

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void PasteTyping(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
    // Lines of 79 characters, ended by CR as a terminal pastes them.
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; text.size() < size; ++i) text += (i % 80 == 79) ? '\r' : static_cast<char>('a' + i % 26);
    const std::string paste = "\x1b[200~" + text + "\x1b[201~";
    double grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        startBlankPage();
        // The editor's keys as the program installs them: a line break is
        // Enter, a new line of the page.
        installEditingHandlers();
        installBlockHandlers();
        TerminalPipe out;
        showOnTerminal(out);
        const long before = peakKilobytes();
        state.ResumeTiming();
        std::thread writer([&] {
            const char* p = paste.data();
            std::size_t left = paste.size();
            while (left > 0) {
                const ssize_t n = ::write(out.keyboard, p, left);
                if (n <= 0) break;
                p += n;
                left -= static_cast<std::size_t>(n);
            }
        });
        for (std::size_t keys = 0; keys < text.size(); ++keys) {
            mainLoopPass();
            if (keys % 4096 == 0) out.drain();
        }
        writer.join();
        state.PauseTiming();
        // The second pasted line stands on the page's second line.
        for (int c = 1; c <= 79; ++c)
            if (canvas.line[2][c - 1].ch != static_cast<std::uint8_t>(text[79 + c]))
                state.SkipWithError("the paste did not reach the page as typed");
        grown = static_cast<double>(peakKilobytes() - before) * 1024.0 / static_cast<double>(size);
        leaveTerminal(out);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["peak_growth_per_pasted_byte"] = grown;
}

}  // namespace

BENCHMARK(PasteTyping)->Arg(4)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
