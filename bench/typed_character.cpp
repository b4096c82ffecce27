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
    typeCharacters(state, out);
    leaveTerminal(out);
}

}  // namespace

// Grey on black, yellow on blue, blinking light red, white on white blinking.
BENCHMARK(TypedCharacter)->Arg(0x07)->Arg(0x1E)->Arg(0x8C)->Arg(0xFF);
