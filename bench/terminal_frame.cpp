// Bytes and time the terminal host spends per frame: one changed cell (a
// typed character) and a whole screen changed (no row repeats one of the
// previous frame, so nothing can be scrolled into place).
#include <benchmark/benchmark.h>

#include "terminal_pipe.h"
#include "platform/hosts/terminal_host.h"
#include "platform/video.h"

namespace {

void runFrames(benchmark::State& state, bool wholeScreen) {
    platform::video::reset();
    TerminalPipe out;
    auto host = platform::makeTerminalHost(out.in, out.write);
    host->present();
    out.drain();
    std::size_t bytes = 0;
    std::uint8_t step = 0;
    for (auto _ : state) {
        ++step;
        if (wholeScreen) {
            for (int y = 0; y < 25; ++y)
                for (int x = 0; x < 80; ++x)
                    platform::video::cellAt(x, y) = Cell{static_cast<std::uint8_t>(x + 3 * y + 5 * step),
                                                         static_cast<std::uint8_t>(x * 7 + 5 * y + 3 * step)};
        } else {
            platform::video::cellAt(40, 12) = Cell{static_cast<std::uint8_t>('a' + step % 26), 7};
            platform::video::setCursorPosition(41, 12);
        }
        host->present();
        bytes += out.drain();
    }
    state.counters["bytes_per_frame"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    host->shutdown();
    out.drain();
}

void BM_TerminalOneCellChange(benchmark::State& state) { runFrames(state, false); }
void BM_TerminalFullFrame(benchmark::State& state) { runFrames(state, true); }

}  // namespace

BENCHMARK(BM_TerminalOneCellChange);
BENCHMARK(BM_TerminalFullFrame);
