/*
 * Changes the zoom of the raster displays and runs the whole-picture view. zoomOut steps the zoom
 * down and at 1x enters showWholePicture. That view loops: it draws the overview, waits for a key
 * and moves viewport's scroll through moveBox. A leaving key hides the picture and fully redraws
 * at the scroll the box was moved to.
 */
#include "view/zoom_commands.h"
#include <algorithm>
#include <vector>
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "console/pipe_text.h"
#include "core/canvas.h"
#include "platform/input_wait.h"
#include "platform/vga.h"
#include "view/picture_overview.h"

namespace {

// Each wait lasts at most this long before keyAvailable is asked again.
constexpr int kWaitSliceMs = 100;
constexpr std::uint16_t kZoomOutKey = 0x1A00;   // Alt+[

// Shows the overview as dots and as cells, the bottom row saying what the keys do.
void drawOverview() {
    const int rows = platform::video::textRows();
    // One row fewer than the screen, so the key line written on the last row stays visible.
    std::vector<Cell> cells(static_cast<std::size_t>(platform::video::kColumns) * static_cast<std::size_t>(rows - 1));
    overviewCells(cells.data(), platform::video::kColumns, rows - 1);
    std::copy(cells.begin(), cells.end(), platform::video::textMemory());
    writePrompt("|03Whole picture|08: |07cursor keys, PgUp, PgDn, Home, End move the box|08; |07Enter goes back", 1,
                rows, false);
    const int width = platform::video::kColumns * (platform::vga::eightDotCells() ? 8 : 9);
    platform::video::showPicture(overviewPicture(width, 400));
}

// Moves the window's box by columns and lines, inside the canvas.
void moveBox(int columns, int lines) {
    const int rows = std::max<int>(layout.visibleRows, 1);
    viewport.scrollX = static_cast<std::int16_t>(
        std::clamp(viewport.scrollX + columns, 0, std::max(canvasWidth - platform::video::kColumns, 0)));
    viewport.scrollY =
        static_cast<std::int16_t>(std::clamp(viewport.scrollY + lines, 0, std::max(canvasLines - rows, 0)));
}

}  // namespace

void zoomIn() { platform::video::setZoom(platform::video::zoom() + 1); }

void zoomOut() {
    if (platform::video::zoom() > 1)
        platform::video::setZoom(platform::video::zoom() - 1);
    else
        showWholePicture();
}

void showWholePicture() {
    const int rows = std::max<int>(layout.visibleRows, 1);
    for (;;) {
        drawOverview();
        while (keyAvailable() == 0) platform::waitForInput(kWaitSliceMs);
        if (!readKey()) continue;
        const std::uint16_t code = keyEvent.keyCode;
        if (keyEvent.keyChar == keys::Escape || keyEvent.keyChar == keys::Enter || code == kZoomOutKey) break;
        // Other typed characters are ignored; only extended keys move the box.
        if (keyEvent.keyChar != 0) continue;
        switch (code >> 8) {
            case keys::ScanLeft: moveBox(-8, 0); break;
            case keys::ScanRight: moveBox(8, 0); break;
            case keys::ScanUp: moveBox(0, -4); break;
            case keys::ScanDown: moveBox(0, 4); break;
            case keys::ScanPageUp: moveBox(0, -rows); break;
            case keys::ScanPageDown: moveBox(0, rows); break;
            // A whole canvas back, which the clamps turn into the top left; End moves down only
            // and keeps the column.
            case keys::ScanHome: moveBox(-canvasWidth, -canvasLines); break;
            case keys::ScanEnd: moveBox(0, canvasLines); break;
            default: break;
        }
    }
    platform::video::hidePicture();
    fullRedraw();
}
