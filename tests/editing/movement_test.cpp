/*
 * Checks how movement keys change the viewport in a window that these cases show to be 80 columns
 * by 24 lines. The cursor is counted within the window, so the canvas column is scrollX plus
 * cursorX. Keys go through press(), and the viewport and redraw request are compared. The other
 * tests cover stepping to a column or line, tab stops with and without insert mode, jumps to a
 * line's text or to the canvas's first and last non-space lines, painting as the cursor lands, and
 * keys left for the dispatcher.
 */
#include "editing/movement.h"
#include "editing_fixture.h"

namespace {

using MovementTest = EditingTest;

TEST_F(MovementTest, KeysMoveTheCursorAndScrollTheWindow) {
    struct Case {
        const char* name;
        int width, lines;
        Viewport from;        // scrollX, scrollY, cursorX, cursorY
        std::uint16_t code;
        Viewport to;
        int redraw;
    };
    // A case expects CanvasRedraw exactly when the window scrolls. End and Home first scroll the
    // window to its edge while keeping cursorX, and move the cursor to the last or first column
    // only once the window is already there. On 160 columns, End from scrollX 50 gives 80, not
    // 130, because scrolling stops at the width minus 80.
    const Case cases[] = {
        {"Right at window column 80 of 80", 80, 100, {0, 0, 80, 1}, key::Right, {0, 0, 80, 1}, NoRedraw},
        {"Right inside the window", 80, 100, {0, 0, 5, 1}, 0x4D00, {0, 0, 6, 1}, NoRedraw},
        {"Left at column 1", 80, 100, {0, 0, 1, 3}, key::Left, {0, 0, 1, 3}, NoRedraw},
        {"Up scrolls at the top row", 80, 100, {0, 5, 3, 1}, key::Up, {0, 4, 3, 1}, CanvasRedraw},
        {"Down at the last line", 80, 100, {0, 76, 3, 24}, key::Down, {0, 76, 3, 24}, NoRedraw},
        {"End on 80 columns", 80, 100, {0, 0, 7, 1}, key::End, {0, 0, 80, 1}, NoRedraw},
        {"Home on 80 columns", 80, 100, {0, 0, 7, 1}, key::Home, {0, 0, 1, 1}, NoRedraw},
        {"Ctrl+End on 80 columns", 80, 100, {0, 0, 7, 1}, key::CtrlEnd, {0, 0, 80, 1}, NoRedraw},
        {"Right scrolls a 160-column canvas", 160, 100, {0, 0, 80, 1}, key::Right, {1, 0, 80, 1}, CanvasRedraw},
        {"End scrolls a window to the right", 160, 100, {0, 0, 7, 1}, key::End, {80, 0, 7, 1}, CanvasRedraw},
        {"End at the right edge", 160, 100, {80, 0, 7, 1}, key::End, {80, 0, 80, 1}, NoRedraw},
        {"End from scrollX 50", 160, 100, {50, 0, 7, 1}, key::End, {80, 0, 7, 1}, CanvasRedraw},
        {"Home from scrollX 50", 160, 100, {50, 0, 7, 1}, key::Home, {0, 0, 7, 1}, CanvasRedraw},
        {"Home from scrollX 80", 160, 100, {80, 0, 7, 1}, 0x4700, {0, 0, 7, 1}, CanvasRedraw},
        {"Home at the left edge", 160, 100, {0, 0, 7, 1}, key::Home, {0, 0, 1, 1}, NoRedraw},
        {"Ctrl+Home", 160, 100, {50, 0, 7, 1}, key::CtrlHome, {0, 0, 1, 1}, CanvasRedraw},
        {"Ctrl+End", 160, 100, {10, 0, 7, 1}, key::CtrlEnd, {80, 0, 80, 1}, CanvasRedraw},
        {"PgDn near the end", 80, 1000, {0, 970, 3, 5}, key::PgDn, {0, 976, 3, 5}, CanvasRedraw},
        {"PgDn at the end", 80, 1000, {0, 976, 3, 5}, key::PgDn, {0, 976, 3, 24}, NoRedraw},
        {"PgDn", 80, 1000, {0, 10, 3, 5}, 0x5100, {0, 34, 3, 5}, CanvasRedraw},
        {"PgUp", 80, 1000, {0, 30, 3, 5}, key::PgUp, {0, 6, 3, 5}, CanvasRedraw},
        {"PgUp near the top", 80, 1000, {0, 20, 3, 5}, key::PgUp, {0, 0, 3, 5}, CanvasRedraw},
        {"PgUp at the top", 80, 1000, {0, 0, 3, 5}, key::PgUp, {0, 0, 3, 1}, NoRedraw},
        {"Ctrl+PgDn", 80, 1000, {0, 10, 3, 5}, key::CtrlPgDn, {0, 976, 3, 24}, CanvasRedraw},
        {"Ctrl+PgUp", 80, 1000, {0, 10, 3, 5}, key::CtrlPgUp, {0, 0, 3, 1}, CanvasRedraw},
        // A canvas shorter than the window (the memory-sized canvas on 50 rows):
        // the cursor stops on its last line.
        {"Down at the last line of a short canvas", 80, 10, {0, 0, 3, 10}, key::Down, {0, 0, 3, 10}, NoRedraw},
        {"PgDn on a short canvas", 80, 10, {0, 0, 3, 5}, key::PgDn, {0, 0, 3, 10}, NoRedraw},
        {"Ctrl+PgDn on a short canvas", 160, 10, {0, 0, 3, 5}, key::CtrlPgDn, {0, 0, 3, 10}, NoRedraw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own canvas and frees it at the end. PgDn and PgUp scroll by 24
        // lines, clamped to 0 and to lines minus 24 (1000 - 24 = 976). With no scroll left, they
        // move the cursor to the last or first window line instead.
        start(c.width, c.lines);
        viewport = c.from;
        press(c.code);
        EXPECT_EQ(viewport.scrollX, c.to.scrollX);
        EXPECT_EQ(viewport.scrollY, c.to.scrollY);
        EXPECT_EQ(viewport.cursorX, c.to.cursorX);
        EXPECT_EQ(viewport.cursorY, c.to.cursorY);
        EXPECT_EQ(redrawRequest, c.redraw);
        freeCanvas();
    }
}

TEST_F(MovementTest, SteppingMovesInsideTheWindowBeforeScrolling) {
    start(160, 200);
    place(10, 10);
    moveToColumn(100);
    EXPECT_EQ(viewport.cursorX, 80);
    EXPECT_EQ(viewport.scrollX, 20);
    moveToColumn(30);
    EXPECT_EQ(viewport.cursorX, 10);
    EXPECT_EQ(viewport.scrollX, 20);
    moveToLine(150);
    EXPECT_EQ(viewport.cursorY, 24);
    EXPECT_EQ(viewport.scrollY, 126);
    moveToColumn(500);   // outside the canvas: the last column
    EXPECT_EQ(column(), 160);
}

TEST_F(MovementTest, TabStopsAndTheirSearch) {
    start(80, 100);
    // tabStops is indexed from 0, so this marks columns 1, 9, 17 and so on up to 153.
    for (int c = 1; c <= 160; c += 8) tabStops[c - 1] = 1;
    struct Case {
        std::uint16_t code;
        int from, to;
    };
    // With no stop left inside the 80-column canvas, Tab stops on column 80 (from 75 it passes the
    // stop at 81), and Shift+Tab never goes below column 1.
    const Case withStops[] = {{key::Tab, 1, 9}, {key::Tab, 10, 17}, {key::ShiftTab, 9, 1},
                              {key::ShiftTab, 12, 9}, {key::Tab, 80, 80}, {key::ShiftTab, 1, 1},
                              {key::Tab, 75, 80}};
    for (const Case& c : withStops) {
        place(c.from, 3);
        press(c.code);
        EXPECT_EQ(column(), c.to) << std::hex << c.code << std::dec << " from " << c.from;
    }
    std::fill(std::begin(tabStops), std::end(tabStops), std::uint8_t{0});
    place(20, 3);
    press(key::Tab);
    EXPECT_EQ(column(), 80);
    press(key::ShiftTab);
    EXPECT_EQ(column(), 1);
    place(20, 3);
    press(0x1709);   // Ctrl+I is no Tab
    EXPECT_EQ(column(), 20);
}

TEST_F(MovementTest, InsertingTabAndRemovingShiftTab) {
    struct Case {
        const char* name;
        std::uint16_t code;
        const char* before;    // columns 1-16 of the line
        int from;
        const char* after;
        int to;
    };
    // Stops at 1, 9, 17, ...
    const Case cases[] = {
        {"Tab pushes the text to the stop", key::Tab, "abcdefghij", 3, "ab      cdefghij", 9},
        {"Tab past the text moves only", key::Tab, "ab", 5, "ab              ", 9},
        {"Shift+Tab pulls the text back", key::ShiftTab, "abcdefgh   xyz", 12, "abcdefghxyz     ", 9},
        {"Shift+Tab over text does nothing", key::ShiftTab, "abcdefgh x xyz", 12, "abcdefgh x xyz  ", 12},
    };
    // With insert mode and insertOnTab, Tab inserts blanks up to the next stop only when there is
    // text at or after the cursor. Shift+Tab deletes the gap back to the previous stop only if
    // every cell in it is blank, and pads the line's end with blanks.
    start(80, 100);
    for (int c = 1; c <= 160; c += 8) tabStops[c - 1] = 1;
    editorState.insertMode = true;
    settings.insertOnTab = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearCanvas();
        put(1, 3, c.before);
        place(c.from, 3);
        press(c.code);
        EXPECT_EQ(text(3, 1, 16), c.after);
        EXPECT_EQ(column(), c.to);
    }
    // Shift+Tab blanks the end of the line; Tab that would push text off the
    // line changes nothing.
    clearCanvas();
    // Shift+Tab from 12 removes columns 9 to 11, so the Z at 78 moves to 75 and columns 78 to 80
    // become blank.
    put(12, 3, "abc");
    put(78, 3, "Z");
    place(12, 3);
    press(key::ShiftTab);
    EXPECT_EQ(text(3, 70, 80), "     Z     ");
    clearCanvas();
    put(1, 3, "abc");
    put(78, 3, "Z");   // text to W - 2, the stop is 6 columns away
    // A shift of six would carry the Z past column 80, so the line, the Z and the cursor all stay
    // put.
    place(3, 3);
    press(key::Tab);
    EXPECT_EQ(text(3, 1, 3), "abc");
    EXPECT_EQ(canvasCell(78, 3).ch, 'Z');
    EXPECT_EQ(column(), 3);
}

TEST_F(MovementTest, TextStartAndEnd) {
    struct Case {
        const char* name;
        bool insert;
        std::uint16_t code;
        int line, to;
    };
    // Line 2 holds text in columns 5-12, line 3 ends in column 80, line 4 is empty.
    const Case cases[] = {
        {"insert Home", true, key::Home, 2, 5},
        {"insert End", true, key::End, 2, 13},
        {"insert End at the last column", true, key::End, 3, 80},
        {"insert Home on an empty line", true, key::Home, 4, 1},
        {"insert End on an empty line", true, key::End, 4, 1},
        {"Alt+Home without insert", false, key::AltHome, 2, 5},
        {"Alt+End without insert", false, key::AltEnd, 2, 13},
        {"Home without insert is the window", false, key::Home, 2, 1},
    };
    // In insert mode, and with Alt+Home or Alt+End otherwise, Home goes to a line's first
    // non-blank column and End to one past its last, held at 80 when the text ends there. An empty
    // line sends both to column 1.
    start(80, 100);
    put(5, 2, "text one");
    put(79, 3, "ab");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editorState.insertMode = c.insert;
        place(30, c.line);
        press(c.code);
        EXPECT_EQ(column(), c.to);
        EXPECT_EQ(line(), c.line);
    }
}

