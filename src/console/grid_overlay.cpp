/*
 * Draws grid and guide lines into blank cells of the composed canvas window, mapping each window
 * cell through the viewport's scroll to a page line and column; cells past the canvas or holding a
 * character stay as they are.
 */
#include "console/grid_overlay.h"
#include "core/canvas.h"
#include "core/paint_state.h"

namespace {

constexpr std::uint8_t kVertical = 179, kHorizontal = 196, kCross = 197;
constexpr int kGridColour = 8, kGuideColour = 3;

bool blank(const Cell& cell) { return cell.ch == 32 || cell.ch == 0 || cell.ch == 255; }

// The line character for a vertical and a horizontal line through a cell.
std::uint8_t lineChar(bool vertical, bool horizontal) {
    return vertical && horizontal ? kCross : vertical ? kVertical : kHorizontal;
}

// The colour over a cell's background: the line's own, or light grey where
// the background is that colour already.
std::uint8_t lineAttr(std::uint8_t attr, int colour) {
    // Without iCE colours bit 7 blinks, so only three bits name the background, while the high
    // nibble is kept whole. Example: attr 0xB0 with colour 3 gives back 3, equal to the colour, so
    // the result is 0xB7.
    const int back = editorState.iceColors ? attr >> 4 : (attr >> 4) & 0x07;
    return static_cast<std::uint8_t>((attr & 0xF0) | (back == colour ? 7 : colour));
}

}  // namespace

void drawGridOverlay(Cell (*window)[platform::video::kColumns], int rows) {
    const PaintSettings& p = paintSettings;
    if (!p.aidsShown) return;
    const PictureSize& picture = editorPage.file.picture;
    const bool grid = p.gridColumns > 0 && p.gridLines > 0;
    // 81, 26 and 51 are the first column and the first lines past 80 x 25 and 80 x 50.
    const auto guideColumn = [&](int column) { return column == 81 || column == picture.width + 1; };
    const auto guideLine = [&](int line) { return line == 26 || line == 51 || line == picture.height + 1; };
    for (int r = 1; r <= rows; ++r) {
        const int line = viewport.scrollY + r;
        if (line < 1 || line > canvasLines) continue;
        for (int x = 1; x <= platform::video::kColumns; ++x) {
            const int column = viewport.scrollX + x;
            if (column < 1 || column > canvasWidth) continue;
            Cell& cell = window[r - 1][x - 1];
            if (!blank(cell)) continue;
            const bool guideV = p.guides && guideColumn(column), guideH = p.guides && guideLine(line);
            // Guides take the cell before the grid is looked at.
            if (guideV || guideH) {
                cell = Cell{lineChar(guideV, guideH), lineAttr(cell.attr, kGuideColour)};
                continue;
            }
            if (!grid) continue;
            // With gridColumns 10 the grid's columns are 1, 11, 21 and so on.
            const bool gridV = (column - 1) % p.gridColumns == 0, gridH = (line - 1) % p.gridLines == 0;
            if (gridV || gridH) cell = Cell{lineChar(gridV, gridH), lineAttr(cell.attr, kGridColour)};
        }
    }
}
