/*
 * Builds the editor's screen. redrawCanvas composes the visible window of the canvas into
 * screenBuffer, then applies greyscale, the grid, the cursor highlight, the floating block or
 * marked rectangle and any overlay. It copies the rows into text memory and passes them to the
 * reference-picture layer. The status bar is built as pipe text by statusBarText, and the show
 * functions rewrite single fields in place at fixed columns, doing nothing while the bar is
 * hidden. computeLayout derives the status, canvas and prompt rows from the screen height and bar
 * settings, and drawing relies on it; applyScreenMode sets the text mode and then calls it.
 */
#include "console/canvas_view.h"
#include <algorithm>
#include <charconv>
#include <utility>
#include "console/grid_overlay.h"
#include "console/mouse_input.h"
#include "console/pipe_text.h"
#include "console/screen_overlay.h"
#include "console/text_helpers.h"
#include "console/vga_look.h"
#include "core/block_state.h"
#include "core/canvas.h"
#include "core/paint_state.h"
#include "core/settings_block.h"
#include "platform/vga.h"

// Index r-1 holds window row r and index x-1 holds window column x; compose refills the visible
// rows on every redraw before the overlays draw on top.
Cell screenBuffer[platform::video::kMaxRows][platform::video::kColumns];

namespace {

constexpr int kWindowColumns = platform::video::kColumns;
constexpr std::uint8_t kMarkedAttr = 112;
constexpr std::uint8_t kCyan = 3, kBlue = 1, kLightGrey = 7;
// Columns of the bar's fields as statusBarText lays them out. For example, "::(" fills columns 1
// to 3, so the 3-wide column field starts at 4; the size field at 32 and the keys at 41 line up
// only for a one-digit page number.
constexpr int kColumnField = 4, kLineField = 8, kColourField = 15, kInsertField = 23, kPageField = 30,
              kSizeField = 32, kSizeWidth = 8, kFkeysField = 41, kBarWidth = 79;

// Rows of the window that screenBuffer holds.
int windowRows() { return std::clamp(layout.visibleRows, 0, platform::video::kMaxRows); }

// An attribute below 16 has background 0, so a space on it shows nothing for the cursor highlight
// to change.
bool blankOnBlack(const Cell& cell) { return cell.ch == 32 && cell.attr < 16; }

int cursorCanvasColumn() { return viewport.scrollX + viewport.cursorX; }
int cursorCanvasLine() { return viewport.scrollY + viewport.cursorY; }

// Copies each visible canvas line into its window row from column scrollX+1. A row whose line lies
// outside the canvas, is not allocated, or whose 80 columns would run past canvasWidth is filled
// with blankCell instead.
void compose() {
    for (int r = 1; r <= windowRows(); ++r) {
        Cell* row = screenBuffer[r - 1];
        const int lineNumber = viewport.scrollY + r;
        const int first = viewport.scrollX + 1;
        if (lineNumber < 1 || lineNumber > canvasLines || canvas[lineNumber] == nullptr || first < 1 ||
            first + kWindowColumns - 1 > canvasWidth) {
            std::fill_n(row, kWindowColumns, blankCell);
            continue;
        }
        std::copy_n(canvas[lineNumber] + first - 1, kWindowColumns, row);
    }
}

void greyscale() {
    for (int r = 0; r < windowRows(); ++r)
        for (Cell& cell : screenBuffer[r]) cell.attr = editorState.currentAttr;
}

// Toggles the foreground's bright bit: a foreground of 0 to 7 gains 8 and one of 8 to 15 loses 8.
// For example, 0x17 becomes 0x1F. The change is kept only if foreground and background then
// differ, so 0x7F, which would become 0x77, stays as it is.
void highlightCursorCell() {
    if (viewport.cursorX < 1 || viewport.cursorX > kWindowColumns || viewport.cursorY < 1 ||
        viewport.cursorY > windowRows())
        return;
    Cell& cell = screenBuffer[viewport.cursorY - 1][viewport.cursorX - 1];
    if (blankOnBlack(cell)) return;
    const int a = cell.attr;
    const int flipped = a % 16 <= 7 ? a + 8 : a - 8;
    if ((flipped >> 4) != (flipped & 15)) cell.attr = static_cast<std::uint8_t>(flipped);
}

// The cursor cell is the block's top-left corner; drawing is cut off at the window's right and
// bottom edges and stops at the canvas size or an unallocated scratch line. floatingCellLands
// decides cell by cell whether the block covers the picture.
void drawFloatingBlock() {
    const int lastX = std::min(viewport.cursorX + blockRect.width - 1, kWindowColumns);
    const int lastY = std::min(viewport.cursorY + blockRect.height - 1, windowRows());
    for (int y = std::max<int>(viewport.cursorY, 1); y <= lastY; ++y) {
        const int sourceLine = y - viewport.cursorY + 1;
        if (sourceLine > canvasLines || scratchCanvas[sourceLine] == nullptr) break;
        for (int x = std::max<int>(viewport.cursorX, 1); x <= lastX; ++x) {
            const int sourceColumn = x - viewport.cursorX + 1;
            if (sourceColumn > canvasWidth) break;
            Cell& cell = screenBuffer[y - 1][x - 1];
            if (floatingCellLands(cell)) cell = scratchCell(sourceColumn, sourceLine);
        }
    }
}

// The rectangle runs from the anchor in blockRect to the cursor in either direction, clipped to
// the window; canvas coordinates are turned back into buffer indices by subtracting the scroll
// offsets.
void drawMarkedRectangle() {
    const int left = std::max(std::min<int>(blockRect.left, cursorCanvasColumn()), viewport.scrollX + 1);
    const int right = std::min(std::max<int>(blockRect.left, cursorCanvasColumn()), viewport.scrollX + kWindowColumns);
    const int top = std::max(std::min<int>(blockRect.top, cursorCanvasLine()), viewport.scrollY + 1);
    const int bottom = std::min(std::max<int>(blockRect.top, cursorCanvasLine()), viewport.scrollY + windowRows());
    for (int line = top; line <= bottom; ++line)
        for (int column = left; column <= right; ++column)
            screenBuffer[line - viewport.scrollY - 1][column - viewport.scrollX - 1].attr = kMarkedAttr;
}

// The page's reference picture under the window's cells as composed, placed
// for the view (platform/video.h); none when the page has none shown.
void placeReferenceLayer(int rows) {
    const ReferenceImage& reference = editorPage.reference;
    if (reference.empty() || !reference.shown) {
        platform::video::setUnderLayer({});
        return;
    }
    // Pixel size of one character cell, from the current dot mode and font height, used to scroll
    // the picture with the text.
    const int cellWidth = platform::vga::eightDotCells() ? 8 : 9, cellHeight = platform::video::fontHeight();
    platform::video::UnderLayer layer;
    layer.width = reference.width;
    layer.height = reference.height;
    layer.pixels = reference.pixels;
    layer.scale = reference.scale;
    layer.opacity = reference.opacity;
    layer.firstRow = layout.canvasTop - 1;
    // The picture moves opposite to the scroll. For example, scrollX 10 with 9-dot cells shifts it
    // 90 pixels left, and firstRow is zero-based, so it starts under the canvas's first screen
    // row.
    layer.left = reference.left - viewport.scrollX * cellWidth;
    layer.top = layer.firstRow * cellHeight + reference.top - viewport.scrollY * cellHeight;
    // The layer gets the composed cells only after all overlays are drawn, so it sees exactly what
    // was written to text memory.
    layer.cells.assign(&screenBuffer[0][0], &screenBuffer[0][0] + static_cast<std::size_t>(rows) * kWindowColumns);
    platform::video::setUnderLayer(std::move(layer));
}

bool barShown() { return !editorState.statusBarHidden; }

// A number right-aligned in a field of width characters, built in one short
// string: the column field is written again for every typed key.
std::string fieldNumber(int n, int width) {
    // Twelve characters hold any int, sign included. Padding only grows the string, never cuts it:
    // fieldNumber(7, 3) gives "  7", while 12345 stays five characters wide.
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    const int length = static_cast<int>(end - digits);
    std::string text(static_cast<std::size_t>(std::max(width - length, 0)), ' ');
    text.append(digits, static_cast<std::size_t>(length));
    return text;
}

std::string columnText() { return fieldNumber(cursorCanvasColumn(), 3); }
std::string lineText() { return fieldNumber(cursorCanvasLine(), 4); }
// The picture's size ("80x25"), left-aligned in its field.
std::string pictureSizeText() {
    const PictureSize& picture = editorPage.file.picture;
    std::string text = numberText(picture.width) + "x" + numberText(picture.height);
    // Pads with spaces or cuts to exactly kSizeWidth cells, so the fields after it keep their
    // columns.
    text.resize(static_cast<std::size_t>(kSizeWidth), ' ');
    return text;
}
std::string colourLabel() { return editorState.iceColors ? " -iCE- " : " Color "; }
std::string insertLabel() { return editorState.insertMode ? "ins" : "ovr"; }

char drawModeGlyph() {
    switch (drawMode) {
        case AttributeDraw: return 43;
        case CharacterDraw: return 22;
        case LineDraw: return static_cast<char>(169);
        default: return 37;
    }
}

// A function key's character inside pipe text: a bar is doubled so that it
// shows as itself instead of starting a colour code.
std::string fkeyChar(int k) {
    // A key beyond the active set shows as a space.
    const char c = k <= static_cast<int>(activeFkeys.size()) ? activeFkeys[k - 1] : ' ';
    return c == '|' ? "||" : std::string(1, c);
}

// " 1=c" .. " 10=c" from the first key's number on, without the leading space.
std::string fkeyFields() {
    std::string text;
    for (int k = 1; k <= 10; ++k) {
        if (k > 1) text += ' ';
        text += "|07" + numberText(k) + "|08=|15" + fkeyChar(k);
    }
    return text;
}

// While a drawing tool is chosen, its size, mirror and axes in place of the
// function keys, as wide as their field.
std::string toolFields() {
    // The plain copy without colour codes is measured so the coloured one can be padded to the 40
    // cells from column 41 to 80; a longer text is not cut.
    const std::string text = "Size " + numberText(paintSettings.size) + "  Mirror " + paintMirrorText() +
                             "  Axis " + paintAxisText();
    std::string fields = "|07Size |15" + numberText(paintSettings.size) + "  |07Mirror |15" + paintMirrorText() +
                         "  |07Axis |15" + paintAxisText();
    const std::size_t width = 40;
    if (text.size() < width) fields += "|07" + std::string(width - text.size(), ' ');
    return fields;
}

std::string fkeysOrToolFields() {
    // Tool fields replace the keys only while a drawing tool is marked and letters mode is off.
    return paintToolMark() && !paintSettings.letters ? toolFields() : fkeyFields();
}

// The cells after the picture's size: the bar's cells before it are 30 and
// the page number's.
int overlayFieldWidth() { return kBarWidth - 30 - static_cast<int>(numberText(currentPage).size()) - kSizeWidth; }

// The session's field in place of the function keys; empty for none.
std::string overlayStatusField(int width) {
    return screenOverlay.statusField ? screenOverlay.statusField(width) : std::string();
}

void applyCursorShape() {
    setCursorShape(10, editorState.insertMode ? 14 : 12);
}

}  // namespace

