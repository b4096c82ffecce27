/*
 * Drives the function key editor, which shows twenty sets as a list fifteen rows tall (rows 6 to
 * 20) beside a 16 by 16 table of characters. FunctionKeys gives it an 80x50 canvas and starts with
 * set 1 selected, with editorState.fkeySet and activeFkeys matched. Tests find the highlighted set
 * and character on saved screens by attribute. They then check functionKeySets, the block on disk,
 * the active set number and the ten characters that F1 to F10 type.
 */
#include "settings/function_key_editor.h"
#include <cstring>
#include "console/text_helpers.h"
#include "settings_dialog_fixture.h"

namespace {

using FunctionKeyEditorTest = SettingsDialogTest;

constexpr std::uint16_t kTab = 0x0F09, kShiftTab = 0x0F00, kAltD = 0x2000, kAltR = 0x1300, kAltUp = 0x9800,
                        kAltRight = 0x9D00, kAltDown = 0xA000;

class FunctionKeys : public FunctionKeyEditorTest {
protected:
    void SetUp() override {
        FunctionKeyEditorTest::SetUp();
        makeCanvas(80, 50);
        selectSet(1);
    }
    // set is 1-based while functionKeySets is indexed from 0; the count of 10 copies every byte of
    // the set, zero bytes included.
    static void selectSet(int set) {
        editorState.fkeySet = static_cast<std::uint8_t>(set);
        activeFkeys.assign(reinterpret_cast<const char*>(functionKeySets[set - 1]), 10);
    }
    // The character table's highlighted character on a saved screen, or -1.
    static int highlightedCharacter(const std::vector<Cell>& screen) {
        // Code c sits at column 60 + c % 16, row 5 + c / 16: 'B' (66) is at column 62, row 9; the
        // first code with attribute 127 is returned.
        for (int code = 0; code < 256; ++code)
            if (savedAttr(screen, 60 + code % 16, 5 + code / 16) == 127) return code;
        return -1;
    }
    // The set number shown highlighted in the list, or 0.
    static int highlightedSet(const std::vector<Cell>& screen) {
        // Set numbers take two columns from 34, right-aligned, so the units digit in column 35
        // carries the highlight, and trimmed drops the leading space of " 3" before parsing.
        for (int row = 6; row <= 20; ++row)
            if (savedAttr(screen, 35, row) == 0x3F) return textNumber(trimmed(savedText(screen, 34, row, 2)));
        return 0;
    }
    static std::string trimmed(std::string s) { return s[0] == ' ' ? s.substr(1) : s; }
};

// Set 17 opens on the list's last row, so row 6 shows set 17 − 14 = 3.
TEST_F(FunctionKeys, TheFrameAndTheListAsTheyOpen) {
    selectSet(17);
    feed({kEsc});
    run(editFunctionKeys);
    const auto& shown = lastScreen();
    EXPECT_EQ(savedText(shown, 31, 2, 1), "\xDA");
    EXPECT_NE(savedText(shown, 31, 3, 49).find("Function Key Editor"), std::string::npos);
    EXPECT_EQ(highlightedSet(shown), 17) << "the set that F1-F10 type is selected";
    EXPECT_EQ(savedText(shown, 34, 20, 2), "17") << "scrolled just far enough";
    EXPECT_EQ(savedText(shown, 34, 6, 2), " 3");
    // Row 20 from column 38 lists set 17's ten keys, one every two columns.
    EXPECT_EQ(savedText(shown, 38, 20, 19), "B \xFE \xFE \xFE \xFE \xFE \xFE \xFE \xFE \xFE");
    EXPECT_EQ(savedAttr(shown, 38, 20), 127) << "F1 of the selected set";
    EXPECT_EQ(savedAttr(shown, 40, 20), 7);
    EXPECT_EQ(savedAttr(shown, 38, 19), 8);
    // Set 17's F1 is 'B', so the table highlights that character.
    EXPECT_EQ(highlightedCharacter(shown), 'B');
}

// Starting at 20 with sets 6 to 20 in view, fourteen Ups reach set 6 on the top row and the
// fifteenth scrolls to 5 to 19; in the table Down moves by 16, so from 240 it would pass 255 and
// stays.
TEST_F(FunctionKeys, EdgesOfTheListAndTheTable) {
    const struct {
        const char* what;
        int startSet;
        std::vector<std::uint16_t> keys;
        int set;          // highlighted set after the keys
        int lastRowSet;   // set number on the list's last row
        int character;    // highlighted in the table
    } cases[] = {
        {"down from 15 scrolls", 15, {kDown}, 16, 16, 65},
        {"down at 20 stays", 20, {kDown}, 20, 20, 69},
        {"up at 1 stays", 1, {kUp}, 1, 15, 218},
        {"up from the top row scrolls back", 20, std::vector<std::uint16_t>(15, kUp), 5, 19, 197},
        {"right at 255 stays", 16, {kRight, kTab, kRight, kRight}, 16, 16, 255},
        {"down at 240 stays", 7, {kRight, kRight, kRight, kRight, kRight, kRight, kTab, kDown}, 7, 15, 240},
        {"left at 0 stays", 7, {kTab, kLeft, kLeft}, 7, 15, 0},
    };
    for (const auto& c : cases) {
        // Restored per case because Esc stores whatever character an earlier case moved to.
        std::memcpy(functionKeySets, defaultFunctionKeySets, sizeof functionKeySets);
        selectSet(c.startSet);
        // Cleared so lastScreen belongs to this case.
        feeder->screens.clear();
        feeder->keys.assign(c.keys.begin(), c.keys.end());
        feed({kEsc});
        run(editFunctionKeys);
        EXPECT_EQ(highlightedSet(lastScreen()), c.set) << c.what;
        EXPECT_EQ(textNumber(trimmed(savedText(lastScreen(), 34, 20, 2))), c.lastRowSet) << c.what;
        EXPECT_EQ(highlightedCharacter(lastScreen()), c.character) << c.what;
    }
}

// Down picks set 2, two Rights its F3, Tab enters the table, and Right there stores the next
// character.
TEST_F(FunctionKeys, TabThenRightStoresTheNextCharacterIntoF3OfSetTwo) {
    feed({kDown, kRight, kRight});
    feed({kTab, kRight, kEsc});
    run(editFunctionKeys);
    EXPECT_EQ(highlightedCharacter(feeder->screens[3]), 200) << "F3 of set 2 shows in the table";
    EXPECT_EQ(functionKeySets[1][2], 201);
    EXPECT_EQ(blockOnDisk().functionKeySets[1][2], 201) << "Esc writes the settings block";
    EXPECT_EQ(editorState.fkeySet, 2) << "the set selected last is active";
    EXPECT_EQ(static_cast<std::uint8_t>(activeFkeys[2]), 201);
    EXPECT_EQ(redrawRequest, FullRedraw);
}

TEST_F(FunctionKeys, AltArrowsChangeTheKeyButNotTheActiveSet) {
    editorState.fkeySet = 4;  // F1-F10 type set 1's keys, so set 1 opens selected
    // In the table Alt+Down adds 16 and Alt+Up takes 16 away, so 218 + 16 + 1 − 16 = 219; after
    // Shift+Tab back to the list, Alt+Right adds one more for 220.
    feed({kAltDown, kAltRight, kAltUp, kShiftTab, kAltRight, kEsc});
    run(editFunctionKeys);
    EXPECT_EQ(functionKeySets[0][0], 218 + 2) << "from either window";
    EXPECT_EQ(editorState.fkeySet, 4);
    EXPECT_EQ(static_cast<std::uint8_t>(activeFkeys[0]), functionKeySets[3][0]) << "set 4 types on";
}

// Alt+R reloads the stored sets, dropping the unstored F1 change but keeping 'Q'; Alt+D brings
// back every default, so set 5's F1 returns to 197.
TEST_F(FunctionKeys, ResetAndDefaultsAreStoredOnlyOnEsc) {
    functionKeySets[4][0] = 'Q';  // a stored change to set 5
    const struct {
        std::vector<std::uint16_t> keys;
        std::uint8_t set1F1, set5F1;
    } cases[] = {
        {{kTab, kRight, kAltR}, 218, 'Q'},   // reload: the change to F1 is dropped
        {{kTab, kRight, kAltD}, 218, 197},   // defaults: the stored change is gone too
        {{kTab, kRight}, 219, 'Q'},
    };
    for (const auto& c : cases) {
        std::memcpy(functionKeySets, defaultFunctionKeySets, sizeof functionKeySets);
        functionKeySets[4][0] = 'Q';
        selectSet(1);
        feeder->keys.assign(c.keys.begin(), c.keys.end());
        feeder->keys.push_back(kEsc);
        std::uint8_t before[20][10];
        std::memcpy(before, functionKeySets, sizeof before);
        feeder->keys.pop_back();
        // Without Esc the editor waits until the feeder runs out and HostClosed ends it; the sets
        // must be untouched at that point.
        try {
            editFunctionKeys();
        } catch (const platform::HostClosed&) {
        }
        EXPECT_EQ(std::memcmp(before, functionKeySets, sizeof before), 0) << "nothing stored before Esc";
        // The same keys again, now ending in Esc, which stores the result.
        feeder->keys.assign(c.keys.begin(), c.keys.end());
        feed({kEsc});
        run(editFunctionKeys);
        EXPECT_EQ(functionKeySets[0][0], c.set1F1);
        EXPECT_EQ(functionKeySets[4][0], c.set5F1);
    }
}

// Four Downs and a Right edit nothing, so the sets keep their defaults, yet set 5 becomes active
// and activeFkeys takes its ten characters.
TEST_F(FunctionKeys, OnlyMovingMakesTheLastSetActive) {
    feed({kDown, kDown, kDown, kDown, kRight, kEsc});
    run(editFunctionKeys);
    EXPECT_EQ(std::memcmp(functionKeySets, defaultFunctionKeySets, sizeof functionKeySets), 0);
    EXPECT_EQ(editorState.fkeySet, 5);
    EXPECT_EQ(activeFkeys, std::string(reinterpret_cast<const char*>(defaultFunctionKeySets[4]), 10));
}

// Stored numbers 0, 21 and 255 lie outside 1 to 20; the editor highlights set 20 and leaves a
// number in range with ten active characters.
TEST_F(FunctionKeys, ASetNumberOutOfRangeIsTakenAsInRange) {
    for (int stored : {0, 21, 255}) {
        editorState.fkeySet = static_cast<std::uint8_t>(stored);
        activeFkeys = "0123456789";  // no set like it: the last set is selected
        feeder->screens.clear();
        feed({kEsc});
        run(editFunctionKeys);
        EXPECT_EQ(highlightedSet(lastScreen()), 20) << stored;
        EXPECT_GE(editorState.fkeySet, 1) << stored;
        EXPECT_LE(editorState.fkeySet, 20) << stored;
        EXPECT_EQ(activeFkeys.size(), 10u);
    }
}

}  // namespace
