/*
 * Drives the editor's key dispatch one key at a time through the editing fixture. `start` makes a
 * canvas of the given width and height, `place` puts the cursor, and `press` hands one key code to
 * the dispatcher. The test then reads back cells, cursor, viewport and editor state. The key codes
 * pair a scan code in the high byte with the character in the low byte, so 0x1E41 is A typed as
 * 'A'. Commands that prompt read their answers from the keyboard queue, so those keys are pushed
 * before the press.
 */
#include "program/command_dispatch.h"
#include "editing/line_drawing.h"
#include "editing/editing_fixture.h"
#include "platform/hosts/headless_host.h"

namespace {

using DispatchTest = EditingTest;

TEST_F(DispatchTest, ColourKeysWrapWithAndWithoutIceColours) {
    struct Case {
        bool ice;
        std::uint16_t code;
        std::uint8_t from, expected;
    };
    // Without iCE colours the foreground steps 0 to 15 and then 0x80 to 0x8F, so 0x0F goes to 0x80
    // and 0x8F wraps to 0x00. The background field is bits 4 to 6, so 0xF0 goes up to 0x80 with
    // blink kept. With iCE colours bit 7 belongs to the background, so the foreground wraps inside
    // it: 0x8F goes to 0x80.
    const Case cases[] = {
        // Without iCE colours the foreground runs through 32 states.
        {false, key::CtrlRight, 0x0E, 0x0F},
        {false, key::CtrlRight, 0x0F, 0x80},
        {false, key::CtrlRight, 0x80, 0x81},
        {false, key::CtrlRight, 0x8F, 0x00},
        {false, key::CtrlLeft, 0x80, 0x0F},
        {false, key::CtrlLeft, 0x00, 0x8F},
        {false, 0x7300, 0x45, 0x44},   // keypad twin
        // The background runs 0 to 7; the blink bit stays.
        {false, key::CtrlUp, 0xF0, 0x80},
        {false, key::CtrlUp, 0x07, 0x17},
        {false, key::CtrlDown, 0x8F, 0xFF},
        {false, 0x9100, 0x1F, 0x0F},
        // With iCE colours both wrap within 0 to 15 and bit 7 is background.
        {true, key::CtrlRight, 0x8F, 0x80},
        {true, key::CtrlLeft, 0x30, 0x3F},
        {true, key::CtrlUp, 0x70, 0x80},
        {true, key::CtrlUp, 0xF0, 0x00},
        {true, key::CtrlDown, 0x0F, 0xFF},
    };
    start(80, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ice " << c.ice << " key " << std::hex << c.code
                                        << " from " << int(c.from));
        editorState.iceColors = c.ice;
        // Set together with iceColors, as the Alt+Z toggle leaves the two, since the cases check
        // both ranges.
        maxBackground = c.ice ? 15 : 7;
        editorState.currentAttr = c.from;
        press(c.code);
        EXPECT_EQ(editorState.currentAttr, c.expected);
    }
    EXPECT_EQ(text(1, 1, 80), std::string(80, ' ')) << "colour keys change no cell";
}

TEST_F(DispatchTest, FunctionKeySetsAndFunctionKeysTypeTheirCharacters) {
    start(80, 100);
    place(5, 3);
    press(0x6900);   // Alt+F2
    EXPECT_EQ(editorState.fkeySet, 2);
    // Set numbers start at 1 while the array starts at 0, so set 2 is functionKeySets[1], copied
    // into activeFkeys; F3 types that set's entry 2.
    EXPECT_EQ(activeFkeys, std::string(reinterpret_cast<const char*>(functionKeySets[1]), 10));
    editorState.currentAttr = 0x1E;
    press(0x3D00);   // F3
    EXPECT_EQ(canvasCell(5, 3), (Cell{functionKeySets[1][2], 0x1E}));
    EXPECT_EQ(column(), 6);

    press(0x5E00);   // Ctrl+F1
    EXPECT_EQ(editorState.fkeySet, 11);
    functionKeySets[10][2] = 13;
    functionKeySets[10][3] = 219;
    // Editing functionKeySets does not reach the copy in activeFkeys until the set is chosen
    // again.
    press(0x5E00);   // picks up the changed set
    // An entry of 13 types nothing and leaves the cursor where it is. The next key then fills the
    // same cell, column 6.
    press(0x3D00);   // F3 holds 13: nothing is typed
    EXPECT_EQ(canvasCell(6, 3), blankCell);
    EXPECT_EQ(column(), 6);
    press(0x3E00);   // F4 holds 219
    EXPECT_EQ(canvasCell(6, 3), (Cell{219, 0x1E}));
}

