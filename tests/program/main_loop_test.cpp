/*
 * Drives the editor's main loop one pass at a time on the emulated machine, checking how keys and
 * mouse input become typing, scrolling, handler calls and redraws. SetUp resets the machine,
 * settings and global editor state; each test builds a canvas with start, queues a key or moves
 * the mouse, then runs mainLoopPass. Handlers in keyHandlers are replaced by lambdas that append a
 * letter to calls, so the expected string records which handlers ran and in what order. TearDown
 * frees the canvas and resets the globals again so no test sees another's state.
 */
#include "program/main_loop.h"
#include <gtest/gtest.h>
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "console/mouse_input.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "core/settings_block.h"
#include "platform/heap.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/video.h"
#include "program/reset_all.h"

namespace {

// Which handlers the loop called, in order.
std::string calls;

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetMachine();
        useDefaultSettings();
        resetAll();
        keyHandlers = KeyHandlers{};
        calls.clear();
    }
    void TearDown() override {
        if (canvasLines > 0) freeCanvas();
        keyHandlers = KeyHandlers{};
        editorState = EditorState{};
        platform::resetMachine();
        resetAll();
    }
    // A 160-column canvas gets 500 lines, any other width 1000; these line counts bound the
    // vertical scrolling tested below (500 lines with 24 visible rows allow scrollY up to 476).
    static void start(int width, bool withMouse) {
        allocateCanvas(width, width == 160 ? 500 : 1000);
        clearCanvas();
        if (withMouse) mouseInit();
        computeLayout();
    }
    // A key that cannot be queued fails the test; otherwise exactly one loop pass handles it.
    static void press(std::uint16_t code) {
        ASSERT_TRUE(platform::keyboard::push(code));
        mainLoopPass();
    }
    // Converts a window cell to host mouse units, e.g. column 110 becomes 110 times
    // unitsPerColumn.
    static void mouseToCell(int column, int row) {
        platform::mouse::hostMoveTo(column * platform::mouse::unitsPerColumn(),
                                    row * platform::mouse::unitsPerRow());
    }
};

TEST_F(MainLoopTest, TypingOverwritesOrShiftsTheLine) {
    struct Case {
        const char* name;
        bool insert;
        int drawMode;
        char cell6;      // expected at column 6 after typing X at column 5
        int cursorX;     // expected cursor afterwards
        bool lastKept;   // the last cell of the line survives
    };
    const Case cases[] = {
        {"overwrite", false, NormalDraw, 'f', 6, true},
        {"insert", true, NormalDraw, 'e', 6, false},
        {"character draw", false, CharacterDraw, 'f', 5, true},
        {"character draw ignores insert", true, CharacterDraw, 'f', 5, true},
    };
    start(80, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int column = 1; column <= 80; ++column) {
            canvasCell(column, 1) = Cell{static_cast<std::uint8_t>('a' + (column - 1) % 26), 7};
            canvasCell(column, 2) = Cell{'#', 7};
        }
        const Cell last = canvasCell(80, 1);
        const Cell beforeLast = canvasCell(79, 1);
        editorState.insertMode = c.insert;
        editorState.currentAttr = 0x1E;
        drawMode = c.drawMode;
        viewport.cursorX = 5;
        viewport.cursorY = 1;

        press('X');

        EXPECT_EQ(canvasCell(5, 1), (Cell{'X', 0x1E}));
        EXPECT_EQ(canvasCell(6, 1).ch, c.cell6);
        EXPECT_EQ(canvasCell(80, 1), c.lastKept ? last : beforeLast);
        EXPECT_EQ(canvasCell(4, 1).ch, 'd');
        EXPECT_EQ(canvasCell(5, 2).ch, '#') << "other lines are untouched";
        EXPECT_EQ(viewport.cursorX, c.cursorX);
        EXPECT_EQ(editorState.currentChar, 'X');
    }
}

// With scrollX 0, window column 80 is canvas column 80: typing there scrolls by one and keeps the
// cursor at 80; with scrollX 80 it is canvas column 160, the last, so no further scroll happens
// and each key overwrites it.
TEST_F(MainLoopTest, TypingAtWindowColumn80ScrollsUntilTheLastCanvasColumn) {
    start(160, false);
    viewport.cursorX = 80;
    press('A');
    EXPECT_EQ(canvasCell(80, 1).ch, 'A');
    EXPECT_EQ(viewport.scrollX, 1);
    EXPECT_EQ(viewport.cursorX, 80);

    viewport.scrollX = 80;
    press('B');
    press('C');
    EXPECT_EQ(canvasCell(160, 1).ch, 'C') << "the last column is typed over again";
    EXPECT_EQ(canvasCell(159, 1).ch, ' ');
    EXPECT_EQ(viewport.scrollX, 80);
    EXPECT_EQ(viewport.cursorX, 80);
}

