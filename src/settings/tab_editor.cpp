/*
 * Edits the global tabStops array, in which entry c - 1 holds canvas column c for columns 1 to
 * 160, through an 80-column ruler that scrolls across the canvas. A Ruler holds the scroll offset
 * and the cursor column. Moves change the column first and scroll only at an edge, never past
 * lastLeft. TabEditor::draw copies the canvas window again only when the offset has changed, and
 * redraws the ruler and column number each time. Keys set, clear, invert or space out stops
 * immediately. editTabStops normalises the stops to 0 and 1, starts the ruler at the editor's
 * scroll and cursor, runs the dialog and writes the settings block.
 */
#include "settings/tab_editor.h"
#include <algorithm>
#include <string>
#include "console/dialog_loop.h"
#include "console/keyboard_input.h"
#include "console/line_input.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "settings/settings_save.h"
#include "platform/video.h"

namespace {

constexpr int kRulerColumns = 80;
// stopAt and putStop ignore any column outside 1..160.
constexpr int kStopCount = 160;
constexpr std::uint8_t kStopGlyph = 254, kNoStopGlyph = 196;

// The ruler's place on the canvas: rulerLeft columns hidden left of it, the
// cursor on ruler column rulerColumn (1..80).
struct Ruler {
    int left = 0;
    int column = 1;
    int canvasColumn() const { return left + column; }
};

// The prompt is on the last screen row and the ruler on the row above it.
int promptRow() { return layout.screenRows; }
int rulerRow() { return layout.screenRows - 1; }
// The largest offset that keeps the ruler inside the canvas: 80 for a 160-wide canvas, and 0 for a
// canvas 80 wide or narrower.
int lastLeft() { return std::max(0, static_cast<int>(canvasWidth) - kRulerColumns); }

bool stopAt(int column) { return column >= 1 && column <= kStopCount && tabStops[column - 1] != 0; }
void putStop(int column, bool on) {
    if (column >= 1 && column <= kStopCount) tabStops[column - 1] = on ? 1 : 0;
}

void writeMainPrompt() {
    // Starts at column 5, leaving columns 1 to 4 for the bracket and the column number that
    // drawRuler writes.
    writePrompt(std::string("|08)  |06Move using |14") + char(29) + " |06Arrows |08" + "\xF9\xF9" +
                    " |08[|15S|08]|07et |08[|15C|08]|07lear |08[|15R|08]|07eset |08[|15E|08]|07rase "
                    "|08[|15I|08]|07ncrement ",
                5, promptRow(), false);
}

void drawRuler(const Ruler& ruler) {
    const int row = promptRow();
    writeAt(1, row, 8, "(");
    const std::string number = numberText(ruler.canvasColumn());
    // The number is right-aligned to end at column 4, with filler before it. Column 45, for
    // example, gives one filler cell at column 2 and "45" at columns 3 and 4.
    writeAt(2, row, 5, repeatChar('\xFA', 3 - static_cast<int>(number.size())));
    writeAt(5 - static_cast<int>(number.size()), row, 13, number);
    std::string cells(kRulerColumns, static_cast<char>(kNoStopGlyph));
    for (int c = 1; c <= kRulerColumns; ++c)
        if (stopAt(ruler.left + c)) cells[c - 1] = static_cast<char>(kStopGlyph);
    writeAt(1, rulerRow(), 8, cells);
    showCursor(true);
    // The ruler starts at screen column 1, so the cursor's screen column equals ruler.column.
    placeCursor(ruler.column, rulerRow());
}

// The canvas window above the ruler, scrolled with it: the editor's own lines
// from the window's first row, starting at canvas column left + 1.
void drawPicture(int left) {
    // Fills the rows from the canvas window's top down to the row above the ruler. Screen rows
    // count from 1 while cellAt takes them from 0, hence row - 1.
    for (int row = layout.canvasTop; row <= rulerRow() - 1; ++row) {
        const int lineNumber = viewport.scrollY + row - layout.canvasTop + 1;
        Cell* screen = &platform::video::cellAt(0, row - 1);
        // Rows past the last canvas line, or rows whose line is missing, are blanked rather than
        // left showing stale cells.
        if (lineNumber > canvasLines || canvas[lineNumber] == nullptr) {
            std::fill_n(screen, kRulerColumns, blankCell);
            continue;
        }
        // Offset left means canvas column left + 1 lands on screen column 1. Only the cells up to
        // the canvas edge are copied, at most 80.
        std::copy_n(canvas[lineNumber] + left, std::min<int>(kRulerColumns, canvasWidth - left), screen);
    }
}

// Moves the cursor first and scrolls only from column 1; at offset 0 nothing happens.
void moveLeft(Ruler& ruler) {
    if (ruler.column > 1) --ruler.column;
    else if (ruler.left > 0) --ruler.left;
}

void moveRight(Ruler& ruler) {
    if (ruler.column < kRulerColumns) ++ruler.column;
    else if (ruler.left < lastLeft()) ++ruler.left;
}

// Moves at least one column, then stops on the next stop or on the canvas's last column. With
// stops at 1, 9 and 17, a cursor on column 3 goes to 9. On the last column it does nothing.
void tabRight(Ruler& ruler) {
    if (ruler.canvasColumn() >= canvasWidth) return;
    do moveRight(ruler);
    while (!stopAt(ruler.canvasColumn()) && ruler.canvasColumn() < canvasWidth);
}

// The same as tabRight going left, stopping at column 1.
void tabLeft(Ruler& ruler) {
    if (ruler.canvasColumn() <= 1) return;
    do moveLeft(ruler);
    while (!stopAt(ruler.canvasColumn()) && ruler.canvasColumn() > 1);
}

// Stops every eight columns: 1, 9, 17 and so on up to 153.
void resetStops() {
    for (int c = 1; c <= kStopCount; ++c) putStop(c, c % 8 == 1);
}

// Asks for an increment n from 1 to the columns left up to the right edge, and
// sets stops from the cursor on every n columns.
void incrementPrompt(const Ruler& ruler) {
    // With the cursor on column 75 of an 80-wide canvas, room is 6, so the input takes one digit.
    // A step of 3 then sets stops on 75 and 78.
    const int from = ruler.canvasColumn();
    const int room = static_cast<int>(canvasWidth) - from + 1;
    const std::string roomText = numberText(room);
    writePrompt("|08)  |06Enter increment |08(|151-" + roomText + "|08):|07 ", 5, promptRow(), true);
    LineInputRequest request;
    request.allowed = digitChars;
    request.caseMode = CaseMode::AsTyped;
    request.insertPolicy = InsertPolicy::OverwriteToggles;
    request.minLength = 0;
    request.maxLength = static_cast<std::uint8_t>(roomText.size());
    request.attr = 7;
    request.column = static_cast<std::uint8_t>(platform::video::cursorColumn() + 1);
    request.row = static_cast<std::uint8_t>(platform::video::cursorRow() + 1);
    // Esc gives "0", which fails the step >= 1 check and changes no stop; so does any step larger
    // than room.
    request.escapeText = std::string(1, '0');
    const int step = textNumber(lineInput(request));
    if (step >= 1 && step <= room)
        for (int c = from; c <= canvasWidth; c += step) putStop(c, true);
    // Writes the main prompt again over the increment question.
    writeMainPrompt();
}

// The ruler on the row above the prompt; the canvas window above it scrolls
// with the ruler.
struct TabEditor : Dialog {
    Ruler ruler;
    // The offset of the picture now on screen, so draw copies the canvas again only after a
    // scroll.
    int shownLeft = 0;

