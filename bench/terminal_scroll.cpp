// Bytes the terminal receives for one line of scrolling on a colourful
// picture of the art corpus: the Down key at the bottom row of the canvas
// window, through the real main loop and key handlers, then the frame the
// terminal display sends. The picture scrolls down to its end and starts
// again from the top (the jump back is not counted).
#include <benchmark/benchmark.h>

#include "editor_on_terminal.h"

namespace {

constexpr int kPictureLines = 94;

void ScrollOneLine(benchmark::State& state) {
    if (!startCorpusPicture(state, "RA-ROUTE.ANS")) return;
    TerminalPipe out;
    showOnTerminal(out);
    scrollLineByLine(state, out, kPictureLines);
    leaveTerminal(out);
}

}  // namespace

BENCHMARK(ScrollOneLine);
