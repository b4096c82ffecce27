/*
 * Edits twenty sets of ten function-key characters in a copy of functionKeySets, using a scrolling
 * list of the sets beside a 16 by 16 table of all 256 character codes. The selected set is setTop
 * + setRow and the selected key is keyColumn within it. tableChar mirrors that key's character:
 * moving in the list loads the key into the table, and moving in the table, or using Alt+arrows
 * from either window, writes it into the key. Every plain arrow also makes the selected set the
 * editor's active set and reloads the active keys. editFunctionKeys starts on the set matching the
 * active keys, runs the dialog, then copies the sets back and writes the settings block.
 */
#include "settings/function_key_editor.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include "console/canvas_view.h"
#include "console/dialog_loop.h"
#include "console/keyboard_input.h"
#include "console/packed_image.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "platform/video.h"
#include "settings/settings_save.h"

namespace {

// Twenty sets with fifteen visible, so setTop runs from 0 to 5.
constexpr int kSets = 20, kKeys = 10, kVisibleSets = 15;
constexpr int kListTop = 5;        // screen row above the first visible set
constexpr int kNumberColumn = 34;  // set numbers, two cells
constexpr int kTableColumn = 60, kTableRow = 5;
constexpr std::uint8_t kSelectedSetAttr = 0x3F, kSelectedKeyAttr = 0x7F, kDimAttr = 8, kKeyAttr = 7;

enum Window { SetList = 0, CharacterTable = 1 };

struct FunctionKeyEditor : Dialog {
    // sets[set - 1][key - 1]; both set and key are counted from 1 everywhere else.
    std::uint8_t sets[kSets][kKeys];
    int setRow = 1;   // 1..15 within the visible sets
    int setTop = 0;   // 0..5: sets hidden above the list
    int keyColumn = 1;
    // The character code of the table cell under the cursor, 0 to 255.
    int tableChar = 0;
    int window = SetList;

    // Counts from 1. For example, setTop 5 and setRow 15 give set 20.
    int selectedSet() const { return setTop + setRow; }
    std::uint8_t& selectedKey() { return sets[selectedSet() - 1][keyColumn - 1]; }

    // Moves down the visible rows first, then scrolls one set at a time at the bottom row,
    // stopping at set 20.
    void nextSet() {
        if (setRow < kVisibleSets) ++setRow;
        else if (selectedSet() < kSets) ++setTop;
    }
    void previousSet() {
        if (setRow > 1) --setRow;
        else if (setTop > 0) --setTop;
    }

    // Moves tableChar as the arrows do in the character table.
    void moveTable(std::uint8_t scan) {
        switch (scan) {
            // Up and Down step a whole table row of 16 and stay put when that would leave 0..255.
            // Left and Right step one code and run across row ends, so Left from 16 lands on 15,
            // the end of the row above.
            case keys::ScanUp: if (tableChar >= 16) tableChar -= 16; break;
            case keys::ScanDown: if (tableChar <= 239) tableChar += 16; break;
            case keys::ScanLeft: if (tableChar > 0) --tableChar; break;
            case keys::ScanRight: if (tableChar < 255) ++tableChar; break;
            default: break;
        }
    }
    void moveInList(std::uint8_t scan) {
        switch (scan) {
            case keys::ScanUp: previousSet(); break;
            case keys::ScanDown: nextSet(); break;
            case keys::ScanLeft: if (keyColumn > 1) --keyColumn; break;
            case keys::ScanRight: if (keyColumn < kKeys) ++keyColumn; break;
            default: break;
        }
    }

    // The frame stands over the canvas window, which shows around it.
    void redraw() override {
        redrawCanvas();
        drawStatusBar();
        drawFkeyEditorFrame();
        draw();
    }
    Turn handleKey(KeyEvent key) override;