TEST_F(DispatchTest, DeleteClosesTheGapBlanksOrJoinsTheNextLine) {
    struct Case {
        const char* name;
        bool insert, followsInsert;
        int cursor;
        const char* line1;       // columns 1-12 afterwards
        const char* line2;
    };
    // Line 1 holds "abcdef" in columns 1-6, line 2 "xyz" in 1-3, line 3 "end".
    const Case cases[] = {
        {"overwrite closes the gap", false, false, 3, "abdef       ", "xyz         "},
        {"overwrite, delete follows insert: blanks", false, true, 3, "ab def      ", "xyz         "},
        {"insert inside the text", true, true, 3, "abdef       ", "xyz         "},
        {"insert past the text joins", true, false, 9, "abcdef  xyz ", "end         "},
        {"insert just after the text joins", true, false, 7, "abcdefxyz   ", "end         "},
    };
    start(80, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearCanvas();
        put(1, 1, "abcdef");
        put(1, 2, "xyz");
        put(1, 3, "end");
        editorState.insertMode = c.insert;
        settings.deleteFollowsInsert = c.followsInsert;
        place(c.cursor, 1);
        press(key::Delete);
        EXPECT_EQ(text(1, 1, 12), c.line1);
        EXPECT_EQ(text(2, 1, 12), c.line2);
        EXPECT_EQ(column(), c.cursor);
        EXPECT_EQ(line(), 1);
    }
}

TEST_F(DispatchTest, ForwardJoinFailsWhenTheTextWouldNotFitOrOnTheLastLine) {
    start(80, 30);
    editorState.insertMode = true;
    put(70, 2, "0123456789");   // line 2 ends in column 79
    put(1, 3, "abc");
    place(79, 2);
    // "0123456789" fills columns 70 to 79. The join is refused, so the '9' under the cursor is
    // deleted and column 79 becomes blank.
    press(key::Delete);         // 79 + 79 > 81: an ordinary delete
    EXPECT_EQ(text(2, 70, 80), "012345678  ");
    EXPECT_EQ(text(3, 1, 3), "abc");

    put(1, 30, "last");
    place(10, 30);
    // On the last line there is no next line to join, and column 10 lies past "last", so nothing
    // changes.
    press(key::Delete);
    EXPECT_EQ(text(30, 1, 4), "last");
}

TEST_F(DispatchTest, BackspaceDeletesLeftOrJoinsOntoThePreviousLine) {
    struct Case {
        const char* name;
        bool insert, followsInsert;
        int column, line;
        const char* line1, *line2;
        int endColumn, endLine;
    };
    // Line 1 "abc", line 2 "defgh", line 3 "end".
    const Case cases[] = {
        {"overwrite in column 1: nothing", false, false, 1, 2, "abc     ", "defgh   ", 1, 2},
        {"insert in column 1 of line 1: nothing", true, false, 1, 1, "abc     ", "defgh   ", 1, 1},
        {"insert in column 1 joins", true, false, 1, 2, "abcdefgh", "end     ", 4, 1},
        {"closes the gap", false, false, 3, 2, "abc     ", "dfgh    ", 2, 2},
        {"delete follows insert: blanks", false, true, 3, 2, "abc     ", "d fgh   ", 2, 2},
        {"insert always closes the gap", true, true, 3, 2, "abc     ", "dfgh    ", 2, 2},
    };
    start(80, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearCanvas();
        put(1, 1, "abc");
        put(1, 2, "defgh");
        put(1, 3, "end");
        editorState.insertMode = c.insert;
        settings.deleteFollowsInsert = c.followsInsert;
        place(c.column, c.line);
        press(key::Backspace);
        EXPECT_EQ(text(1, 1, 8), c.line1);
        EXPECT_EQ(text(2, 1, 8), c.line2);
        EXPECT_EQ(column(), c.endColumn);
        EXPECT_EQ(line(), c.endLine);
    }
}

TEST_F(DispatchTest, BackspaceScrollsTheWindowAtItsLeftEdge) {
    start(160, 100);
    put(80, 1, "xy");
    // The cursor sits on column 81 at the window's left edge. Backspace reaches column 80 by
    // scrolling one column left, so cursorX stays 1, and "y" closes the gap.
    place(81, 1, 80);
    press(key::Backspace);
    EXPECT_EQ(viewport.scrollX, 79);
    EXPECT_EQ(viewport.cursorX, 1);
    EXPECT_EQ(text(1, 80, 81), "y ");
}

