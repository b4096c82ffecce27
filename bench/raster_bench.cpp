#include <benchmark/benchmark.h>
#include "platform/raster.h"
#include "platform/video.h"

// One frame of the window host: a full 80x25 screen of mixed cells.
static void renderTextFrame(benchmark::State& state) {
    platform::video::reset();
    for (int i = 0; i < platform::video::kColumns * 25; ++i)
        platform::video::textMemory()[i] = Cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7)};
    platform::raster::Image image;
    bool phase = false;
    for (auto _ : state) {
        platform::raster::render(image, phase = !phase);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(renderTextFrame);
