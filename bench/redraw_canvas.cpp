#include <benchmark/benchmark.h>
#include "console/canvas_view.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "platform/heap.h"
#include "platform/video.h"

// Time of one canvas redraw for a full 80x24 window, with the cursor highlight on.
static void RedrawFullWindow(benchmark::State& state) {
    platform::heap::reset();
    platform::video::reset();
    allocateCanvas(80, 1000);
    for (int line = 1; line <= canvasLines; ++line)
        for (int column = 1; column <= canvasWidth; ++column)
            canvasCell(column, line) = Cell{static_cast<std::uint8_t>(column + line), static_cast<std::uint8_t>(line)};
    settings.highlightUnderCursor = 1;
    editorState = EditorState{};
    computeLayout();
    viewport.scrollY = 100;
    for (auto _ : state) {
        redrawCanvas();
        // Reading the first cell of text memory keeps the redraw's output in use, so the optimiser
        // cannot drop the call.
        benchmark::DoNotOptimize(platform::video::textMemory()[0]);
    }
    freeCanvas();
}
BENCHMARK(RedrawFullWindow);