    void draw() override {
        if (ruler.left != shownLeft) {
            drawPicture(ruler.left);
            shownLeft = ruler.left;
        }
        drawRuler(ruler);
    }
    void redraw() override {
        drawPicture(ruler.left);
        shownLeft = ruler.left;
        writeMainPrompt();
        drawRuler(ruler);
    }
    Turn handleKey(KeyEvent key) override;
};

Dialog::Turn TabEditor::handleKey(KeyEvent key) {
    const std::uint8_t ch = key.keyChar;
    if (ch == keys::Escape) return Turn::Close;
    if (ch == 0) {
        if (key.keyCode == 0x0F00) {  // Shift+Tab
            tabLeft(ruler);
            return Turn::Redraw;
        }
        switch (key.keyScan) {
            case keys::ScanLeft: moveLeft(ruler); break;
            case keys::ScanRight: moveRight(ruler); break;
            // Home goes to canvas column 1; End goes to the last ruler column at the largest
            // offset.
            case keys::ScanHome: ruler = Ruler{0, 1}; break;
            case keys::ScanEnd: ruler = Ruler{lastLeft(), kRulerColumns}; break;
            case keys::ScanInsert: putStop(ruler.canvasColumn(), true); break;
            case keys::ScanDelete: putStop(ruler.canvasColumn(), false); break;
            default: break;
        }
        return Turn::Redraw;
    }
    // Letter commands work in either case.
    switch (upperChar(static_cast<char>(ch))) {
        case keys::Tab: tabRight(ruler); break;
        case 'S': putStop(ruler.canvasColumn(), true); break;
        case 'C': putStop(ruler.canvasColumn(), false); break;
        // Space clears the stop under the cursor and moves right. Backspace clears the stop left
        // of the cursor and moves left.
        case ' ':
            putStop(ruler.canvasColumn(), false);
            moveRight(ruler);
            break;
        case keys::Backspace:
            if (ruler.canvasColumn() > 1) putStop(ruler.canvasColumn() - 1, false);
            moveLeft(ruler);
            break;
        case 'E': std::fill(std::begin(tabStops), std::end(tabStops), std::uint8_t{0}); break;
        case 'R': resetStops(); break;
        case 'V':
            // Inverts every stop, including those beyond the canvas width.
            for (std::uint8_t& stop : tabStops) stop = stop != 0 ? 0 : 1;
            break;
        case 'I': incrementPrompt(ruler); break;
        default: break;
    }
    return Turn::Redraw;
}

}  // namespace

void editTabStops() {
    // Every stop is 0 or 1 from here on, whatever the settings block held.
    for (std::uint8_t& stop : tabStops) stop = stop != 0 ? 1 : 0;

    TabEditor editor;
    editor.ruler.left = std::clamp<int>(viewport.scrollX, 0, lastLeft());
    editor.ruler.column = std::clamp<int>(viewport.cursorX, 1, kRulerColumns);
    editor.shownLeft = editor.ruler.left;
    writeMainPrompt();
    runModal(editor);
    // A write error is reported on the prompt row.
    storeSettings(promptRow());
    redrawRequest = FullRedraw;
}
