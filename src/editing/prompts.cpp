/*
 * The editor's small modal commands, each driven by the prompt rows or by a Dialog run through
 * runModal. The colour screen and the quick picker both write straight into
 * editorState.currentAttr, so every step is live; only the colour screen's Esc puts the entry
 * value back. Search folds its text and the canvas lines to lower case and moves to the first
 * match after the cursor. The page switch stores the current page before fetching another, and the
 * quit prompt may call the saveBeforeQuit hook.
 */
#include "editing/prompts.h"
#include <algorithm>
#include <string>
#include <vector>
#include "console/canvas_view.h"
#include "console/dialog_loop.h"
#include "console/keyboard_input.h"
#include "console/line_input.h"
#include "console/loop_hooks.h"
#include "console/menu.h"
#include "console/packed_image.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "console/vga_look.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "core/settings_block.h"
#include "editing/change_history.h"
#include "editing/edit_commands.h"
#include "editing/movement.h"
#include "editing/screen_commands.h"
#include "platform/keyboard.h"
#include "platform/video.h"

// Stays null until installed; confirmQuit tests it before calling.
bool (*saveBeforeQuit)() = nullptr;

namespace {

// Bit 7 is blink (foreground 16-31) exactly while iCE colours are off.
bool blinkMode() { return !editorState.iceColors; }

void restoreEditCursor() {
    showPosition();
    showInsertMode();
}

// The colour selection screen: two fields, each with its list marker, the
// highlighted value and the digits typed for it.
namespace colourDialog {

constexpr int kDigitsColumn = 26;
constexpr int kForegroundRow = 8, kBackgroundRow = 9;
// Marker attributes: bright for the field being chosen, grey for the other, and 0 to wipe a marker
// off before it moves.
constexpr std::uint8_t kActive = 15, kInactive = 8, kErase = 0;
constexpr std::uint8_t kForegroundMark = 0xAF, kBackgroundMark = 0xAE;

// With iCE colours there is only the 00-15 column. Without them the list starts further left,
// leaving room for the 16-31 column five cells to its right.
int listColumn() { return editorState.iceColors ? 6 : 3; }

void drawList() {
    const int x = listColumn();
    // Each number is drawn in the colour it names. 00 gets 0x70 so black shows, 16 gets 0xF0, and
    // 17-31 get 0x80 plus their low part, e.g. 17 in 0x81.
    writeAt(x, 1, 0x70, "00");
    for (int i = 1; i <= 15; ++i)
        writeAt(x, i + 1, static_cast<std::uint8_t>(i), padLeft(numberText(i), 2, '0'));
    if (editorState.iceColors) return;
    writeAt(x + 5, 1, 0xF0, "16");
    for (int i = 1; i <= 15; ++i)
        writeAt(x + 5, i + 1, static_cast<std::uint8_t>(0x80 + i), numberText(i + 16));
}

void showDigits(const std::string& digits, int row) {
    // Padded to three cells so a shorter entry covers the digits left from before; the cursor then
    // stands after the last digit.
    writeAt(kDigitsColumn, row, kActive, fitText(digits, 3));
    placeCursor(kDigitsColumn + static_cast<int>(digits.size()), row);
}

void drawForegroundMarker(int value, std::uint8_t attr, const std::string& digits) {
    const int x = listColumn();
    const std::string mark(1, static_cast<char>(kForegroundMark));
    // Foreground 0-15 is marked left of the first column on row value+1, and 16-31 left of the
    // second column. So 16 lands on row 1, beside its own number.
    if (value <= 15)
        writeAt(x - 1, value + 1, attr, mark);
    else
        writeAt(x + 4, value - 15, attr, mark);
    if (attr != kErase) showDigits(digits, kForegroundRow);
}

void drawBackgroundMarker(int value, std::uint8_t attr, const std::string& digits) {
    writeAt(listColumn() + 2, value + 1, attr, std::string(1, static_cast<char>(kBackgroundMark)));
    if (attr != kErase) showDigits(digits, kBackgroundRow);
}

}  // namespace colourDialog

// The characters of a canvas line from column `from` to its end.
std::string lineText(int line, int from) {
    std::string text;
    for (int c = from; c <= canvasWidth; ++c) text += static_cast<char>(canvasCell(c, line).ch);
    return text;
}

// The last line holding a character other than a space (a 0 counts); 0 if none.
int lastUsedLine() {
    for (int l = canvasLines; l >= 1; --l)
        for (int c = 1; c <= canvasWidth; ++c)
            if (canvasCell(c, l).ch != 0x20) return l;
    return 0;
}

// The colour selection screen's key loop: the foreground first, then the
// background; Esc puts the attribute back as it was.
struct ColourDialog : Dialog {
    // A reference, so each choice lands in the live attribute at once; entryAttr is the copy Esc
    // restores.
    std::uint8_t& attr = editorState.currentAttr;
    const std::uint8_t entryAttr = attr;
    bool choosingForeground = true;
    int value = foregroundColour(attr, blinkMode());
    // Foregrounds run 0-31 while bit 7 is blink and 0-15 with iCE colours. The background phase
    // later narrows this to maxBackground.
    int largest = editorState.iceColors ? 15 : 31;
    std::string digits;

