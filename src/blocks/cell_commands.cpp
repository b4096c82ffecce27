/*
 * Runs the block commands that change cells in place on blockRect. Each menu function takes one
 * key through askMenu on the prompt rows, then calls fillRect, replaceInRect, alignText,
 * changeCase or outlineRect. The cell it writes is either currentCell() or, after a character
 * prompt, the typed character in the current attribute. The iCE colours setting is passed to the
 * fill and replace helpers. askCharacter drives askOnPromptRow with a key filter that maps Esc to
 * 0, turns F1 to F10 into the active function-key characters and waits through keys that
 * isTypeable refuses.
 */
#include "blocks/cell_commands.h"
#include <string>
#include "blocks/block_operations.h"
#include "console/keyboard_input.h"
#include "console/loop_hooks.h"
#include "console/menu.h"
#include "console/pipe_text.h"
#include "core/block_state.h"
#include "core/canvas.h"
#include "core/settings_block.h"

namespace {

// The function keys carry their number in the high byte with a zero low byte, so F1 to F10 run
// from 0x3B00 to 0x4400 in steps of 0x100.
constexpr std::uint16_t kF1 = 0x3B00, kF10 = 0x4400;
constexpr std::uint8_t kWhite = 15;

constexpr MenuChoice kFillMenu[] = {
    {'C', "Character"}, {'A', "Attribute"}, {'F', "Foreground"}, {'K', "Background"}, {'B', "Both"}};
constexpr MenuChoice kReplaceMenu[] = {{'K', "Color"},        {'A', "Attribute"}, {'C', "Character"},
                                       {'R', "Char(w/attr)"}, {'H', "Char>Attr"}, {'T', "Attr>Char"}};
constexpr MenuChoice kColourMenu[] = {{'F', "Foreground"}, {'B', "Background"}};
constexpr MenuChoice kTextMenu[] = {{'L', "Left"},   {'C', "Center"}, {'R', "Right"},
                                    {'U', "Upper-"}, {'O', "Lower-"}, {'I', "Invert case"}};

// Passed to every fill and replace so the helpers know whether attributes use the iCE colour
// range.
bool ice() { return editorState.iceColors != 0; }
// The typed character combined with the current attribute; used where a command writes a
// character, alone or with its attribute.
Cell currentWith(int ch) { return Cell{static_cast<std::uint8_t>(ch), editorState.currentAttr}; }

void fill(unsigned parts, Cell source) { fillRect(blockRect, parts, source, ice()); }
void replace(CellPart match, unsigned parts, Cell source) { replaceInRect(blockRect, match, parts, source, ice()); }

// Replace's prompt shows the chosen character at the cursor in white.
int askReplaceCharacter() {
    constexpr const char* kPrompt = "|04Enter Character To Use|08: ";
    const int ch = askCharacter(kPrompt);
    if (ch != 0) {
        // Counts the prompt in screen cells rather than in string length with colour codes, so the
        // typed character lands just after the visible text; for example, 24 visible cells put it
        // in column 25.
        const int cursorColumn = static_cast<int>(pipeToCells(kPrompt).size()) + 1;
        writeAt(cursorColumn, secondPromptRow(), kWhite, std::string(1, static_cast<char>(ch)));
    }
    return ch;
}

void replaceColour() {
    // Enter picks Foreground.
    const char key = askMenu("|04Replace Which Attribute|08: ", kColourMenu, 0);
    // Matches on the foreground and writes only the foreground from currentCell(); any key other
    // than F or B, such as Esc, changes nothing.
    if (key == 'F') replace(ForegroundPart, ForegroundPart, currentCell());
    if (key == 'B') replace(BackgroundPart, BackgroundPart, currentCell());
}

}  // namespace

int askCharacter(const char* prompt) {
    const auto drawRows = [prompt] {
        writePrompt("", 1, firstPromptRow(), false);
        writePrompt(prompt, 1, secondPromptRow(), true);
    };
    // The filter returns nullopt to keep waiting for another key, and a value, 0 for Esc, to end
    // the prompt.
    return askOnPromptRow(drawRows, [](const KeyEvent& key) -> std::optional<int> {
        int ch = key.keyChar;
        if (ch == keys::Escape) return 0;
        // A function key has no character; its index comes from the high byte. For example, F3 is
        // 0x3D00, (0x3D00 - 0x3B00) >> 8 = 2, which gives activeFkeys[2]. A key beyond the set's
        // size becomes 0 and goes to isTypeable like any other.
        if (ch == 0 && key.keyCode >= kF1 && key.keyCode <= kF10 && (key.keyCode & 0xFF) == 0) {
            const std::size_t k = (key.keyCode - kF1) >> 8;
            ch = k < activeFkeys.size() ? static_cast<std::uint8_t>(activeFkeys[k]) : 0;
        }
        // A key that isTypeable refuses leaves the prompt waiting rather than ending it.
        if (isTypeable(static_cast<std::uint8_t>(ch))) return ch;
        return std::nullopt;
    });
}

void fillMenu() {
    const char key = askMenu("|04Select Fill Option|08: ", kFillMenu);
    switch (key) {
        // A, F and K need no prompt: they copy the whole attribute, the foreground or the
        // background from currentCell().
        case 'A': fill(AttributePart, currentCell()); break;
        case 'F': fill(ForegroundPart, currentCell()); break;
        case 'K': fill(BackgroundPart, currentCell()); break;
        // C writes only the character and B writes the character and attribute; a 0 from the
        // prompt (Esc) skips the fill.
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

void replaceMenu() {
    const char key = askMenu("|04Select Replace Option|08: ", kReplaceMenu);
    switch (key) {
        case 'K': replaceColour(); break;
        case 'A': replace(AttributePart, AttributePart, currentCell()); break;
        // H matches cells by character and writes the attribute of currentCell() into them.
        case 'H': replace(CharacterPart, AttributePart, currentCell()); break;
        case 'C':
        case 'R':
        case 'T':
            if (const int ch = askReplaceCharacter()) {
                // T matches by attribute and writes the typed character; C and R match by
                // character, and R also writes the current attribute.
                const CellPart match = key == 'T' ? AttributePart : CharacterPart;
                replace(match, key == 'R' ? CharacterPart | AttributePart : CharacterPart, currentWith(ch));
            }
            break;
        default: break;
    }
}

void textMenu() {
    const char key = askMenu("|04Select Text Option|08: ", kTextMenu);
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

void outlineBlock() {
    // Any fkeySet outside 2 to 4 falls back to set 1. The first six characters of the chosen set
    // become the box pieces.
    const int set = editorState.fkeySet >= 2 && editorState.fkeySet <= 4 ? editorState.fkeySet : 1;
    const std::uint8_t* c = functionKeySets[set - 1];
    outlineRect(blockRect, BoxCharacters{c[0], c[1], c[2], c[3], c[4], c[5]}, editorState.currentAttr);
}
