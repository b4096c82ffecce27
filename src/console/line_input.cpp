/*
 * Runs a one-line text field as a dialog. lineInput blanks the field, shows the cursor and runs
 * LineInput modally; its handleKey edits the text around a 1-based cursor and answers Redraw, so
 * draw repaints the field and the cursor after each key. Enter keeps the text, Esc replaces it
 * with escapeText, and the final text is written back once the loop closes.
 */
#include "console/line_input.h"
#include <utility>
#include "console/dialog_loop.h"
#include "console/keyboard_input.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "platform/video.h"

namespace {

constexpr std::uint8_t kShapeStart = 10, kShapeStartingMode = 11, kShapeOtherMode = 14;

struct LineInput : Dialog {
    // Platform cursor positions are 0-based, hence the + 1 for a field placed at the cursor; pos
    // starts one past the end, after the last character.
    explicit LineInput(LineInputRequest asked)
        : request(std::move(asked)),
          column(request.column != 0 ? request.column : platform::video::cursorColumn() + 1),
          row(request.row != 0 ? request.row : platform::video::cursorRow() + 1),
          allowed(request.allowed.empty() ? allChars : request.allowed),
          // A text longer than the field could never be shown or accepted whole.
          text(request.initialText.substr(0, request.maxLength)),
          pos(text.size() + 1),
          insert(request.insertPolicy == InsertPolicy::InsertToggles || request.insertPolicy == InsertPolicy::InsertOnly),
          startingMode(insert) {}

    const LineInputRequest request;
    const int column;
    const int row;
    const std::string allowed;
    std::string text;
    std::size_t pos;  // 1-based place of the cursor in text
    bool insert;
    const bool startingMode;

    void draw() override {
        placeCursor(column + static_cast<int>(pos) - 1, row);
        writeAt(column, row, request.attr, fitText(text, request.maxLength));
    }
    void redraw() override {
        if (request.drawBehind) request.drawBehind();
        draw();
    }
    Turn handleKey(KeyEvent key) override;
    void extendedKey(std::uint8_t scan);
    void typed(std::uint8_t ch);
};

void LineInput::extendedKey(std::uint8_t scan) {
    const std::size_t minLength = request.minLength;
    switch (scan) {
        case keys::ScanHome: pos = 1; break;
        case keys::ScanLeft: if (pos > 1) --pos; break;
        case keys::ScanRight: if (pos <= text.size()) ++pos; break;
        case keys::ScanEnd: pos = text.size() + 1; break;
        case keys::ScanInsert:
            if (request.insertPolicy == InsertPolicy::OverwriteToggles ||
                request.insertPolicy == InsertPolicy::InsertToggles) {
                insert = !insert;
                // The cursor's end line shows whether the mode now differs from the one the field
                // opened in.
                setCursorShape(kShapeStart, insert == startingMode ? kShapeStartingMode : kShapeOtherMode);
            }
            break;
        case keys::ScanDelete:
            // Delete removes the character under the cursor; it removes nothing when the cursor
            // stands past the end or the text is at minLength.
            if (text.size() > minLength && pos <= text.size()) text.erase(pos - 1, 1);
            break;
        default: break;
    }
}

void LineInput::typed(std::uint8_t ch) {
    if (allowed.find(static_cast<char>(ch)) == std::string::npos) return;
    const int maxLength = request.maxLength;
    // Inserting needs room in the text; overwriting needs the cursor within the field. Example:
    // with maxLength 8, overwriting at pos 4 of "abc" appends, and at pos 9 nothing is typed.
    const bool accepted = insert ? static_cast<int>(text.size()) < maxLength : static_cast<int>(pos) <= maxLength;
    if (!accepted) return;
    char c = static_cast<char>(ch);
    if (request.caseMode == CaseMode::Upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (request.caseMode == CaseMode::Lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (insert)
        text.insert(pos - 1, 1, c);
    else if (pos > text.size())
        text.push_back(c);
    else
        text[pos - 1] = c;
    ++pos;
}

Dialog::Turn LineInput::handleKey(KeyEvent key) {
    const std::uint8_t ch = key.keyChar;
    if (ch == 0) {
        extendedKey(key.keyScan);
    } else if (ch == keys::Backspace) {
        // Backspace removes the character left of the cursor; it is refused at the start or at
        // minLength.
        if (text.size() > request.minLength && pos > 1) {
            --pos;
            text.erase(pos - 1, 1);
        }
    } else if (ch == keys::Enter) {
        return Turn::Close;
    } else if (ch == keys::Escape) {
        text = request.escapeText;
        return Turn::Close;
    } else {
        typed(ch);
    }
    return Turn::Redraw;
}

}  // namespace

std::string lineInput(LineInputRequest request) {
    LineInput field(std::move(request));
    // Blanks the full field width before the dialog's first draw.
    writeAt(field.column, field.row, field.request.attr, repeatChar(' ', field.request.maxLength));
    showCursor(true);
    setCursorShape(kShapeStart, kShapeStartingMode);
    runModal(field);
    // Writes the final text once more after the loop, which leaves escapeText in the field after
    // Esc.
    writeAt(field.column, field.row, field.request.attr, fitText(field.text, field.request.maxLength));
    return field.text;
}