    void drawActive(std::uint8_t markAttr) const {
        if (choosingForeground)
            colourDialog::drawForegroundMarker(value, markAttr, digits);
        else
            colourDialog::drawBackgroundMarker(value, markAttr, digits);
    }
    void draw() override { drawActive(colourDialog::kActive); }
    // A full repaint: the field not being chosen gets its marker in grey. In the background phase
    // the foreground already chosen is shown with its number.
    void redraw() override {
        using namespace colourDialog;
        drawColourDialogScreen();
        drawList();
        if (choosingForeground) {
            drawBackgroundMarker(backgroundColour(attr, blinkMode()), kInactive, {});
        } else {
            const int chosen = foregroundColour(attr, blinkMode());
            drawForegroundMarker(chosen, kInactive, numberText(chosen));
        }
        draw();
    }
    Turn handleKey(KeyEvent key) override;
};

Dialog::Turn ColourDialog::handleKey(KeyEvent key) {
    using namespace colourDialog;
    // The marker at the old value is wiped before the key can move it.
    drawActive(kErase);
    const std::uint8_t ch = key.keyChar;
    // Scan codes count only for keys without a character, so a typed digit is never taken for a
    // movement key.
    const std::uint8_t scan = ch == 0 ? key.keyScan : 0;
    bool moved = true;
    switch (scan) {
        case keys::ScanUp: value = value == 0 ? largest : value - 1; break;
        case keys::ScanDown: value = value == largest ? 0 : value + 1; break;
        case keys::ScanPageUp: value = 0; break;
        case keys::ScanPageDown: value = largest; break;
        // Left and Right jump between the two columns, e.g. 20 to 4 and back. Right works only in
        // the foreground phase, and only while the second column exists.
        case keys::ScanLeft: if (value > 15) value -= 16; break;
        case keys::ScanRight:
            if (choosingForeground && value < 16 && !editorState.iceColors) value += 16;
            break;
        default: moved = false; break;
    }
    if (moved) {
        digits = numberText(value);
    } else if (ch >= '0' && ch <= '9') {
        if (digits.size() < 2) digits += static_cast<char>(ch);
    } else if (ch == keys::Backspace) {
        if (!digits.empty()) digits.pop_back();
    } else if (ch == keys::Escape) {
        attr = entryAttr;
        return Turn::Close;
    } else if (ch == keys::Enter) {
        const int n = textNumber(digits);
        // An entry above the range is wiped and the field stays open, e.g. 40 for a foreground
        // while largest is 31.
        if (n > largest) {
            digits.clear();
        } else if (choosingForeground) {
            // Enter without digits takes the highlighted value. The foreground is then set, its
            // marker turns grey, and the dialog moves on to the background, starting from the
            // current one.
            if (digits.empty()) digits = numberText(value);
            const int chosen = textNumber(digits);
            setForeground(attr, chosen, blinkMode());
            drawForegroundMarker(chosen, kInactive, digits);
            choosingForeground = false;
            value = backgroundColour(attr, blinkMode());
            largest = maxBackground;
            digits.clear();
        } else {
            // No digits (none typed since the last clear, or all erased) leave the background as
            // it was.
            if (!digits.empty()) setBackground(attr, n, blinkMode());
            return Turn::Close;
        }
    }
    return Turn::Redraw;
}

// The quick colour picker over the canvas: arrows change the colours at once.
struct QuickPalette : Dialog {
    // Markers sit two columns per colour from column 25, so foreground 7 is marked at column 39.
    // Row 17 is the foreground's, row 19 the background's.
    static constexpr int kForegroundRow = 17, kBackgroundRow = 19, kFirstColumn = 25;