// Window row cursorY sits canvasTop - 1 rows down the screen, below a status bar shown on top.
void placeEditCursor() { placeCursor(viewport.cursorX, layout.canvasTop + viewport.cursorY - 1); }

void redrawCanvas() {
    platform::video::setMessageRow(-1);  // a message line is covered
    // and a dialog's spare row; while a block is marked, a display one row
    // short of the screen leaves out the menu's title rather than its choices
    // or a row of the marked picture.
    const bool marking = blockState == MarkingWithMouse || blockState == MarkingWithKeys;
    platform::video::setSpareRow(marking ? firstPromptRow() - 1 : -1);
    compose();
    if (editorState.greyscaleView) greyscale();
    drawGridOverlay(screenBuffer, windowRows());
    // The highlight is only drawn while editing, so it never alters a marked or floating block's
    // cells.
    if (blockState == Editing && settings.highlightUnderCursor) highlightCursorCell();
    if (blockState == BlockFloating)
        drawFloatingBlock();
    else if (blockState == MarkingWithMouse || blockState == MarkingWithKeys)
        drawMarkedRectangle();
    if (screenOverlay.drawOverCanvas) screenOverlay.drawOverCanvas();
    // Keeps the copy inside the screen when canvasTop pushes the window down a row.
    const int rows = std::clamp(windowRows(), 0, platform::video::kMaxRows - layout.canvasTop + 1);
    std::copy_n(&screenBuffer[0][0], rows * kWindowColumns,
                platform::video::textMemory() + (layout.canvasTop - 1) * kWindowColumns);
    // Called after the copy so the layer matches the rows just written.
    placeReferenceLayer(rows);
}

