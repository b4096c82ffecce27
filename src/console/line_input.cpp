#include "console/line_input.h"
#include "console/keyboard_input.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace {
constexpr std::uint8_t kShapeStart = 10, kShapeStartingMode = 11, kShapeOtherMode = 14;
}

std::string lineInput(LineInputRequest request) {
    const int column = request.column != 0 ? request.column : platform::video::cursorColumn() + 1;
    const int row = request.row != 0 ? request.row : platform::video::cursorRow() + 1;
    const std::string& allowed = request.allowed.empty() ? allChars : request.allowed;
    const int maxLength = request.maxLength;
    const std::size_t minLength = request.minLength;

    writeAt(column, row, request.attr, repeatChar(' ', maxLength));
    showCursor(true);

    // A text longer than the field could never be shown or accepted whole.
    std::string text = request.initialText.substr(0, static_cast<std::size_t>(maxLength));
    std::size_t pos = text.size() + 1;
    bool insert = request.insertPolicy == InsertPolicy::InsertToggles || request.insertPolicy == InsertPolicy::InsertOnly;
    const bool startingMode = insert;
    setCursorShape(kShapeStart, kShapeStartingMode);

    for (;;) {
        placeCursor(column + static_cast<int>(pos) - 1, row);
        writeAt(column, row, request.attr, fitText(text, maxLength));

        const std::uint8_t ch = platform::keyboard::readChar();
        if (ch == 0) {
            switch (platform::keyboard::readChar()) {
                case keys::ScanHome: pos = 1; break;
                case keys::ScanLeft: if (pos > 1) --pos; break;
                case keys::ScanRight: if (pos <= text.size()) ++pos; break;
                case keys::ScanEnd: pos = text.size() + 1; break;
                case keys::ScanInsert:
                    if (request.insertPolicy == InsertPolicy::OverwriteToggles || request.insertPolicy == InsertPolicy::InsertToggles) {
                        insert = !insert;
                        setCursorShape(kShapeStart, insert == startingMode ? kShapeStartingMode : kShapeOtherMode);
                    }
                    break;
                case keys::ScanDelete:
                    if (text.size() > minLength && pos <= text.size()) text.erase(pos - 1, 1);
                    break;
                default: break;
            }
            continue;
        }
        if (ch == keys::Backspace) {
            if (text.size() > minLength && pos > 1) {
                --pos;
                text.erase(pos - 1, 1);
            }
            continue;
        }
        if (ch == keys::Enter) break;
        if (ch == keys::Escape) {
            text = request.escapeText;
            break;
        }
        if (allowed.find(static_cast<char>(ch)) == std::string::npos) continue;
        const bool accepted = insert ? static_cast<int>(text.size()) < maxLength
                                     : static_cast<int>(pos) <= maxLength;
        if (!accepted) continue;
        char typed = static_cast<char>(ch);
        if (request.caseMode == CaseMode::Upper && typed >= 'a' && typed <= 'z') typed = static_cast<char>(typed - 32);
        if (request.caseMode == CaseMode::Lower && typed >= 'A' && typed <= 'Z') typed = static_cast<char>(typed + 32);
        if (insert)
            text.insert(pos - 1, 1, typed);
        else if (pos > text.size())
            text.push_back(typed);
        else
            text[pos - 1] = typed;
        ++pos;
    }
    writeAt(column, row, request.attr, fitText(text, maxLength));
    return text;
}