    void draw() override {
        // Each visible row shows its set number and its ten keys. The whole row is dimmed unless
        // it is the selected set, and in that row the selected key gets its own attribute.
        for (int i = 1; i <= kVisibleSets; ++i) {
            const int row = kListTop + i;
            const int set = setTop + i;
            const bool selected = i == setRow;
            writeAt(kNumberColumn, row, selected ? kSelectedSetAttr : kDimAttr,
                    padLeft(numberText(set), 2, ' '));
            for (int k = 1; k <= kKeys; ++k) {
                const std::uint8_t attr = !selected ? kDimAttr : k == keyColumn ? kSelectedKeyAttr : kKeyAttr;
                // Key k sits at column 36 + 2k, so keys 1 to 10 fill columns 38 to 56 with a space
                // after each.
                writeAt(36 + 2 * k, row, attr, std::string(1, static_cast<char>(sets[set - 1][k - 1])));
                writeAt(37 + 2 * k, row, selected ? kKeyAttr : kDimAttr, " ");
            }
        }
        // Code c is drawn at column 60 + c % 16 and row 5 + c / 16; code 65, for example, lands at
        // column 61, row 9.
        for (int code = 0; code < 256; ++code)
            writeAt(kTableColumn + code % 16, kTableRow + code / 16, code == tableChar ? kSelectedKeyAttr : kDimAttr,
                    std::string(1, static_cast<char>(code)));
    }
};

// Only a key string exactly ten long can match a set.
bool sameKeys(const std::uint8_t* set, const std::string& keysOfSet) {
    return keysOfSet.size() == kKeys && std::memcmp(set, keysOfSet.data(), kKeys) == 0;
}

bool isArrow(std::uint8_t scan) {
    return scan == keys::ScanUp || scan == keys::ScanDown || scan == keys::ScanLeft || scan == keys::ScanRight;
}

// Alt+arrows: the scan code of the plain arrow they stand for, else 0.
std::uint8_t altArrow(std::uint16_t code) {
    switch (code) {
        case 0x9800: return keys::ScanUp;
        case 0xA000: return keys::ScanDown;
        case 0x9B00: return keys::ScanLeft;
        case 0x9D00: return keys::ScanRight;
        default: return 0;
    }
}

Dialog::Turn FunctionKeyEditor::handleKey(KeyEvent key) {
    // Tab and Shift+Tab switch windows. Alt+D loads the default sets and Alt+R reloads the stored
    // ones, and both discard every edit made so far.
    constexpr std::uint16_t kTab = 0x0F09, kShiftTab = 0x0F00, kAltD = 0x2000, kAltR = 0x1300;
    const std::uint16_t code = key.keyCode;
    if (key.keyChar == keys::Escape) return Turn::Close;
    if (code == kTab || code == kShiftTab) {
        window = window == SetList ? CharacterTable : SetList;
    } else if (code == kAltD || code == kAltR) {
        std::memcpy(sets, code == kAltD ? defaultFunctionKeySets : functionKeySets, sizeof sets);
        // After a reload the table cursor follows the selected key's new character.
        tableChar = selectedKey();
    } else if (const std::uint8_t arrow = altArrow(code)) {
        // Alt+arrows move in the table and write into the key whichever window is active, and they
        // leave the active set unchanged.
        moveTable(arrow);
        selectedKey() = static_cast<std::uint8_t>(tableChar);
    } else if (key.keyChar == 0 && isArrow(key.keyScan)) {
        if (window == SetList) {
            moveInList(key.keyScan);
            tableChar = selectedKey();
        } else {
            moveTable(key.keyScan);
            selectedKey() = static_cast<std::uint8_t>(tableChar);
        }
        // Every plain arrow, in either window, makes the selected set active and shows it on the
        // status bar.
        editorState.fkeySet = static_cast<std::uint8_t>(selectedSet());
        reloadActiveFkeys();
        drawStatusBar();
    } else {
        // Unhandled keys skip the redraw.
        return Turn::Stay;
    }
    return Turn::Redraw;
}

}  // namespace

void editFunctionKeys() {
    showCursor(false);
    // Clamps the active set number to 1..20 before anything reads it.
    editorState.fkeySet = static_cast<std::uint8_t>(std::clamp<int>(editorState.fkeySet, 1, kSets));
    FunctionKeyEditor editor;
    std::memcpy(editor.sets, functionKeySets, sizeof editor.sets);
    // Starts at set 1 and steps down until a set equals the active keys. With no match the search
    // stops on set 20.
    while (!sameKeys(editor.sets[editor.selectedSet() - 1], activeFkeys) && editor.selectedSet() < kSets)
        editor.nextSet();
    editor.tableChar = editor.selectedKey();
    drawFkeyEditorFrame();
    platform::video::setSpareRow(0);  // above the frame
    runModal(editor);

    // The edited sets replace the stored ones whenever the dialog closes, Esc being its only way
    // out.
    std::memcpy(functionKeySets, editor.sets, sizeof functionKeySets);
    reloadActiveFkeys();
    storeSettings(layout.bottomRow);
    redrawRequest = FullRedraw;
}
