// The drawing tools' cost, each of which must fit in one frame (16 ms):
// FloodFillWholeCanvas fills every half-block pixel of a 160 x 1,500 canvas
// (one region of 480,000 pixels) and records it as one step of the change
// history; Stroke1000Points draws a brush stroke through 1,000 pointer
// reports (the pointer jumping up to 20 cells between two of them, so every
// report draws a line), at brush size 1 and 9, again recorded as one step.
#include <benchmark/benchmark.h>
#include <algorithm>

#include "core/canvas.h"
#include "core/paint_state.h"
#include "editing/change_history.h"
#include "editing/flood_fill.h"
#include "editing/paint_tools.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "program/reset_all.h"

namespace {

void startCanvas(int width, int lines) {
    platform::resetMachine();
    editorState = EditorState{};
    resetAll();
    platform::heap::reset(10'000'000);   // the memory of a /MAX run
    allocateCanvas(width, lines);
    clearCanvas();
}

void FloodFillWholeCanvas(benchmark::State& state) {
    startCanvas(160, 1500);
    int colour = 1;
    for (auto _ : state) {
        beginChange(ChangeKind::Command);
        benchmark::DoNotOptimize(fillPixels(80, 1500, colour));
        endChange();
        colour = colour % 15 + 1;
    }
    freeCanvas();
}

void Stroke1000Points(benchmark::State& state) {
    startCanvas(160, 1500);
    paintSettings.tool = PaintTool::Brush;
    paintSettings.size = static_cast<int>(state.range(0));
    std::uint32_t seed = 1;
    const auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
    };
    for (auto _ : state) {
        editorState.currentAttr = static_cast<std::uint8_t>(editorState.currentAttr % 15 + 1);
        beginChange(ChangeKind::Command);
        PenPoint point{80, 100, false};
        PaintAction stroke(point, false);
        for (int i = 1; i < 1000; ++i) {
            point.x = std::clamp(point.x + next(41) - 20, 0, 159);
            point.y = std::clamp(point.y + next(81) - 40, 0, 2999);
            stroke.moveTo(point);
        }
        endChange();
    }
    freeCanvas();
}

}  // namespace

BENCHMARK(FloodFillWholeCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(Stroke1000Points)->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond);
