// One typed character through the real main loop: the key event writes the
// cell and the column field, the next pass redraws the canvas window, and the
// terminal display sends the difference. Reports the bytes the terminal
// receives per typed character, next to the time of the whole round, for a
// few colours of the characters.
#include <benchmark/benchmark.h>

#include "editor_on_terminal.h"

namespace {

void TypedCharacter(benchmark::State& state) {
    startBlankPage();
    editorState.currentAttr = static_cast<std::uint8_t>(state.range(0));
    TerminalPipe out;
    showOnTerminal(out);

    std::size_t bytes = 0;
    std::uint8_t step = 0;
    for (auto _ : state) {
        // A letter key; the cursor walks along a row and starts it again.
        if (viewport.cursorX == 80) viewport.cursorX = 1;
        bytes += keyThroughMainLoop(out, static_cast<std::uint16_t>(0x1E00 | ('a' + step++ % 26)));
    }
    state.counters["terminal_bytes_per_char"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    leaveTerminal(out);
}

}  // namespace

// Grey on black, yellow on blue, blinking light red, white on white blinking.
BENCHMARK(TypedCharacter)->Arg(0x07)->Arg(0x1E)->Arg(0x8C)->Arg(0xFF);
