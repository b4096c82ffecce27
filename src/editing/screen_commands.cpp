/*
 * Commands that change the display set-up rather than the canvas, and two frames that lend an
 * editor 25 rows. Each command flips a field of editorState, then applyScreenMode or computeLayout
 * rebuilds the screen, and keepViewportInRange refits the window through fitAxis. The two frames
 * save the rows, the ArtWorx flag and the viewport, run the editor and put them back. A
 * BorrowedLook restores the settings when the editor leaves by an exception.
 */
#include "editing/screen_commands.h"
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include "console/canvas_view.h"
#include "console/dialog_loop.h"
#include "console/keyboard_input.h"
#include "console/menu.h"
#include "console/packed_image.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "console/vga_look.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "core/settings_block.h"
#include "editing/change_history.h"
#include "editing/movement.h"
#include "loading/sauce.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace {

constexpr int kWindowColumns = 80;

// One axis of the viewport: the cursor's canvas position stays, the window
// moves only as far as needed to hold it inside its range.
void fitAxis(std::int16_t& scroll, std::int16_t& cursor, int windowSize, int canvasSize) {
    windowSize = std::max(windowSize, 1);
    const int target = std::clamp(scroll + cursor, 1, std::max(canvasSize, 1));
    const int maxScroll = std::max(canvasSize - windowSize, 0);
    const int wanted = std::clamp<int>(cursor, 1, windowSize);
    const int newScroll = std::clamp(target - wanted, 0, maxScroll);
    scroll = static_cast<std::int16_t>(newScroll);
    cursor = static_cast<std::int16_t>(std::clamp(target - newScroll, 1, windowSize));
}

void showEditorLook() {
    setEightDotMode();
    loadPalette(activePalette);
    loadFont(activeFont);
}

void forgetPage(int page) {
    // Makes the page an unnamed blank: no file name, no cut record, a default SAUCE that is not to
    // be added, and the blank picture size.
    PageFileInfo& file = pageFile(page);
    file.fileName.clear();
    file.cut = CutPicture{};
    defaultSauce(file.sauce);
    file.addSauce = false;
    file.picture = editorPage.blankPicture();
}

void writeLine(const std::string& text) {
    // Each line ends with a carriage return and a line feed, so the next one starts at the left
    // edge, one row down.
    for (char c : text) platform::video::teletype(static_cast<std::uint8_t>(c));
    platform::video::teletype('\r');
    platform::video::teletype('\n');
}

}  // namespace

void keepViewportInRange() {
    fitAxis(viewport.scrollX, viewport.cursorX, kWindowColumns, canvasWidth);
    fitAxis(viewport.scrollY, viewport.cursorY, layout.visibleRows, canvasLines);
}

void switchResolution() {
    if (!vgaAvailable) {
        redrawRequest = NoRedraw;
        return;
    }
    // ArtWorx is switched off with the row change. The cursor's line is reached again with
    // moveToLine after the viewport restarts from the top.
    editorState.artworxMode = 0;
    const int line = viewport.scrollY + viewport.cursorY;
    viewport.scrollY = 0;
    viewport.cursorY = 1;
    applyScreenMode(editorState.screenRows == 25 ? 50 : 25);
    moveToLine(line);
    redrawRequest = FullRedraw;
}

void toggleArtworxInterface() {
    // From 50 rows the toggle always turns ArtWorx on while going to 25 rows.
    if (editorState.screenRows != 25)
        editorState.artworxMode = 1;
    else
        editorState.artworxMode = !editorState.artworxMode;
    applyScreenMode(25);
    // Coming from 50 rows the window is now half as tall.
    keepViewportInRange();
}

void toggleStatusBar() {
    editorState.statusBarHidden = !editorState.statusBarHidden;
    computeLayout();
    if (viewport.cursorY > layout.visibleRows) viewport.cursorY = static_cast<std::int16_t>(layout.visibleRows);
    // A taller window over the canvas's last lines would show a line past its end.
    keepViewportInRange();
}

void moveStatusBar() {
    if (editorState.statusBarHidden) return;
    editorState.statusBarOnTop = !editorState.statusBarOnTop;
    computeLayout();
}

void toggleIceColors() {
    editorState.iceColors = !editorState.iceColors;
    setIceColours(editorState.iceColors);
    // With bit 7 back to blink, the current attribute loses that bit rather than start blinking,
    // e.g. 0x9E becomes 0x1E.
    if (!editorState.iceColors && editorState.currentAttr >= 0x80) editorState.currentAttr -= 0x80;
    // The colour screen's background range follows: 0-15 with iCE colours, 0-7 without.
    maxBackground = editorState.iceColors ? 15 : 7;
    showColourMode();
}

void resetFontAndPalette() {
    std::memcpy(activePalette, resetPalette, sizeof resetPalette);
    std::memcpy(activeFont, resetFont, sizeof resetFont);
    applyScreenMode(editorState.screenRows);
}

void centreView() {
    Viewport& v = viewport;
    const int middleRow = layout.visibleRows / 2;
    // Each step moves the window and the cursor together, so the cursor's canvas cell never
    // changes. The loops aim for column 40 and the middle row and stop at the canvas edges.
    while (v.cursorX < 40 && v.scrollX > 0) { --v.scrollX; ++v.cursorX; }
    while (v.cursorY < middleRow && v.scrollY > 0) { --v.scrollY; ++v.cursorY; }
    while (v.cursorX > 40 && v.scrollX < canvasWidth - kWindowColumns) { ++v.scrollX; --v.cursorX; }
    while (v.cursorY > middleRow && v.scrollY < canvasLines - layout.visibleRows) { ++v.scrollY; --v.cursorY; }
    showPosition();
}