TEST_F(DispatchTest, InsertModeEnterSplitsTheLineAtTheIndent) {
    start(80, 40);
    editorState.insertMode = true;
    put(5, 10, "abcdefghijklmnop");   // columns 5 to 20
    put(1, 11, "next");
    put(1, 40, "old last line");
    place(10, 10);
    press(key::Enter);
    EXPECT_EQ(text(10, 1, 24), "    abcde               ");
    EXPECT_EQ(text(11, 1, 24), "    fghijklmnop         ");
    EXPECT_EQ(text(12, 1, 4), "next");
    EXPECT_EQ(text(40, 1, 13), std::string(13, ' ')) << "the old last line is gone";
    EXPECT_EQ(column(), 5);
    EXPECT_EQ(line(), 11);

    // Before the text the indent is the cursor column; on the last line
    // nothing is split.
    clearCanvas();
    put(5, 3, "text");
    place(2, 3);
    press(key::Enter);
    EXPECT_EQ(text(4, 1, 8), "    text");
    EXPECT_EQ(column(), 2);
    EXPECT_EQ(line(), 4);

    put(1, 40, "end");
    place(3, 40, 0, 16);
    press(key::Enter);
    EXPECT_EQ(text(40, 1, 3), "end");
    EXPECT_EQ(column(), 1);
    EXPECT_EQ(line(), 40);
}

TEST_F(DispatchTest, OverwriteEnterGoesToTheWindowsFirstColumnOfTheNextLine) {
    start(160, 100);
    // Enter in overwrite mode does not scroll back to column 1. It goes to the window's first
    // column, 81, so no redraw is needed.
    place(130, 5, 80);
    press(key::Enter);
    EXPECT_EQ(viewport.scrollX, 80) << "the view stays scrolled";
    EXPECT_EQ(viewport.cursorX, 1);
    EXPECT_EQ(line(), 6);
    EXPECT_EQ(redrawRequest, NoRedraw);

    place(5, 24);
    press(key::Enter);
    EXPECT_EQ(viewport.scrollY, 1);
    EXPECT_EQ(viewport.cursorY, 24);
    EXPECT_EQ(redrawRequest, CanvasRedraw);

    place(5, 100, 0, 76);
    press(key::Enter);
    EXPECT_EQ(line(), 100) << "the last line is the end";
}

TEST_F(DispatchTest, LinesAndColumnsAreInsertedAndRemovedAcrossTheCanvas) {
    start(160, 50);
    for (int l = 1; l <= 50; ++l) put(1, l, std::to_string(l));
    put(158, 7, "xyz");
    place(1, 7);
    press(0x1500);   // Alt+Y
    EXPECT_EQ(text(7, 1, 2), "8 ");
    EXPECT_EQ(text(6, 1, 2), "6 ");
    EXPECT_EQ(text(49, 1, 2), "50");
    EXPECT_EQ(text(50, 1, 2), "  ");
    press(0x1700);   // Alt+I
    EXPECT_EQ(text(7, 1, 2), "  ");
    EXPECT_EQ(text(8, 1, 2), "8 ");
    place(1, 50, 0, 26);
    put(1, 50, "last");
    press(0x1700);   // on the last line it only blanks it
    EXPECT_EQ(text(50, 1, 4), "    ");
    EXPECT_EQ(text(49, 1, 2), "49");

    place(1, 1);
    // Alt+Left in column 1 removes column 1 on every line, so "10" becomes "0". Alt+Right then
    // opens a blank column at 2 and leaves the cursor there.
    press(0x9B00);   // Alt+Left in column 1
    EXPECT_EQ(text(1, 1, 2), "  ");
    EXPECT_EQ(text(10, 1, 2), "0 ");
    EXPECT_EQ(text(9, 157, 160), "    ");
    place(2, 1);
    press(0x9D00);   // Alt+Right
    EXPECT_EQ(text(10, 1, 3), "0  ");
    EXPECT_EQ(column(), 2);
}

TEST_F(DispatchTest, ModeTogglesAndPickUp) {
    start(80, 100);
    place(4, 2);
    canvasCell(4, 2) = Cell{'Q', 0x4E};

    press(key::Insert);
    EXPECT_TRUE(editorState.insertMode);
    press(0x5200);
    EXPECT_FALSE(editorState.insertMode);

    press(0x3500);   // character draw takes the character under the cursor
    EXPECT_EQ(drawMode, CharacterDraw);
    EXPECT_EQ(editorState.currentChar, 'Q');
    // From character draw or line draw, the attribute-draw key switches straight to it. Pressed
    // again in attribute draw, it returns to normal draw.
    press(0x8200);   // attribute draw replaces it
    EXPECT_EQ(drawMode, AttributeDraw);
    press(key::CtrlK);
    EXPECT_EQ(drawMode, LineDraw);
    lastLineDirection = Rightward;
    press(0x8200);
    EXPECT_EQ(drawMode, AttributeDraw);
    press(0x8200);
    EXPECT_EQ(drawMode, NormalDraw);
    press(key::CtrlK);
    lastLineDirection = Downward;
    // Leaving line draw also clears the direction of the last line segment.
    press(key::CtrlK);
    EXPECT_EQ(drawMode, NormalDraw);
    EXPECT_EQ(lastLineDirection, NoDirection);

    press(0x1600);   // Alt+U
    EXPECT_EQ(editorState.currentChar, 'Q');
    EXPECT_EQ(editorState.currentAttr, 0x4E);
    press(0x2207);   // Ctrl+G
    EXPECT_TRUE(editorState.greyscaleView);
    EXPECT_EQ(canvasCell(4, 2), (Cell{'Q', 0x4E})) << "no toggle changes a cell";
}

