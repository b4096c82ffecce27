/*
 * Clamps the shared viewport in canvas cells: it finds the cursor's cell, fits the scroll to the
 * canvas and to that cell, then rebuilds the window-relative cursor from both.
 */
#include "core/view_bounds.h"
#include <algorithm>
#include "core/canvas.h"

bool keepViewInCanvas() {
    // An empty canvas leaves the viewport as it is and reports no change.
    if (canvasWidth <= 0 || canvasLines <= 0) return false;
    const Viewport before = viewport;
    const int columns = std::min(80, static_cast<int>(canvasWidth));
    const int rows = std::clamp(layout.visibleRows, 1, static_cast<int>(canvasLines));
    const int column = std::clamp(viewport.scrollX + viewport.cursorX, 1, static_cast<int>(canvasWidth));
    const int line = std::clamp(viewport.scrollY + viewport.cursorY, 1, static_cast<int>(canvasLines));
    int scrollX = std::clamp<int>(viewport.scrollX, 0, canvasWidth - columns);
    int scrollY = std::clamp<int>(viewport.scrollY, 0, std::max(0, canvasLines - layout.visibleRows));
    // Example: canvas 160 wide, scrollX 100, cursorX 10 gives cell 110; the scroll clamps to 80,
    // stays within 30..109, and the cursor becomes 30.
    scrollX = std::clamp(scrollX, column - columns, column - 1);
    scrollY = std::clamp(scrollY, line - rows, line - 1);
    viewport.scrollX = static_cast<std::int16_t>(scrollX);
    viewport.scrollY = static_cast<std::int16_t>(scrollY);
    viewport.cursorX = static_cast<std::int16_t>(column - scrollX);
    viewport.cursorY = static_cast<std::int16_t>(line - scrollY);
    return viewport.scrollX != before.scrollX || viewport.scrollY != before.scrollY ||
           viewport.cursorX != before.cursorX || viewport.cursorY != before.cursorY;
}
