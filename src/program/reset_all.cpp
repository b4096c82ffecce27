#include "program/reset_all.h"
#include <cstdio>
#include <cstdlib>
#include "console/canvas_view.h"
#include "console/dialog_loop.h"
#include "console/keyboard_input.h"
#include "console/loop_hooks.h"
#include "console/mouse_input.h"
#include "console/notices.h"
#include "console/screen_overlay.h"
#include "core/block_state.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "core/paint_state.h"
#include "core/settings_block.h"
#include "editing/change_history.h"
#include "editing/font_editor.h"
#include "editing/line_drawing.h"
#include "editing/page_operations.h"
#include "editing/paint_input.h"
#include "letters/letter_tool.h"
#include "loading/browser_list.h"
#include "loading/file_browser.h"
#include "loading/page_file_info.h"

void (*resetSessionState)() = nullptr;

void resetAll() {
    // A subsystem with global state adds its reset here, one line, beside its
    // peers (the file browser's position, the font editor's glyph, the
    // dialogs' remembered places ...). Resets that read the settings block's
    // live copies may come in any order: none reads another's state.
    resetEditingState();
    resetPageStore();
    resetChangeHistory();
    resetPageOperations();
    resetTypedChar();
    resetKeyboardInput();
    resetMouseInput();
    resetDialogLoop();
    resetCanvasView();
    resetNotices();
    resetScreenOverlay();
    if (resetSessionState) resetSessionState();
    resetLineDrawing();
    resetPaintState();
    resetPaintInput();
    resetLetterTool();
    resetFontEditor();
    resetBlockState();
    resetBrowserList();
    resetFileBrowser();
    resetPageFiles();
}

void startWithoutDisplay() {
    if (!readSettingsBlock()) {
        std::fprintf(stderr, "tessary: the settings block of the program is missing or damaged.\n");
        std::exit(12);
    }
    resetAll();
    currentPage = 1;
}
