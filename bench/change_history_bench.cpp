// The change history's cost. TypedCharacterStep: what recording one typed
// character adds to the key (the event's bracket, and the run's one-line
// comparison shared by the characters of a 79-character run); the goal is
// under a microsecond. WholeCanvasFillStep: a fill of every cell of a
// 160 x 500 page as one step; history_bytes_per_canvas_byte reports what the
// step keeps, which must be the changed cells once (about 1.0), not a copy
// per direction.
#include <benchmark/benchmark.h>

#include "core/canvas.h"
#include "editing/change_history.h"
#include "platform/machine.h"
#include "program/reset_all.h"

namespace {

void startCanvas(int width, int lines) {
    platform::resetMachine();
    editorState = EditorState{};
    resetAll();
    allocateCanvas(width, lines);
    clearCanvas();
}

void TypedCharacterStep(benchmark::State& state) {
    startCanvas(160, 500);
    viewport = Viewport{0, 0, 1, 12};
    std::uint8_t ch = 'a';
    int column = 1;
    for (auto _ : state) {
        beginChange(ChangeKind::Typing);
        canvasCell(column, 12) = Cell{ch, 7};
        endChange();
        if (++column == 80) {   // a run ends; the next starts with a new step
            column = 1;
            ch = static_cast<std::uint8_t>(ch == 'z' ? 'a' : ch + 1);
            finishChange();
        }
    }
    freeCanvas();
}

void WholeCanvasFillStep(benchmark::State& state) {
    startCanvas(160, 500);
    std::uint8_t attr = 1;
    for (auto _ : state) {
        beginChange(ChangeKind::Command);
        for (int l = 1; l <= canvasLines; ++l)
            for (int c = 1; c <= canvasWidth; ++c) canvasCell(c, l).attr = attr;
        endChange();
        attr = static_cast<std::uint8_t>(attr % 255 + 1);
    }
    const double canvasBytes = static_cast<double>(canvasWidth) * canvasLines * sizeof(Cell);
    state.counters["history_bytes_per_canvas_byte"] =
        static_cast<double>(historyBytes()) / undoSteps(currentPage) / canvasBytes;
    freeCanvas();
}

}  // namespace

BENCHMARK(TypedCharacterStep);
BENCHMARK(WholeCanvasFillStep);
