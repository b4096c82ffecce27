#pragma once
#include <array>

// The pointer of a pixel display (the window, the browser page) as the
// emulated mouse driver sees it. The driver keeps its own position, so the
// pointer is reported as motion between text cells (13h pixels).
namespace platform {

class PointerCells {
public:
    // The pointer over dot (x, y) of the screen image (imageWidth x
    // imageHeight dots; outside it the grid goes on), shown in area (x, y,
    // width, height on the display: a new area lays a new grid under it).
    void movedToDot(int x, int y, int imageWidth, int imageHeight, const std::array<int, 4>& area);
    // The pointer over the cell (column, row), shown in area.
    void moved(int column, int row, const std::array<int, 4>& area);
    // The pointer left the display: the next report starts anew.
    void forget() { known_ = false; }

private:
    bool known_ = false;  // the pointer's cell below is known
    int column_ = 0, row_ = 0;
    std::array<int, 6> grid_{};  // mode, rows and screen area of that cell
    int cursorColumnThen_ = 0, cursorRowThen_ = 0;  // the text cursor then
};

}  // namespace platform
