// The pixel renderer of the terminal display (Sixel: Arg 0, kitty: Arg 1) on
// an 80x25 terminal of 9x16-pixel cells (a whole screen also at scale 4), through the real main loop: the
// bytes the terminal receives for a typed character (on a blank page, pixels
// always), for a line of scrolling and for a whole new screen of MD-XMAS.IDF
// (a picture with its own font, so pixels are needed), next to the time each
// round takes.
#include <benchmark/benchmark.h>

#include "editor_on_terminal.h"
#include "console/vga_look.h"
#include "platform/hosts/terminal_pixel_renderer.h"

namespace {

using platform::terminal::PixelUse;

std::unique_ptr<platform::terminal::TerminalRenderer> pixelRenderer(const benchmark::State& state, PixelUse use) {
    const auto protocol = state.range(0) == 0 ? pixels::GraphicsProtocol::Sixel : pixels::GraphicsProtocol::Kitty;
    return platform::terminal::makePixelRenderer({protocol, 256, true}, use);
}

void PixelTypedCharacter(benchmark::State& state) {
    startBlankPage();
    editorState.currentAttr = 0x1E;
    TerminalPipe out;
    showOnTerminal(out, pixelRenderer(state, PixelUse::Always));
    typeCharacters(state, out);
    leaveTerminal(out);
}

// MD-XMAS.IDF on the page, shown through the pixel renderer; answers the
// renderer (owned by the display) and the picture's last line, or nullptr.
platform::terminal::TerminalRenderer* showPicture(benchmark::State& state, TerminalPipe& out, int& lines) {
    if (!startCorpusPicture(state, "MD-XMAS.IDF", true)) return nullptr;  // the picture's font on the VGA
    loadPalette(activePalette);
    loadFont(activeFont);
    lines = 0;
    for (int l = 1; l <= canvasLines; ++l)
        for (int c = 1; c <= canvasWidth; ++c)
            if (canvasCell(c, l).ch != ' ' && canvasCell(c, l).ch != 0) lines = l;
    auto renderer = pixelRenderer(state, PixelUse::WhenNeeded);
    platform::terminal::TerminalRenderer* shown = renderer.get();
    showOnTerminal(out, std::move(renderer));
    return shown;
}

void PixelScrollOneLine(benchmark::State& state) {
    TerminalPipe out;
    int lines = 0;
    if (!showPicture(state, out, lines)) return;
    scrollLineByLine(state, out, lines);
    leaveTerminal(out);
    vgaAvailable = false;
}

// Arg 1 of 1: on a terminal of 300 x 100 cells of 10 x 16 pixels, where the
// picture is drawn at 4 terminal pixels a VGA dot.
void PixelWholeScreen(benchmark::State& state) {
    TerminalPipe out;
    if (state.range(1) == 1) out.sized(300, 100, 10, 16);
    int lines = 0;
    platform::terminal::TerminalRenderer* renderer = showPicture(state, out, lines);
    if (!renderer) return;
    std::size_t bytes = 0;
    for (auto _ : state) {
        renderer->redrawAll();
        platform::host()->present();
        bytes += out.drain();
    }
    state.counters["terminal_bytes_per_screen"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    leaveTerminal(out);
    vgaAvailable = false;
}

}  // namespace

BENCHMARK(PixelTypedCharacter)->Arg(0)->Arg(1);
BENCHMARK(PixelScrollOneLine)->Arg(0)->Arg(1);
BENCHMARK(PixelWholeScreen)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