    void draw() override {
        const std::uint8_t attr = editorState.currentAttr;
        writeAt(2 * foregroundOf(attr) + kFirstColumn, kForegroundRow, 15, "\x19\x19");
        writeAt(2 * backgroundColour(attr, blinkMode()) + kFirstColumn, kBackgroundRow, 15, "\x18\x18");
    }
    void redraw() override {
        redrawCanvas();
        drawStatusBar();
        drawColourPickerScreen();
        draw();
    }
    Turn handleKey(KeyEvent key) override {
        std::uint8_t& attr = editorState.currentAttr;
        bool leave = false;
        switch (key.keyCode) {
            // Each case lists four key codes that step one colour, and 0x011B closes the picker.
            // Any other key changes nothing but still redraws the markers.
            case 0x4800: case 0x48E0: case 0x8D00: case 0x8DE0: attr = backgroundUp(attr); break;
            case 0x5000: case 0x50E0: case 0x9100: case 0x91E0: attr = backgroundDown(attr); break;
            case 0x4B00: case 0x4BE0: case 0x7300: case 0x73E0: attr = foregroundDown(attr); break;
            case 0x4D00: case 0x4DE0: case 0x7400: case 0x74E0: attr = foregroundUp(attr); break;
            case 0x011B: leave = true; break;
            default: break;
        }
        showColourMode();
        // Both marker rows are blanked over their 32 cells (16 colours of two) before the markers
        // are drawn at the new colours.
        writeAt(kFirstColumn, kForegroundRow, 8, repeatChar(' ', 32));
        writeAt(kFirstColumn, kBackgroundRow, 8, repeatChar(' ', 32));
        draw();
        // Keys that came in during the step are dropped, so only fresh presses move the colours.
        platform::keyboard::flush();
        return leave ? Turn::Close : Turn::Stay;
    }
};

}  // namespace

void selectColours() {
    using namespace colourDialog;
    platform::video::setMode(0x03);
    showCursor(true);
    // In ArtWorx mode the active palette is loaded again after the mode set, so the list shows the
    // page's colours.
    if (editorState.artworxMode) loadPalette(activePalette);
    drawColourDialogScreen();
    platform::video::setSpareRow(17);  // empty between the dialog and the picture below it
    drawList();
    ColourDialog dialog;
    // The foreground is chosen first, so only the background marker is drawn, in grey, before the
    // loop starts.
    drawBackgroundMarker(backgroundColour(dialog.attr, blinkMode()), kInactive, dialog.digits);
    runModal(dialog);
    applyScreenMode(editorState.screenRows);
}

void quickPalette() {
    showCursor(false);
    drawColourPickerScreen();
    QuickPalette picker;
    runModal(picker);
    showCursor(true);
    showInsertMode();
}

void searchText() {
    writePrompt("|04Search For|08: ", 1, layout.bottomRow - 1, true);
    // The input field starts where the first prompt left the cursor. The position is read as
    // one-based before the second prompt moves the cursor.
    const int column = platform::video::cursorColumn() + 1;
    const int row = platform::video::cursorRow() + 1;
    writePrompt("Enter new search or press |15enter |07to search next|08.", 1, layout.bottomRow, false);

    LineInputRequest request;
    request.allowed = allChars;
    request.caseMode = CaseMode::Lower;
    request.insertPolicy = InsertPolicy::OverwriteToggles;
    request.minLength = 0;
    request.maxLength = 64;
    request.attr = 15;
    request.column = static_cast<std::uint8_t>(column);
    request.row = static_cast<std::uint8_t>(row);
    request.escapeText = std::string(1, '\0');
    request.drawBehind = promptRowsBehind();
    const std::string result = lineInput(request);
    if (result == request.escapeText) {
        restoreEditCursor();
        return;
    }
    // An empty answer keeps lastSearchText, so repeated Enters step through the matches.
    if (!result.empty()) lastSearchText = result;

    // Typing folds only A-Z; the text searched is folded with the accented
    // capitals too, so the search text gets the same folding.
    const std::string wanted = lowerCase(lastSearchText);
    if (!wanted.empty()) {
        const int startLine = viewport.scrollY + viewport.cursorY;
        // The search starts one column after the cursor, so a match under the cursor is passed and
        // the next one is found.
        const int startColumn = viewport.scrollX + viewport.cursorX + 1;
        const int last = lastUsedLine();
        for (int r = startLine; r <= last; ++r) {
            const int from = r == startLine ? startColumn : 1;
            const std::size_t p = lowerCase(lineText(r, from)).find(wanted);
            if (p == std::string::npos) continue;
            moveToColumn(from + static_cast<int>(p));
            moveToLine(r);
            break;
        }
    }
    restoreEditCursor();
}

