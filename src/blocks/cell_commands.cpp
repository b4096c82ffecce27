#include "blocks/cell_commands.h"
#include <string>
#include <string_view>
#include "blocks/block_operations.h"
#include "blocks/block_state.h"
#include "console/keyboard_input.h"
#include "console/pipe_text.h"
#include "core/canvas.h"
#include "core/main_loop.h"
#include "core/settings_block.h"
#include "editing/prompts.h"

namespace {

constexpr std::uint16_t kF1 = 0x3B00, kF10 = 0x4400;
constexpr std::uint8_t kWhite = 15;

int firstPromptRow() { return layout.bottomRow - 1; }
int secondPromptRow() { return layout.bottomRow; }

// The question with the cursor behind it, the options below; then the first
// key among answers (upper-cased), or Esc.
char askMenu(std::string_view question, std::string_view options, std::string answers) {
    writePrompt(options, 1, secondPromptRow(), false);
    writePrompt(question, 1, firstPromptRow(), true);
    return static_cast<char>(waitForAnswer(answers + "\x1b"));
}

bool ice() { return editorState.iceColors != 0; }
Cell currentWith(int ch) { return Cell{static_cast<std::uint8_t>(ch), editorState.currentAttr}; }

void fill(unsigned parts, Cell source) { fillRect(blockRect, parts, source, ice()); }
void replace(CellPart match, unsigned parts, Cell source) { replaceInRect(blockRect, match, parts, source, ice()); }

// Replace's prompt shows the chosen character at the cursor in white.
int askReplaceCharacter() {
    constexpr const char* kPrompt = "|04Enter Character To Use|08: ";
    const int ch = askCharacter(kPrompt);
    if (ch != 0) {
        const int cursorColumn = static_cast<int>(pipeToCells(kPrompt).size()) + 1;
        writeAt(cursorColumn, secondPromptRow(), kWhite, std::string(1, static_cast<char>(ch)));
    }
    return ch;
}

void replaceColour() {
    const char key = askMenu("|04Replace Which Attribute|08: ", "|08[|15F|08]|07Foreground |08[|15B|08]|07Background ",
                             "FB\r");
    if (key == 'F' || key == '\r') replace(ForegroundPart, ForegroundPart, currentCell());
    if (key == 'B') replace(BackgroundPart, BackgroundPart, currentCell());
}

}  // namespace

int askCharacter(const char* prompt) {
    writePrompt("", 1, firstPromptRow(), false);
    writePrompt(prompt, 1, secondPromptRow(), true);
    for (;;) {
        waitKey();
        int ch = keyEvent.keyChar;
        if (ch == keys::Escape) return 0;
        if (ch == 0 && keyEvent.keyCode >= kF1 && keyEvent.keyCode <= kF10 && (keyEvent.keyCode & 0xFF) == 0) {
            const std::size_t k = (keyEvent.keyCode - kF1) >> 8;
            ch = k < activeFkeys.size() ? static_cast<std::uint8_t>(activeFkeys[k]) : 0;
        }
        if (isTypeable(static_cast<std::uint8_t>(ch))) return ch;
    }
}

void FillMenu() {
    const char key = askMenu("|04Select Fill Option|08: ",
                             "|08[|15C|08]|07Character |08[|15A|08]|07Attribute |08[|15F|08]|07Foreground "
                             "|08[|15K|08]|07Background |08[|15B|08]|07Both ",
                             "CAFKB");
    switch (key) {
        case 'A': fill(AttributePart, currentCell()); break;
        case 'F': fill(ForegroundPart, currentCell()); break;
        case 'K': fill(BackgroundPart, currentCell()); break;
        case 'C':
        case 'B':
            // Both asks for the fill character as well: the block becomes the
            // character entered in the current attribute.
            if (const int ch = askCharacter("|04Enter Fill Character|08: "))
                fill(key == 'B' ? CharacterPart | AttributePart : CharacterPart, currentWith(ch));
            break;
        default: break;
    }
}

void ReplaceMenu() {
    const char key = askMenu("|04Select Replace Option|08: ",
                             "|08[|15K|08]|07Color |08[|15A|08]|07Attribute |08[|15C|08]|07Character "
                             "|08[|15R|08]|07Char(w/attr) |08[|15H|08]|07Char>Attr |08[|15T|08]|07Attr>Char ",
                             "KACRHT");
    switch (key) {
        case 'K': replaceColour(); break;
        case 'A': replace(AttributePart, AttributePart, currentCell()); break;
        case 'H': replace(CharacterPart, AttributePart, currentCell()); break;
        case 'C':
        case 'R':
        case 'T':
            if (const int ch = askReplaceCharacter()) {
                const CellPart match = key == 'T' ? AttributePart : CharacterPart;
                replace(match, key == 'R' ? CharacterPart | AttributePart : CharacterPart, currentWith(ch));
            }
            break;
        default: break;
    }
}

void TextMenu() {
    const char key = askMenu("|04Select Text Option|08: ",
                             "|08[|15L|08]|07Left |08[|15C|08]|07Center |08[|15R|08]|07Right |08[|15U|08]|07Upper- "
                             "|08[|15O|08]|07Lower- |08[|15I|08]|07Invert case ",
                             "LCRUOI");
    switch (key) {
        case 'L': alignText(blockRect, TextAlignment::Left); break;
        case 'C': alignText(blockRect, TextAlignment::Centre); break;
        case 'R': alignText(blockRect, TextAlignment::Right); break;
        case 'U': changeCase(blockRect, CaseChange::Upper); break;
        case 'O': changeCase(blockRect, CaseChange::Lower); break;
        case 'I': changeCase(blockRect, CaseChange::Invert); break;
        default: break;
    }
}

void OutlineBlock() {
    const int set = editorState.fkeySet >= 2 && editorState.fkeySet <= 4 ? editorState.fkeySet : 1;
    const std::uint8_t* c = functionKeySets[set - 1];
    outlineRect(blockRect, BoxCharacters{c[0], c[1], c[2], c[3], c[4], c[5]}, editorState.currentAttr);
}
