// Time the terminal host spends per frame when the VGA holds another font
// (one glyph changed, as by a font editor key; every glyph changed, as by
// loading a picture's font) and per frame of the graphics preview (mode 13h
// in averaged half blocks, presented once for every rendered line).
#include <benchmark/benchmark.h>

#include "terminal_pipe.h"
#include "platform/hosts/terminal_host.h"
#include "platform/vga.h"
#include "platform/video.h"

namespace {

void runFontFrames(benchmark::State& state, bool wholeFont) {
    platform::video::reset();
    platform::vga::reset();
    TerminalPipe out;
    auto host = platform::makeTerminalHost(out.in, out.write);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) platform::video::cellAt(x, y) = Cell{static_cast<std::uint8_t>(x + 80 * y), 7};
    host->present();
    out.drain();
    std::uint8_t step = 0;
    for (auto _ : state) {
        ++step;
        std::uint8_t* plane = platform::vga::fontPlaneMutable();
        if (wholeFont) {
            for (int g = 0; g < 256; ++g) plane[32 * g + step % 16] ^= static_cast<std::uint8_t>(g | 1);
        } else {
            plane[32 * 'A' + step % 16] ^= 0x18;
        }
        platform::vga::noteChange();
        host->present();
        out.drain();
    }
    host->shutdown();
    out.drain();
}

void BM_TerminalFrameOneGlyphChanged(benchmark::State& state) { runFontFrames(state, false); }
void BM_TerminalFrameWholeFontChanged(benchmark::State& state) { runFontFrames(state, true); }

void BM_TerminalGraphicsFrame(benchmark::State& state) {
    platform::video::reset();
    platform::vga::reset();
    TerminalPipe out;
    auto host = platform::makeTerminalHost(out.in, out.write);
    platform::video::setMode(0x13);
    std::uint8_t* frame = platform::vga::frame13h();
    host->present();
    out.drain();
    int row = 0;
    for (auto _ : state) {
        // Two pixel rows change, as one rendered line of the preview.
        for (int x = 120; x < 200; ++x) frame[row * 320 + x] = frame[(row + 1) * 320 + x] = static_cast<std::uint8_t>(x + row);
        row = (row + 2) % 200;
        host->present();
        out.drain();
    }
    host->shutdown();
    out.drain();
}

}  // namespace

BENCHMARK(BM_TerminalFrameOneGlyphChanged);
BENCHMARK(BM_TerminalFrameWholeFontChanged);
BENCHMARK(BM_TerminalGraphicsFrame);
