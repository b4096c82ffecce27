#include "platform/hosts/pointer_cells.h"

#include <algorithm>

#include "platform/mouse.h"
#include "platform/video.h"

namespace platform {
namespace {

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool graphicsMode() { return video::currentMode() == 0x13; }

// Text cells or 13h pixels across and down the screen.
int gridColumns() { return graphicsMode() ? 320 : video::kColumns; }
int gridRows() { return graphicsMode() ? 200 : video::textRows(); }

}  // namespace

// The display knows the pointer to the dot: which half of the cell it is on.
void PointerCells::movedToDot(int x, int y, int imageWidth, int imageHeight, const std::array<int, 4>& area) {
    // A zoomed screen shows its part from the zoom origin enlarged.
    if (!graphicsMode() && video::zoom() > 1) {
        x = video::zoomOriginX() + floorDiv(x, video::zoom());
        y = video::zoomOriginY() + floorDiv(y, video::zoom());
    }
    const int cellWidth = std::max(1, imageWidth / gridColumns());
    const int cellHeight = std::max(1, imageHeight / gridRows());
    const int column = floorDiv(x, cellWidth);
    const int row = floorDiv(y, cellHeight);
    if (!graphicsMode()) {
        mouse::hostPointerHalf(2 * (y - row * cellHeight) >= cellHeight ? 1 : 0);
        mouse::hostPointerSide(2 * (x - column * cellWidth) >= cellWidth ? 1 : 0);
    }
    moved(column, row, area);
}

// The mouse driver keeps its own position (the program confines it to ranges
// of its own choosing and moves it after the cursor), so the pointer is
// reported as motion between cells. The text cursor is the pointer's mark:
// when the program moved it since the last report (a key moved the cursor)
// and the pointer is over the screen, motion counts from the cursor, so the
// cursor lands on the cell under the pointer; otherwise from the last
// reported cell. Beyond the screen's edge, and beyond the display's while a
// button holds the pointer, the motion goes on moving the driver, so a drag
// past the edge scrolls the view.
void PointerCells::moved(int column, int row, const std::array<int, 4>& area) {
    // A new mode or screen area lays a new grid under the pointer: start over.
    const std::array<int, 6> grid = {video::currentMode(), gridRows(), area[0], area[1], area[2], area[3]};
    if (grid != grid_) {
        grid_ = grid;
        known_ = false;
    }
    const int cursorColumn = video::cursorColumn(), cursorRow = video::cursorRow();
    const bool overScreen =
        column >= 0 && column < gridColumns() && row >= 0 && row < gridRows();
    const bool fromCursor = overScreen && !graphicsMode() && video::cursorVisible() &&
                            (!known_ || cursorColumn != cursorColumnThen_ ||
                             cursorRow != cursorRowThen_);
    if (fromCursor || known_) {
        const int dx = column - (fromCursor ? cursorColumn : column_);
        const int dy = row - (fromCursor ? cursorRow : row_);
        if (dx != 0 || dy != 0)
            mouse::hostMoveBy(dx * mouse::unitsPerColumn(), dy * mouse::unitsPerRow());
    }
    known_ = true;
    column_ = column;
    row_ = row;
    cursorColumnThen_ = cursorColumn;
    cursorRowThen_ = cursorRow;
}


}  // namespace platform
