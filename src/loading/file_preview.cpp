#include "loading/file_preview.h"
#include <algorithm>
#include "console/canvas_view.h"
#include "console/dialog_loop.h"
#include "console/keyboard_input.h"
#include "console/pipe_text.h"
#include "core/canvas.h"
#include "loading/load_file.h"
#include "loading/page_file_info.h"
#include "platform/dos.h"
#include "platform/video.h"

namespace {

// Everything loading a file changes about the current page besides its
// canvas (which goes through the scratch canvas).
struct PageDescription {
    PageFileInfo file;
    PaletteAndFont look;
    Viewport view;
};

PageDescription describeCurrentPage() { return {editorPage.file, activeLook, viewport}; }

void restoreCurrentPage(const PageDescription& page) {
    editorPage.file = page.file;
    activeLook = page.look;
    viewport = page.view;
}

bool canOpen(const std::string& name) {
    const int handle = platform::dos::open(name, platform::dos::Access::Read);
    if (handle < 0) return false;
    platform::dos::close(handle);
    return true;
}

// Canvas lines top + 1 onwards from column left on every screen row.
void showCanvasPart(int left, int top, int rows) {
    Cell* screen = platform::video::textMemory();
    for (int row = 0; row < rows; ++row) {
        Cell* out = screen + row * platform::video::kColumns;
        const int line = top + row + 1;
        if (line <= canvasLines)
            std::copy_n(canvas[line] + (left - 1), platform::video::kColumns, out);
        else
            std::fill_n(out, platform::video::kColumns, blankCell);
    }
}

// The file's picture on the whole screen, scrolled with the arrows.
struct Preview : Dialog {
    int rows = 25, lastTop = 0, lastLeft = 1;
    int left = 1;
    int top = 0;

    void draw() override { showCanvasPart(left, top, rows); }
    Turn handleKey(KeyEvent key) override {
        const std::uint8_t ch = key.keyChar;
        if (ch == keys::Enter || ch == keys::Escape || ch == '\n') return Turn::Close;
        if (ch != 0) return Turn::Redraw;
        switch (key.keyScan) {
            case keys::ScanUp: top = std::max(0, top - 1); break;
            case keys::ScanDown: top = std::min(lastTop, top + 1); break;
            case keys::ScanPageUp: top = std::max(0, top - rows); break;
            case keys::ScanPageDown: top = std::min(lastTop, top + rows); break;
            case keys::ScanLeft: left = std::max(1, left - 1); break;
            case keys::ScanRight: left = std::min(lastLeft, left + 1); break;
            case keys::ScanHome: left = std::max(1, left - 80); break;
            case keys::ScanEnd: left = std::min(lastLeft, left + 80); break;
            default: break;
        }
        return Turn::Redraw;
    }
};

}  // namespace

void previewFile(const std::string& name) {
    if (!canOpen(name)) return;
    // The scratch canvas holds the page's picture while the file is shown.
    for (int line = 1; line <= canvasLines; ++line) std::copy_n(canvas[line], canvasWidth, scratchCanvas[line]);
    const PageDescription page = describeCurrentPage();
    // The file may switch iCE colours on (it shows as it should); the page's mode comes back after.
    const std::uint8_t iceColours = editorState.iceColors;
    loadFile(name, {}, false);  // the page gets its own picture back: nothing to tell

    applyScreenMode(editorState.screenRows);
    showCursor(false);
    const int rows = layout.screenRows;
    Preview preview;
    preview.rows = rows;
    preview.lastTop = std::max(0, canvasLines - rows);
    preview.lastLeft = std::max(1, canvasWidth - 79);
    runModal(preview);

    for (int line = 1; line <= canvasLines; ++line) std::copy_n(scratchCanvas[line], canvasWidth, canvas[line]);
    editorState.iceColors = iceColours;
    restoreCurrentPage(page);
}