std::string statusBarText() {
    // The column and line fields here use the widths that showColumn and showPosition later
    // overwrite in place.
    std::string text = "|08::(|03" + columnText() + "|08,|03" + lineText() + "|08)";
    text += "  |A";
    text += static_cast<char>(editorState.currentAttr);
    text += colourLabel() + "|B0|01 " + insertLabel() + "|08 ";
    if (const char tool = paintToolMark())
        text += std::string("|14") + tool + "|08";   // the drawing tool in use
    else
        text += drawModeGlyph();
    const std::string page = numberText(currentPage);
    text += " #|07" + page + " ";
    // The picture's size, then the function keys (or the session's field) to
    // the last column.
    text += "|03" + pictureSizeText();
    // A session field replaces the keys from the size field on and is returned without the key
    // fields' blue background.
    if (const std::string field = overlayStatusField(overlayFieldWidth()); !field.empty()) return text + field;
    text += "|B4|07 " + fkeysOrToolFields();
    return text;
}

void drawStatusBar() {
    if (barShown()) writePrompt(statusBarText(), 1, layout.statusRow, false);
}

// Rewrites just the column field, then puts the hardware cursor back on the edit position.
void showColumn() {
    if (barShown()) writeAt(kColumnField, layout.statusRow, kCyan, columnText());
    placeEditCursor();
}