TEST_F(MainLoopTest, ControlCharactersSuppliedByAHandlerAreTypedExceptTheExcludedOnes) {
    start(80, false);
    // Codes 0x1E00|ch carry a scan code, so the loop passes them to the editing handler, which
    // here sets typedChar; characters 7, 8, 9, 10, 13 and 26 are still never typed.
    keyHandlers.editing = [] { typedChar = mainKey.keyChar; };
    for (int ch = 1; ch < 32; ++ch) {
        canvasCell(1, 1) = blankCell;
        viewport.cursorX = 1;
        press(static_cast<std::uint16_t>(0x1E00 | ch));  // a key with a scan code: the handler decides
        const bool excluded = ch == 7 || ch == 8 || ch == 9 || ch == 10 || ch == 13 || ch == 26;
        EXPECT_EQ(canvasCell(1, 1).ch, excluded ? ' ' : ch) << ch;
        EXPECT_EQ(viewport.cursorX, excluded ? 1 : 2) << ch;
    }
}

TEST_F(MainLoopTest, CharactersWithoutAScanCodeAreTypedNotCommands) {
    // Alt with the numeric pad and pasted text: Esc's and Backspace's
    // characters are typed (or, for the excluded ones, nothing happens).
    start(80, false);
    keyHandlers.movement = [] { calls += 'M'; return false; };
    keyHandlers.editing = [] { calls += 'E'; };
    // Codes without a scan code skip every handler: 0x1B and 0x03 land in columns 1 and 2, 0x08 is
    // excluded so the cursor stays at 3; only 0x011B, which has scan code 1, reaches movement and
    // then editing.
    for (std::uint16_t code : {0x001B, 0x0003, 0x0008}) {
        press(code);
        EXPECT_EQ(calls, "") << code;
    }
    EXPECT_EQ(canvasCell(1, 1).ch, 0x1B);
    EXPECT_EQ(canvasCell(2, 1).ch, 0x03);
    EXPECT_EQ(viewport.cursorX, 3);
    press(0x011B);
    EXPECT_EQ(calls, "ME");
}

TEST_F(MainLoopTest, TypingInvalidatesTheUndoCopy) {
    start(80, false);
    // Undo copies are only tracked with extended-memory pages active; currentPage is put back to 1
    // afterwards so TearDown starts from the first page.
    xmsPagesActive = true;
    currentPage = 2;
    undoAvailable[2] = true;
    press('a');
    EXPECT_FALSE(undoAvailable[2]);
    currentPage = 1;
}

TEST_F(MainLoopTest, KeysGoToTheHandlerOfTheBlockState) {
    struct Case {
        int blockState;
        std::uint16_t code;
        bool movementUses;
        const char* expectedCalls;
        bool typed;
    };
    const Case cases[] = {
        {Editing, 'a', false, "", true},             // printable: typed by the loop itself
        {Editing, 0x4800, false, "ME", false},      // extended key: movement, then dispatcher
        {Editing, 0x4800, true, "M", false},
        {Editing, 0x011B, false, "ME", false},      // Esc is no printable character
        {Editing, 0x48E0, false, "ME", false},      // grey Up: 0xE0 is no character to type
        {BlockFloating, 'a', false, "MF", false},
        {MarkingWithKeys, 'a', false, "MK", false},
        {MarkingWithMouse, 0x4800, false, "MK", false},
        {MarkingWithKeys, 0x4800, true, "M", false},
    };
    start(80, false);
    // Static so that the captureless lambda given to keyHandlers.movement can read the value each
    // case sets.
    static bool movementUses = false;
    keyHandlers.movement = [] { calls += 'M'; return movementUses; };
    keyHandlers.editing = [] { calls += 'E'; };
    keyHandlers.floating = [] { calls += 'F'; };
    keyHandlers.marking = [] { calls += 'K'; };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blockState << " " << c.code);
        calls.clear();
        canvasCell(1, 1) = blankCell;
        viewport.cursorX = 1;
        blockState = c.blockState;
        movementUses = c.movementUses;
        press(c.code);
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(canvasCell(1, 1).ch, c.typed ? 'a' : ' ');
        EXPECT_EQ(mainKey.keyCode, c.code);
    }
    blockState = Editing;
}

TEST_F(MainLoopTest, EmptyHandlersConsumeTheKey) {
    start(80, false);
    press(0x4800);
    EXPECT_EQ(platform::keyboard::buffered(), 0);
    EXPECT_EQ(canvasCell(1, 1), blankCell);
}