void enterCharacter() {
    // Every character but those the main loop never types.
    askOnPromptRow(
        [] {
            writePrompt("|04Character|08: ", 1, layout.bottomRow - 1, true);
            writePrompt("Enter the |15control |07or |15ascii |07code to insert|08.", 1, layout.bottomRow, false);
        },
        [](const KeyEvent& key) -> std::optional<int> {
            if (isTypeable(key.keyChar) || key.keyChar == keys::Escape) return key.keyChar;
            return std::nullopt;
        });
    if (keyEvent.keyChar == keys::Escape) {
        restoreEditCursor();
        return;
    }
    typedChar = keyEvent.keyChar;
}

void switchPage(int page) {
    const int pages = settings.xmsPages;
    if (!xmsPagesActive || pages < 2) return;
    if (page == 0) {
        const char max = static_cast<char>('0' + pages);
        writePrompt(std::string("|04Swap To Page|08 (|151|08-|15") + max + "|08): ", 1, layout.bottomRow, true);
        // Backspace steps to the previous page and Enter to the next. Esc leaves page at 0, so
        // nothing is switched.
        std::string answers = "\b\r\x1b";
        for (char digit = '1'; digit <= max; ++digit) answers += digit;
        const std::uint8_t ch = waitForAnswer(answers);
        if (ch != keys::Escape) {
            if (ch == keys::Backspace)
                page = currentPage - 1;
            else if (ch == keys::Enter)
                page = currentPage + 1;
            else
                page = ch - '0';
            // Steps wrap: Backspace on page 1 gives the last page, and Enter on the last page
            // gives page 1.
            if (page < 1) page = pages;
            if (page > pages) page = 1;
        }
    }
    if (page >= 1 && page <= pages) {
        // The change in progress is recorded, and the current page is stored under its number,
        // before the other page is fetched.
        recordPendingChange();
        storePage(currentPage, true);
        fetchPage(page, true);
        historyPageFetched();
        // The page may have been stored while the window had another height.
        keepViewportInRange();
        if (editorState.artworxMode) {
            setEightDotMode();
            loadPalette(activePalette);
            loadFont(activeFont);
        }
        showPage();
    }
    restoreEditCursor();
}

namespace {

// The pages that hold a picture cut at loading, said above the quit question;
// empty when there are none.
std::string cutPicturesNote() {
    std::vector<int> pages;
    const int count = xmsPagesActive ? std::min<int>(settings.xmsPages, kMaxPages) : 1;
    for (int page = 1; page <= count; ++page)
        if (pageFile(page).cut.cut()) pages.push_back(page);
    if (pages.empty()) return {};
    if (pages.size() == 1) {
        const CutPicture& cut = pageFile(pages.front()).cut;
        std::string loaded;
        // One cut page gets the numbers, e.g. 100 of 250 lines loaded when only lines were cut.
        // When both were cut, columns and lines are joined by a comma.
        if (cut.columnsCut())
            loaded = "|15" + numberText(cut.keptColumns) + " |07of |15" + numberText(cut.fileColumns) + " |07columns";
        if (cut.linesCut())
            loaded += (loaded.empty() ? "|15" : "|08, |15") + numberText(cut.keptLines) + " |07of |15" +
                      numberText(cut.fileLines) + " |07lines";
        return "|14Page " + numberText(pages.front()) + " holds a cut picture |08(" + loaded + " loaded|08)";
    }
    std::string list;
    bool columns = false;
    for (const int page : pages) {
        list += (list.empty() ? "" : "|08, |14") + numberText(page);
        // Several cut pages get a summary, which names columns when any one of them lost columns.
        columns = columns || pageFile(page).cut.columnsCut();
    }
    return "|14Pages " + list + " hold cut pictures |08(|07" + (columns ? "columns or lines" : "lines") +
           " past the canvas not loaded|08)";
}

}  // namespace

void confirmQuit() {
    if (const std::string note = cutPicturesNote(); !note.empty()) writePrompt(note, 1, firstPromptRow(), false);
    writePrompt("|04Really Quit |08(|15Y|08/|15n|08/|15s|08): ", 1, layout.bottomRow, true);
    const std::uint8_t ch = waitForAnswer("\r\x1b" "NSY");
    // Enter or Y quits. S quits only if saveBeforeQuit answers true, and without a hook it acts as
    // N. N and Esc stay.
    if (ch == keys::Enter || ch == 'Y')
        quitRequested = true;
    else if (ch == 'S' && saveBeforeQuit != nullptr)
        quitRequested = saveBeforeQuit();
    if (!quitRequested) redrawRequest = FullRedraw;
}