void showPosition() {
    if (barShown()) {
        writeAt(kColumnField, layout.statusRow, kCyan, columnText());
        writeAt(kLineField, layout.statusRow, kCyan, lineText());
    }
    placeEditCursor();
}

void showColourMode() {
    if (barShown()) writeAt(kColourField, layout.statusRow, editorState.currentAttr, colourLabel());
}

void showInsertMode() {
    if (barShown()) writeAt(kInsertField, layout.statusRow, kBlue, insertLabel());
    applyCursorShape();
}

void showPage() {
    if (barShown()) writeAt(kPageField, layout.statusRow, kLightGrey, numberText(currentPage));
}

void showFkeys() {
    // The colour code after the last key (which ends in column 80) keeps a
    // doubled bar from ending the text, where it would show twice.
    if (!barShown()) return;
    // The session's field is only built inside statusBarText, so with one set the whole bar is
    // redrawn instead of the key fields alone.
    if (screenOverlay.statusField)
        drawStatusBar();
    else
        writePipe("|B4" + fkeysOrToolFields() + "|07", kFkeysField, layout.statusRow, false);
}

void showPictureSize() {
    if (barShown()) writeAt(kSizeField, layout.statusRow, kCyan, pictureSizeText());
}

void fullRedraw() {
    applyCursorShape();
    placeEditCursor();
    redrawCanvas();
    drawStatusBar();
}