namespace {

// The user's screen rows and ArtWorx choice while an editor borrows the
// screen: put back when the editor ends by an exception (the terminal closed,
// SIGTERM), so that the settings written at that exit are the user's, not the
// editor's look for the while.
class BorrowedLook {
public:
    BorrowedLook() : rows_(editorState.screenRows), artworx_(editorState.artworxMode) {}
    ~BorrowedLook() {
        // The count is compared with the one taken at construction, so the settings come back only
        // while an exception thrown during the editor unwinds. A normal return restores them
        // itself.
        if (std::uncaught_exceptions() > exceptions_) {
            editorState.screenRows = rows_;
            editorState.artworxMode = artworx_;
        }
    }
    BorrowedLook(const BorrowedLook&) = delete;
    BorrowedLook& operator=(const BorrowedLook&) = delete;

private:
    std::uint8_t rows_, artworx_;
    int exceptions_ = std::uncaught_exceptions();
};

}  // namespace

void runWithArtworx(void (*editor)()) {
    if (editorState.artworxMode) {
        editor();
        return;
    }
    const BorrowedLook userLook;
    const int rows = editorState.screenRows;
    const std::uint8_t artworx = editorState.artworxMode;
    const Viewport view = viewport;
    editorState.artworxMode = 1;
    // A row change goes through applyScreenMode and a viewport fit. At 25 rows only the 8-dot
    // mode, palette and font are loaded.
    if (rows != 25) {
        applyScreenMode(25);
        keepViewportInRange();
    } else {
        showEditorLook();
    }
    fullRedraw();
    editor();
    editorState.artworxMode = artworx;
    applyScreenMode(rows);
    // The viewport is put back only when the rows changed, since at 25 rows it was never moved.
    if (rows != 25) viewport = view;
}

void runInTwentyFiveRows(void (*editor)()) {
    redrawRequest = FullRedraw;
    if (editorState.screenRows == 25) {
        editor();
        return;
    }
    const BorrowedLook userLook;
    const int rows = editorState.screenRows;
    const Viewport view = viewport;
    applyScreenMode(25);
    keepViewportInRange();
    fullRedraw();
    editor();
    applyScreenMode(rows);
    viewport = view;
}

// The two help pages, PgUp and PgDn between them, Esc to leave.
struct HelpPages : Dialog {
    int shown = -1;  // the page on screen (0 or 1); -1 none yet
    int page = 0;

    // The page on a cleared screen (the first one on the screen the mode set left empty).
    void show(bool clear) {
        constexpr int kScreenCells = platform::video::kColumns * 25;
        // The screen is cleared before drawing, except the first time, when the mode set has just
        // left it empty.
        if (clear) std::fill_n(platform::video::textMemory(), kScreenCells, Cell{0, 0});
        shown = page;
        drawHelpPage(page + 1);
    }
    void draw() override {
        // Repaints only when the page changed, so keys that don't turn the page draw nothing.
        if (page != shown) show(shown >= 0);
    }
    void redraw() override { show(true); }
    Turn handleKey(KeyEvent key) override {
        page = key.keyScan == keys::ScanPageUp ? 0 : key.keyScan == keys::ScanPageDown ? 1 : page;
        return key.keyChar == keys::Escape ? Turn::Close : Turn::Redraw;
    }
};

void showHelp() {
    platform::video::setMode(0x03);
    platform::video::setSpareRow(22);  // empty on both pages, above the bottom rule
    showCursor(false);
    platform::keyboard::flush();
    HelpPages help;
    runModal(help);
    applyScreenMode(editorState.screenRows);
    redrawRequest = FullRedraw;
}

void clearScreens() {
    writePrompt("|04Clear Screen |08(|15Y|08/|15n|08/|15a|08): ", 1, layout.bottomRow, true);
    const std::uint8_t answer = waitForAnswer("\r\x1b" "ANY");

    // Y or Enter clears only the current page and forgets its file; N and Esc change nothing.
    if (answer == keys::Enter || answer == 'Y') {
        forgetPage(currentPage);
        clearCanvas();
    } else if (answer == 'A') {
        // For all pages the canvas is cleared once, and that blank canvas is stored into each page
        // when XMS pages are active. Each page's undo is dropped and its file forgotten; pages
        // other than the current one have the overwrite recorded first.
        clearCanvas();
        for (int page = 1; page <= settings.xmsPages && page <= kMaxPages; ++page) {
            if (page != currentPage) recordStoredPageOverwrite(page, "clear");
            if (xmsPagesActive) storePage(page, true);
            undoAvailable[page] = false;
            forgetPage(page);
        }
    }
    showPosition();
    showInsertMode();
}

void showAttributeInfo() {
    const std::uint8_t attr = editorState.currentAttr;
    const bool ice = editorState.iceColors;
    // With iCE colours off the blink bit counts as 16 in the foreground: 0x9E gives foreground 30
    // and background 1. With iCE colours on, the same byte gives 14 and 9.
    const int foreground = ice ? attr & 15 : (attr >> 7) * 16 + (attr & 15);
    const int background = ice ? attr >> 4 : (attr & 0x7F) >> 4;
    placeCursor(1, 1);
    writeLine("Attr : " + numberText(attr));
    writeLine("Fg . : " + numberText(foreground));
    writeLine("Bg . : " + numberText(background));
    waitForAnyKey();
    redrawRequest = FullRedraw;
}
