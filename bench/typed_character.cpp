// One typed character through the real main loop: the key event writes the
// cell and the column field, the next pass redraws the canvas window, and the
// terminal display sends the difference. Reports the bytes the terminal
// receives per typed character, next to the time of the whole round, for a
// few colours of the characters.
#include <benchmark/benchmark.h>

#include "terminal_pipe.h"
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "core/canvas.h"
#include "core/main_loop.h"
#include "platform/heap.h"
#include "platform/host.h"
#include "platform/hosts/terminal_host.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace {

void TypedCharacter(benchmark::State& state) {
    platform::heap::reset();
    platform::video::reset();
    platform::keyboard::reset();
    resetKeyboardInput();
    editorState = EditorState{};
    editorState.currentAttr = static_cast<std::uint8_t>(state.range(0));
    resetEditingState();
    allocateCanvas(80, 1000);
    clearCanvas();
    computeLayout();
    fullRedraw();
    redrawRequest = CanvasRedraw;

    TerminalPipe out;
    platform::setHost(platform::makeTerminalHost(out.in, out.write));
    platform::host()->present();
    out.drain();

    std::size_t bytes = 0;
    std::uint8_t step = 0;
    for (auto _ : state) {
        // A letter key; the cursor walks along a row and starts it again.
        if (viewport.cursorX == 80) viewport.cursorX = 1;
        platform::keyboard::push(static_cast<std::uint16_t>(0x1E00 | ('a' + step++ % 26)));
        mainLoopPass();     // reads the key and types it
        redrawCanvas();     // what the next pass draws before it waits
        platform::host()->present();
        bytes += out.drain();
    }
    state.counters["terminal_bytes_per_char"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    platform::setHost(nullptr);
    out.drain();
    freeCanvas();
}

}  // namespace

// Grey on black, yellow on blue, blinking light red, white on white blinking.
BENCHMARK(TypedCharacter)->Arg(0x07)->Arg(0x1E)->Arg(0x8C)->Arg(0xFF);