// Positions are given with an offset of 100 on both axes; the mouse is then expected back on the
// cursor's cell at the same offset. A 160-column canvas in an 80-column window allows scrollX 0 to
// 80.
TEST_F(MainLoopTest, MousePastTheEdgesScrollsTheView) {
    struct Case {
        int column, row;          // where the mouse goes, in window cells
        int scrollX, scrollY;     // view before
        int wantScrollX, wantScrollY, wantX, wantY;
    };
    const Case cases[] = {
        {10, 5, 40, 40, 40, 40, 10, 5},     // inside the window: the cursor follows
        {0, 5, 10, 0, 9, 0, 1, 5},          // 1 past the left edge: back 1
        {-2, 5, 10, 0, 5, 0, 1, 5},         // 3 past the left edge: back 5
        {-2, 5, 2, 0, 0, 0, 1, 5},          // never below 0
        {83, 5, 0, 0, 3, 0, 80, 5},         // 3 past the right edge: forward 3
        {83, 5, 79, 0, 80, 0, 80, 5},       // never past the last column
        {10, -1, 0, 10, 0, 7, 10, 1},       // 2 past the top: back 3
        {10, 25, 0, 0, 0, 1, 10, 24},       // 1 past the bottom: forward 1
        {10, 27, 0, 475, 0, 476, 10, 24},   // never past the last line
    };
    start(160, true);
    ASSERT_TRUE(mousePresent);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        // Cursor starts at column 40, row 12 of the window in every case.
        viewport = Viewport{static_cast<std::int16_t>(c.scrollX), static_cast<std::int16_t>(c.scrollY), 40, 12};
        mouseResetToView();
        mouseToCell(c.column + 100, c.row + 100);
        mainLoopPass();
        EXPECT_EQ(viewport.scrollX, c.wantScrollX);
        EXPECT_EQ(viewport.scrollY, c.wantScrollY);
        EXPECT_EQ(viewport.cursorX, c.wantX);
        EXPECT_EQ(viewport.cursorY, c.wantY);
        EXPECT_EQ(mouseX(), c.wantX + 100);
        EXPECT_EQ(mouseY(), c.wantY + 100);
    }
}

TEST_F(MainLoopTest, LeftButtonMarksAndPlacesBlocks) {
    start(80, true);
    keyHandlers.startBlockSelection = [] { calls += 'S'; };
    keyHandlers.waitBlockCommand = [] { calls += 'W'; blockState = Editing; };
    keyHandlers.placeBlock = [] { calls += 'P'; };

    // A press while editing starts a selection and switches to mouse marking; the release calls
    // waitBlockCommand, whose lambda returns to Editing.
    platform::mouse::hostButtons(1);
    mainLoopPass();
    EXPECT_EQ(blockState, MarkingWithMouse);
    EXPECT_EQ(calls, "S");

    platform::mouse::hostButtons(0);
    mainLoopPass();
    EXPECT_EQ(calls, "SW");

    blockState = MarkingWithKeys;
    platform::mouse::hostButtons(1);
    mainLoopPass();
    EXPECT_EQ(calls, "SWW");

    // A press while a block floats places it, restores the visible rows from the prompt's 23 to 24
    // and raises the pending CanvasRedraw to FullRedraw.
    blockState = BlockFloating;
    layout.visibleRows = 23;   // the placement prompt's row
    redrawRequest = CanvasRedraw;
    mainLoopPass();
    EXPECT_EQ(calls, "SWWP");
    EXPECT_EQ(blockState, Editing);
    EXPECT_EQ(layout.visibleRows, 24);
    EXPECT_EQ(redrawRequest, FullRedraw);

    calls.clear();
    // Nothing reacts to the right button, so the pass keeps waiting and the headless host ends it
    // with HostClosed.
    platform::mouse::hostButtons(2);   // the right button does nothing
    EXPECT_THROW(mainLoopPass(), platform::HostClosed);
    EXPECT_EQ(calls, "");
}

TEST_F(MainLoopTest, OnlyKeysWakeTheLoopWithoutAMouse) {
    start(80, true);
    // With mousePresent false the moved mouse and pressed button wake nothing; a key afterwards is
    // still typed normally.
    mousePresent = false;
    mouseToCell(110, 110);
    platform::mouse::hostButtons(1);
    // Nothing can arrive without a host: the wait gives up instead of spinning.
    EXPECT_THROW(mainLoopPass(), platform::HostClosed);
    press('k');
    EXPECT_EQ(canvasCell(1, 1).ch, 'k');
}

TEST_F(MainLoopTest, ARedrawRequestIsActedOnOnce) {
    start(80, false);
    canvasCell(1, 1) = Cell{'R', 0x1F};
    // A full redraw copies the canvas to video memory; afterwards the request drops to
    // CanvasRedraw rather than repeating the full one.
    redrawRequest = FullRedraw;
    press(0x4800);
    EXPECT_EQ(platform::video::cellAt(0, 0), (Cell{'R', 0x1F}));
    EXPECT_EQ(redrawRequest, CanvasRedraw);
}

}  // namespace
