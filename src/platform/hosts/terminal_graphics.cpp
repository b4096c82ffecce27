/*
 * Turns the 320x200 mode-13h frame into terminal cells that each hold two stacked squares of
 * pixels. graphicsLayout tries scales 1 to 16 and takes the first whose grid fits the terminal.
 * graphicsCells then averages each half-cell square through the DAC colours; the two-argument form
 * builds that table from raster and reads the VGA's current frame.
 */
#include "platform/hosts/terminal_graphics.h"
#include <algorithm>
#include "platform/raster.h"
#include "platform/vga.h"

namespace platform::terminal {
namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr int kLargestScale = 16;

// Rounds up, so 320 pixels at scale 3 need 107 columns, the last covering only 2 pixels.
int cellsFor(int pixels, int scale) { return (pixels + scale - 1) / scale; }

std::uint32_t average(const std::uint32_t* dac, const std::uint8_t* frame, int left, int top, int scale) {
    std::uint32_t r = 0, g = 0, b = 0, n = 0;
    // Squares past the frame's right or bottom edge average only the pixels inside it.
    for (int y = top; y < std::min(top + scale, kHeight); ++y)
        for (int x = left; x < std::min(left + scale, kWidth); ++x) {
            const std::uint32_t rgb = dac[frame[y * kWidth + x]];
            r += rgb >> 16;
            g += (rgb >> 8) & 0xFF;
            b += rgb & 0xFF;
            ++n;
        }
    // At scale 3 there are 34 rows; row 33's lower half starts at pixel row 201, outside the
    // frame, so it comes out black.
    if (n == 0) return 0;
    // Adding n/2 before dividing rounds each channel to the nearest value.
    return (r + n / 2) / n << 16 | (g + n / 2) / n << 8 | (b + n / 2) / n;
}

}  // namespace

GraphicsLayout graphicsLayout(int terminalColumns, int terminalRows) {
    for (int scale = 1; scale <= kLargestScale; ++scale) {
        const int columns = cellsFor(kWidth, scale), rows = cellsFor(kHeight, 2 * scale);
        if (columns <= terminalColumns && rows <= terminalRows) return {scale, columns, rows};
    }
    // Even scale 16 needs 20 x 7 cells; a smaller terminal gets scale 0.
    return {};
}

void graphicsCells(const GraphicsLayout& layout, std::vector<HalfBlocks>& cells) {
    std::uint32_t dac[256];
    for (int i = 0; i < 256; ++i) dac[i] = raster::dacColour(i);
    graphicsCells(layout, vga::frame13h(), dac, cells);
}

void graphicsCells(const GraphicsLayout& layout, const std::uint8_t* frame, const std::uint32_t* dac,
                   std::vector<HalfBlocks>& cells) {
    const int s = layout.scale;
    cells.resize(static_cast<std::size_t>(layout.columns * layout.rows));
    for (int y = 0; y < layout.rows; ++y)
        for (int x = 0; x < layout.columns; ++x)
            cells[static_cast<std::size_t>(y * layout.columns + x)] = {average(dac, frame, x * s, 2 * y * s, s),
                                                                       average(dac, frame, x * s, (2 * y + 1) * s, s)};
}

}  // namespace platform::terminal