TEST_F(MovementTest, FirstAndLastNonSpaceLines) {
    start(80, 300);
    place(5, 100, 0, 90);
    // Alt+PgDn goes to the last line holding a non-space character and Alt+PgUp to the first. On a
    // canvas with none, they fall back to the last and first lines.
    press(key::AltPgDn);
    EXPECT_EQ(line(), 300) << "an empty canvas: the last line";
    press(key::AltPgUp);
    EXPECT_EQ(line(), 1);

    canvasCell(80, 40).ch = 0;   // a character 0 counts as non-space
    put(3, 250, "x");
    press(key::AltPgDn);
    EXPECT_EQ(line(), 250);
    press(key::AltPgUp);
    EXPECT_EQ(line(), 40);
}

TEST_F(MovementTest, DrawModesPaintTheCellsTheCursorLandsOn) {
    start(80, 100);
    for (int c = 1; c <= 160; c += 8) tabStops[c - 1] = 1;
    put(1, 5, "abcdefghijklmnopq");
    editorState.currentChar = '#';
    editorState.currentAttr = 0x1E;

    // CharacterDraw writes currentChar and currentAttr into the cell the cursor lands on. Tab from
    // column 1 paints column 9 only and leaves the columns it jumped over as they were.
    drawMode = CharacterDraw;
    place(1, 5);
    press(key::Tab);
    EXPECT_EQ(text(5, 1, 10), "abcdefgh#j");
    EXPECT_EQ(canvasCell(9, 5).attr, 0x1E);
    EXPECT_EQ(redrawRequest, CanvasRedraw);

    // AttributeDraw changes only the attribute of each cell landed on, so the letters stay, and
    // column 12, never reached, keeps attribute 7.
    drawMode = AttributeDraw;
    press(key::Right);
    press(key::Right);
    EXPECT_EQ(text(5, 1, 12), "abcdefgh#jkl");
    EXPECT_EQ(canvasCell(10, 5).attr, 0x1E);
    EXPECT_EQ(canvasCell(11, 5).attr, 0x1E);
    EXPECT_EQ(canvasCell(12, 5).attr, 7);
    EXPECT_EQ(canvasCell(8, 5).attr, 7) << "the start cell is not painted";
}

TEST_F(MovementTest, KeysThatAreNoMovementGoToTheDispatcher) {
    start(80, 100);
    place(10, 10);
    for (std::uint16_t code : {key::CtrlLeft, key::CtrlRight, key::CtrlUp, key::CtrlDown,
                               std::uint16_t{0x9B00}, std::uint16_t{0x9D00}, std::uint16_t{0x1709}}) {
        // handleMovementKey reads the key from mainKey and returns false for keys it does not
        // handle as movement, leaving them to the dispatcher.
        mainKey.keyCode = code;
        EXPECT_FALSE(handleMovementKey()) << std::hex << code;
    }
}

}  // namespace