// With 25 rows and the bar at the bottom, bottomRow is 24, so the prompts use rows 23 and 24.
int firstPromptRow() { return layout.bottomRow - 1; }
int secondPromptRow() { return layout.bottomRow; }

// With 25 rows and the bar at the bottom this gives visibleRows 24, statusRow 25, bottomRow 24 and
// canvasTop 1. With the bar on top it gives statusRow 1, canvasTop 2 and bottomRow 25. A hidden
// bar leaves statusRow as it was.
void computeLayout() {
    layout.screenRows = editorState.screenRows;
    layout.visibleRows = editorState.statusBarHidden ? layout.screenRows : layout.screenRows - 1;
    if (editorState.statusBarHidden) {
        layout.bottomRow = layout.screenRows;
        layout.canvasTop = 1;
    } else if (editorState.statusBarOnTop) {
        layout.statusRow = 1;
        layout.bottomRow = layout.screenRows;
        layout.canvasTop = 2;
    } else {
        layout.statusRow = layout.screenRows;
        layout.bottomRow = layout.screenRows - 1;
        layout.canvasTop = 1;
    }
    // The fixed row is zero-based, hence statusRow - 1; -1 clears it while the bar is hidden.
    platform::video::setFixedRow(editorState.statusBarHidden ? -1 : layout.statusRow - 1);
    mouseResetToView();
    redrawRequest = FullRedraw;
}

void applyScreenMode(int rows) {
    waitRetrace();
    // Without VGA only 25 rows are used, and any count other than 25 or 50 also becomes 25.
    if (!vgaAvailable) rows = 25;
    editorState.screenRows = static_cast<std::uint8_t>(rows == 25 || rows == 50 ? rows : 25);
    platform::video::setMode(0x03);
    // Fifty rows need the 8x8 font; 25 rows keep the mode's own font.
    if (editorState.screenRows == 50) platform::video::loadFont8x8();
    showCursor(false);
    computeLayout();
    mouseShow(false);
    setIceColours(editorState.iceColors);
    // Artworx mode is kept only at 25 rows; otherwise it is switched off before the check below.
    if (editorState.screenRows != 25) editorState.artworxMode = 0;
    if (editorState.artworxMode) {
        setEightDotMode();
        loadPalette(activePalette);
        loadFont(activeFont);
    }
}

// Maps the display combination code to 0, 1 or 2, with unlisted codes giving 1. When that call
// fails, it tries the EGA information and then falls back to bits 4 and 5 of the equipment word,
// where 3 gives 0.
int detectDisplay() {
    std::uint8_t code = 0;
    if (platform::video::readDisplayCombination(code)) {
        switch (code) {
            case 0x00: case 0x01: case 0x05: case 0x07: case 0x0B: return 0;
            case 0x02: case 0x04: return 1;
            case 0x08: case 0x0A: case 0x0C: return 2;
            default: return 1;
        }
    }
    std::uint8_t bh = 0;
    if (!platform::video::egaInformation(bh)) {
        const int initialMode = (platform::video::equipmentWord() >> 4) & 3;
        return initialMode == 3 ? 0 : 1;
    }
    platform::video::egaInformation(bh);
    // A zero BH gives 1, anything else 0.
    return bh == 0 ? 1 : 0;
}

// iCE colours and blinking share the attribute's top bit, so turning iCE on turns blinking off.
void setIceColours(bool on) { platform::video::setBlink(!on); }

// Until bit 3 of port 3DAh is clear, then until it is set.
void waitRetrace() { platform::vga::waitRetrace(); }

// Every buffer cell, including rows beyond the current window, becomes a default Cell.
void resetCanvasView() {
    for (auto& row : screenBuffer) std::fill(std::begin(row), std::end(row), Cell{});
}