TEST_F(DispatchTest, KeysReachThePromptsAndScreenCommands) {
    start(80, 1000);
    place(5, 100, 0, 90);
    press(0x2E03);   // Ctrl+C centres the view on the cursor line
    EXPECT_EQ(line(), 100);
    EXPECT_EQ(viewport.cursorY, 12);

    press(0x2C00);   // Alt+Z
    EXPECT_TRUE(editorState.iceColors);
    EXPECT_EQ(maxBackground, 15);

    // Ctrl+P is queued and the next press supplies its character, so 'A' is typed even if 'A' had
    // a command of its own.
    ASSERT_TRUE(platform::keyboard::push(0x1910));   // Ctrl+P, then the character to type
    press(0x1E41);
    EXPECT_EQ(canvasCell(5, 100).ch, 'A');
    EXPECT_EQ(column(), 6);

    ASSERT_TRUE(platform::keyboard::push(0x2D00));   // Alt+X, answered with Y
    press(0x1579);
    EXPECT_TRUE(quitRequested);
}

TEST_F(DispatchTest, KeysWithoutACommandAreConsumedAndChangeNothing) {
    // F11, F12, Alt+semicolon, Shift+F1; Ctrl+A, D, E,
    // O, T, X, Y; Ctrl+I (not Tab), Ctrl+J (character 10), Ctrl+Z.
    const std::uint16_t codes[] = {0x8500, 0x8600, 0x2700, 0x5400,
                                   0x1E01, 0x2004, 0x1205, 0x180F, 0x1414,
                                   0x2D18, 0x1519, 0x1709, 0x240A, 0x2C1A};
    start(80, 100);
    put(3, 4, "text");
    place(4, 4);
    editorState.insertMode = true;
    editorState.currentAttr = 0x1E;
    editorState.currentChar = 'x';
    // The whole EditorState is compared byte for byte against this copy after each key.
    const EditorState state = editorState;
    for (std::uint16_t code : codes) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        press(code);
        EXPECT_EQ(text(4, 1, 10), "  text    ");
        EXPECT_EQ(text(5, 1, 10), std::string(10, ' '));
        EXPECT_EQ(column(), 4);
        EXPECT_EQ(line(), 4);
        EXPECT_EQ(std::memcmp(&editorState, &state, sizeof state), 0);
        EXPECT_EQ(drawMode, NormalDraw);
        EXPECT_EQ(blockState, Editing);
        EXPECT_FALSE(quitRequested);
    }
}

TEST_F(DispatchTest, EveryKeyButAltGInvalidatesTheUndoCopy) {
    start(80, 100);
    put(1, 1, "keep");
    xmsPagesActive = true;
    currentPage = 2;
    struct Case {
        std::uint16_t code;
        bool keeps;
    };
    // Alt+G, Alt+R, a consumed control character, an unused extended key, F11,
    // Ctrl+I, a colour key.
    const Case cases[] = {{0x2200, true}, {0x1300, false}, {0x2004, false}, {0x2700, false},
                          {0x8500, false}, {0x1709, false}, {key::CtrlUp, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        undoAvailable[2] = true;
        // Alt+G is the only kept case. It is fed entirely from the queue and run by a main-loop
        // pass, so that the Fill and Attribute answers complete the command.
        if (c.code == 0x2200) {
            // The global command asks for its command: Fill, then Attribute.
            for (std::uint16_t code : {std::uint16_t{0x2200}, platform::keyCodeForCharacter('f'),
                                       platform::keyCodeForCharacter('a')})
                ASSERT_TRUE(platform::keyboard::push(code));
            mainLoopPass();
        } else {
            press(c.code);
        }
        EXPECT_EQ(undoAvailable[2], c.keeps);
    }
    EXPECT_EQ(text(1, 1, 6), "keep  ");
    EXPECT_EQ(column(), 1);
}

}  // namespace
