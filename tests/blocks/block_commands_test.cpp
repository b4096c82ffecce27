#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "blocks/block_selection.h"
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "console/menu.h"
#include "console/mouse_input.h"
#include "core/block_state.h"
#include "editing/dialog_fixture.h"
#include "platform/hosts/headless_host.h"
#include "platform/video.h"
#include "temporary_directory.h"

namespace {

// Block and global commands through the real main loop on the headless host:
// an 80 x 30 canvas on the 25-row screen, three pages in extended memory.
class BlockCommandTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        makeCanvas(80, 30);
        makePages(3);   // the tab stops are the defaults: 9, 17, 25 ...
    }

    // Runs the main loop on a script until it is used up.
    static void run(const std::string& script) { runScript(script); }
    static void withMouse() {
        mouseInit();
        computeLayout();
        ASSERT_TRUE(mousePresent);
    }

    // Lines of text from line 1, column 1.
    static void draw(std::initializer_list<std::string> lines) {
        int l = 1;
        for (const std::string& t : lines) put(1, l++, t);
    }
    // The text screen's cell at column x, row y (from 1).
    static Cell screenCell(int x, int y) { return platform::video::cellAt(x - 1, y - 1); }
    // Pointer to a driver cell and the buttons in one host report.
    static void pointerWithButtons(int column, int row, std::uint16_t buttons) {
        platform::mouse::hostMoveTo(column * platform::mouse::unitsPerColumn(), row * platform::mouse::unitsPerRow());
        platform::mouse::hostButtons(buttons);
    }
    static std::string chars(std::initializer_list<int> codes) {
        std::string s;
        for (int c : codes) s += static_cast<char>(c);
        return s;
    }
};

// While a block is marked, a terminal one row short of the screen may leave
// out the menu's title row (and only that row), so the choices and every row
// of the marked picture stay in view; the command gives the row back.
TEST_F(BlockCommandTest, MarkingOffersTheTitleRowToAShortDisplay) {
    blockState = MarkingWithKeys;  // as Alt+B sets it
    beginBlockMarking();
    EXPECT_EQ(platform::video::spareRow(), firstPromptRow() - 1);
    redrawCanvas();  // as every cursor move while marking does
    EXPECT_EQ(platform::video::spareRow(), firstPromptRow() - 1);
    runBlockCommand(static_cast<char>(keys::Escape));
    EXPECT_EQ(platform::video::spareRow(), -1);
}

TEST_F(BlockCommandTest, TheRectangleIsTheSameFromAnyTwoCorners) {
    struct Case {
        int anchorColumn, anchorLine, cursorColumn, cursorLine;
    };
    const Case cases[] = {{3, 4, 6, 7}, {6, 7, 3, 4}, {6, 4, 3, 7}, {3, 7, 6, 4}, {5, 5, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchorColumn << "," << c.anchorLine << " to " << c.cursorColumn << ","
                                        << c.cursorLine);
        for (int l = 1; l <= 10; ++l) put(1, l, "xxxxxxxxxx");
        place(c.anchorColumn, c.anchorLine);
        run("key alt-b");
        EXPECT_EQ(blockState, MarkingWithKeys);
        place(c.cursorColumn, c.cursorLine);
        run("text e");
        const int left = std::min(c.anchorColumn, c.cursorColumn), right = std::max(c.anchorColumn, c.cursorColumn);
        const int top = std::min(c.anchorLine, c.cursorLine), bottom = std::max(c.anchorLine, c.cursorLine);
        for (int l = 1; l <= 10; ++l)
            for (int col = 1; col <= 10; ++col) {
                const bool inside = col >= left && col <= right && l >= top && l <= bottom;
                EXPECT_EQ(canvasCell(col, l).ch, inside ? ' ' : 'x') << col << "," << l;
            }
        EXPECT_EQ(blockState, Editing);
        EXPECT_EQ(layout.visibleRows, 24);
        EXPECT_EQ(column(), c.cursorColumn) << "the cursor stays where marking ended";
        EXPECT_EQ(line(), c.cursorLine);
    }
}

TEST_F(BlockCommandTest, MarkingKeepsTheCursorAboveThePromptLinesAndShowsTheRectangle) {
    place(5, 24);
    run("key alt-b\nkey right\nkey right\nkey up");
    EXPECT_EQ(layout.visibleRows, 22);
    EXPECT_EQ(viewport.scrollY, 2) << "the view scrolled by the prompt shift";
    EXPECT_EQ(line(), 23);
    EXPECT_EQ(screenText(1, 23, 20), "Select Block Option:");
    EXPECT_EQ(screenText(1, 24, 8), "[S]Save ");
    // Canvas lines 23 and 24 are window rows 21 and 22: columns 5 to 7 highlighted.
    for (int row = 20; row <= 22; ++row)
        for (int x = 4; x <= 8; ++x) {
            const bool marked = row >= 21 && x >= 5 && x <= 7;
            EXPECT_EQ(screenCell(x, row).attr, marked ? 112 : 7) << x << "," << row;
        }
    run("key esc");
    EXPECT_EQ(layout.visibleRows, 24);
    EXPECT_EQ(viewport.scrollY, 0) << "the shift is undone when the command starts";
    EXPECT_EQ(column(), 7);
    EXPECT_EQ(line(), 23);
}

TEST_F(BlockCommandTest, TheUndoCopyLivesUntilTheNextEditingKeyOrTypedCharacter) {
    struct Case {
        const char* name;
        const char* between;   // script after erasing the block and before Alt+R
        bool restored;
    };
    const Case cases[] = {
        {"right after the command", "", true},
        {"cursor movement keeps it", "key right\nkey down\nkey pgdn\nkey pgup", true},
        {"typing clears it", "text q", false},
        {"an editing key clears it", "key ctrl-right", false},
        {"Esc at the block menu clears it", "key alt-b\nkey esc", false},
        {"a block save clears it", "key alt-b\ntext s\nkey esc", false},
        {"a global command left with Esc clears it", "key alt-g\nkey esc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw({"abcd", "efgh", "ijkl"});
        place(2, 1);
        run("key alt-b\nkey right\nkey down\ntext E");
        ASSERT_EQ(text(1, 1, 4), "a  d");
        place(10, 10);
        run(std::string(c.between) + "\nkey alt-r");
        EXPECT_EQ(text(1, 1, 4), c.restored ? "abcd" : "a  d");
        EXPECT_EQ(text(2, 1, 4), c.restored ? "efgh" : "e  h");
    }
}

TEST_F(BlockCommandTest, SaveWritesTheMarkedBlockThroughTheSaveDialog) {
    TemporaryDirectory directory;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory.path);
    settings.addEofChar = 0;
    draw({"outside", "  ABCDEF", "  GHIJKL"});
    place(3, 2);
    // ANSI, no screen preparation, the name, Enter; any key after the result line.
    run("key alt-b\nkey right\nkey right\nkey right\nkey down\ntext s\nkey enter\nkey enter\ntext blk.ans\n"
        "key enter\nkey space");
    std::ifstream in(directory.path / "blk.ans", std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::current_path(previous);
    EXPECT_EQ(written, "\x1b[0mABCD\r\nGHIJ\r\n\x1b[0m");
    EXPECT_EQ(blockState, Editing);
    EXPECT_EQ(column(), 6) << "the cursor is back where marking ended";
    EXPECT_EQ(line(), 3);
}

TEST_F(BlockCommandTest, UndoRestoresOnceAndKeepsTheView) {
    draw({"abcd"});
    run("key alt-b\nkey right\ntext e");
    place(30, 12);
    run("key alt-r");
    EXPECT_EQ(text(1, 1, 4), "abcd");
    EXPECT_EQ(column(), 30);
    EXPECT_EQ(line(), 12);
    canvasCell(1, 1).ch = 'Z';
    run("key alt-r");
    EXPECT_EQ(text(1, 1, 4), "Zbcd") << "the second Alt+R does nothing";
}

TEST_F(BlockCommandTest, GlobalFillCoversTheWholeCanvasAndUndoBringsItBack) {
    draw({"one", "two"});
    canvasCell(80, 30) = Cell{'z', 0x42};
    const std::vector<Cell> before = page();
    editorState.currentAttr = 0x1E;
    place(40, 10);
    run("key alt-g\ntext f\ntext a");
    for (const Cell& cell : page()) ASSERT_EQ(cell.attr, 0x1E);
    EXPECT_EQ(column(), 40) << "the cursor is back where it was";
    EXPECT_EQ(line(), 10);
    EXPECT_EQ(layout.visibleRows, 24);
    run("key alt-r");
    EXPECT_EQ(page(), before);
}

TEST_F(BlockCommandTest, MenusTakeTheCharacterAndTheCurrentAttribute) {
    struct Case {
        const char* name;
        const char* start;   // line 1, columns 1-4, all in attribute 0x17; the block
        const char* keys;    // the command keys
        const char* text;
        std::uint8_t attr1, attr2;   // of columns 1 and 2 afterwards
    };
    const Case cases[] = {
        {"fill character keeps the attributes", "abab", "text fc#", "####", 0x17, 0x17},
        {"fill both asks for the character and sets the attribute", "abab", "text fb#", "####", 0x4E, 0x4E},
        {"a function key supplies the character", "abab", "text fc\nkey f6", "\xB3\xB3\xB3\xB3", 0x17, 0x17},
        {"keys that cannot be entered are ignored", "abab", "text fc\nkey ctrl-g\ntext +", "++++", 0x17, 0x17},
        {"Esc at the character prompt changes nothing", "abab", "text fc\nkey esc", "abab", 0x17, 0x17},
        {"replace character", "bBbB", "text rca", "aBaB", 0x17, 0x17},
        {"replace character with attribute", "abab", "text rr-", "-b-b", 0x4E, 0x17},
        {"replace attribute to character", "abab", "text rt.", "....", 0x17, 0x17},
        {"replace character to attribute", "abab", "text rh", "abab", 0x4E, 0x17},
        {"replace colour foreground", "abab", "text rkf", "abab", 0x1E, 0x1E},
        {"text upper case", "abab", "text tu", "ABAB", 0x17, 0x17},
        {"text right of a full line", "abab", "text tr", "abab", 0x17, 0x17},
    };
    editorState.currentAttr = 0x4E;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw({c.start});
        for (int col = 1; col <= 4; ++col) canvasCell(col, 1).attr = 0x17;
        place(1, 1);
        run(std::string("key alt-b\nkey right\nkey right\nkey right\n") + c.keys);
        EXPECT_EQ(text(1, 1, 4), c.text);
        EXPECT_EQ(canvasCell(1, 1).attr, c.attr1);
        EXPECT_EQ(canvasCell(2, 1).attr, c.attr2);
        EXPECT_EQ(blockState, Editing);
    }
}

TEST_F(BlockCommandTest, MirrorAndFlipOfABox) {
    draw({chars({218, 196, 191}), chars({192, 196, 217})});
    canvasCell(2, 2).ch = 220;
    // Copy, mirror left to right, put down at column 11; copy, flip, put down at 21.
    run("key alt-b\nkey right\nkey right\nkey down\ntext c\ntext z\nkey tab\nkey enter");
    place(1, 1);
    run("key alt-b\nkey right\nkey right\nkey down\ntext c\ntext x\nkey tab\nkey tab\nkey enter");
    place(1, 1);
    run("key alt-b\nkey right\nkey right\nkey down\ntext c\ntext t\nkey tab\nkey tab\nkey tab\nkey enter");
    EXPECT_EQ(text(1, 9, 11), chars({218, 196, 191}));
    EXPECT_EQ(text(2, 9, 11), chars({192, 220, 217}));
    EXPECT_EQ(text(1, 17, 19), chars({191, 196, 218}));
    EXPECT_EQ(text(2, 17, 19), chars({217, 220, 192}));
    EXPECT_EQ(text(1, 25, 27), chars({218, 223, 191}));
    EXPECT_EQ(text(2, 25, 27), chars({192, 196, 217}));
    EXPECT_EQ(text(1, 1, 3), chars({218, 196, 191})) << "a copy leaves its source";
}

TEST_F(BlockCommandTest, MoveThenEscAfterFlipsLeavesThePageAsItWas) {
    draw({"(/<[ab", "\xDA\xC4\xBF\xDC!?", "123456"});
    // A block placed before: a mirrored copy of the top left put down lower.
    place(1, 1);
    run("key alt-b\nkey right\nkey right\nkey down\ntext c\ntext z\ntext t\nkey down\nkey down\nkey down\n"
        "key enter");
    const std::vector<Cell> before = page();
    place(2, 1);
    run("key alt-b\nkey right\nkey right\nkey down\nkey down\ntext m\ntext z\ntext x\ntext t\ntext y\ntext x\n"
        "text t\ntext b\nkey right\nkey down\nkey esc");
    EXPECT_EQ(page(), before);
    EXPECT_EQ(blockState, Editing);
    EXPECT_EQ(layout.visibleRows, 24);
    EXPECT_EQ(layout.bottomRow, 24);
}

TEST_F(BlockCommandTest, CopyStampsUntilEscAndMoveStampsOnce) {
    draw({"ab"});
    run("key alt-b\nkey right\ntext c\nkey tab\ntext s\nkey tab\ntext s\nkey tab\nkey esc");
    EXPECT_EQ(text(1, 1, 26), "ab      ab      ab        ") << "two stamps, nothing placed at Esc";
    place(1, 1);
    run("key alt-b\nkey right\ntext m\nkey down\ntext s");
    EXPECT_EQ(text(1, 1, 2), "  ");
    EXPECT_EQ(text(2, 1, 2), "ab") << "S ends a move";
    EXPECT_EQ(blockState, Editing);
}

TEST_F(BlockCommandTest, BlocksAreCutOffAtTheRightAndBottomEdges) {
    draw({"abc", "def", "ghi"});
    run("key alt-b\nkey right\nkey right\nkey down\nkey down\ntext c\nkey ctrl-end\nkey pgdn\nkey pgdn\nkey left\n"
        "key up\nkey enter");
    EXPECT_EQ(text(29, 79, 80), "ab");
    EXPECT_EQ(text(30, 79, 80), "de");
    EXPECT_EQ(text(1, 1, 3), "abc") << "nothing wraps round";
    EXPECT_EQ(text(2, 1, 3), "def");
    EXPECT_EQ(text(3, 1, 3), "ghi");
}

TEST_F(BlockCommandTest, BelowModeWritesOnSpacesOfAnyColourAndThePreviewShowsExactlyThat) {
    draw({"ab"});
    canvasCell(9, 1) = Cell{' ', 0x10};   // a space on blue
    canvasCell(10, 1) = Cell{'Q', 0x07};
    run("key alt-b\nkey right\ntext c\nkey tab\ntext b");
    EXPECT_EQ(blockState, BlockFloating);
    // The loop stopped at its next wait: the view shows the block below.
    EXPECT_EQ(screenCell(9, 1), (Cell{'a', 7}));
    EXPECT_EQ(screenCell(10, 1), (Cell{'Q', 7}));
    EXPECT_EQ(screenText(7, 24, 5), "Below");
}

TEST_F(BlockCommandTest, BelowModePlacementMatchesThePreview) {
    draw({"ab"});
    canvasCell(9, 1) = Cell{' ', 0x10};
    canvasCell(10, 1) = Cell{'Q', 0x07};
    run("key alt-b\nkey right\ntext c\nkey tab\ntext b\nkey enter");
    EXPECT_EQ(canvasCell(9, 1), (Cell{'a', 7}));
    EXPECT_EQ(canvasCell(10, 1), (Cell{'Q', 7}));
}

TEST_F(BlockCommandTest, ABlockCarriedToAnotherPageLandsThereAndUndoTakesItBack) {
    draw({"1xy"});
    run("key alt-b\nkey right\nkey right\ntext m\ntext 2\nkey down\nkey enter");
    EXPECT_EQ(currentPage, 2);
    EXPECT_EQ(text(1, 1, 3), "2  ");
    EXPECT_EQ(text(2, 1, 3), "1xy");
    run("key alt-r");
    EXPECT_EQ(text(2, 1, 3), "   ") << "page 2 as it was before the block landed";
    run("key alt-1");
    EXPECT_EQ(text(1, 1, 3), "   ") << "the moved block's source stays erased";
}

TEST_F(BlockCommandTest, EscAfterAPageSwitchTakesAMovedBlockHome) {
    draw({"1xy"});
    run("key alt-b\nkey right\nkey right\ntext m\ntext x\ntext 3\nkey esc");
    EXPECT_EQ(currentPage, 1);
    EXPECT_EQ(text(1, 1, 3), "1xy");
    run("key alt-r");
    EXPECT_EQ(text(1, 1, 3), "1xy") << "no undo back to the hole the move left";
    run("key alt-3");
    EXPECT_EQ(text(1, 1, 3), "3  ") << "page 3 untouched";
}

// Keys typed while the left button is still held after a block command wait
// for its release (those past the 16 the keyboard buffer holds are lost, as
// on a PC), and the script runs to its end.
TEST_F(BlockCommandTest, KeysTypedWhileTheButtonIsHeldAfterABlockCommand) {
    withMouse();
    draw({"1xy"});
    run("key alt-b\nkey right\nkey right\nbutton 1\ntext e\ntext " + std::string(20, 'z') + "\nbutton 0\n");
    EXPECT_EQ(blockState, Editing);
    const std::string line = text(1, 1, 80);
    EXPECT_EQ(line.find_first_not_of(" z"), std::string::npos) << "the block erased: " << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), 'z'), 16) << line;
}

// A press or release that comes in one report with the pointer on the prompt
// rows: what the window showed is what is placed or marked.
TEST_F(BlockCommandTest, AClickOnThePromptRowsPlacesTheBlockWhereItsPreviewWas) {
    withMouse();
    draw({"ab"});
    std::string downs;
    for (int i = 0; i < 22; ++i) downs += "key down\n";
    run("key alt-b\nkey right\ntext c\n" + downs);
    ASSERT_EQ(layout.visibleRows, 23);
    ASSERT_EQ(screenCell(1, 23).ch, 'a') << "the preview on the window's last row";
    pointerWithButtons(101, 124, 1);   // on the move prompt, pressed in the same report
    run("button 0");
    EXPECT_EQ(blockState, Editing);
    EXPECT_EQ(text(23, 1, 2), "ab");
    EXPECT_EQ(text(24, 1, 2), "  ");
}

TEST_F(BlockCommandTest, AMouseBlockReleasedOnThePromptRowsIsTheHighlightedOne) {
    for (int l = 1; l <= 30; ++l) put(1, l, "xxxx");
    for (int row : {23, 24, 25}) {
        SCOPED_TRACE(row);
        withMouse();
        place(1, 1);
        run("mouse 101 101\nbutton 1\nmouse 103 122");
        ASSERT_EQ(blockState, MarkingWithMouse);
        ASSERT_EQ(screenCell(3, 22).attr, 112) << "the highlight ends on the window's last row";
        pointerWithButtons(103, 100 + row, 0);
        run("text e");
        EXPECT_EQ(text(22, 1, 4), "   x");
        EXPECT_EQ(text(23, 1, 4), "xxxx") << "no line beyond the highlight";
        for (int l = 1; l <= 22; ++l) put(1, l, "xxxx");
    }
}

// The whole story in one session: mark with the keys, copy, flip, stamp twice,
// then drag a block with the mouse, carry it to page 2, click to place it,
// and undo there.
TEST_F(BlockCommandTest, ScriptedSession) {
    withMouse();
    draw({"1<ab", " xy"});
    run(R"(
        key right            # the cursor on column 2
        key alt-b
        key right
        key down             # columns 2-3, lines 1-2
        text c
        text x
        key tab              # column 9
        text s
        key tab              # column 17
        text s
        key esc              # the copy is dropped; "x" flipped it, "2" takes the move to page 2
        mouse 102 101        # press at column 2, line 1 ...
        button 1
        mouse 103 102        # ... drag to column 3, line 2 ...
        button 0             # ... release: the block menu
        text m
        text 2
        mouse 141 105        # to column 41, line 5 ...
        button 1             # ... and a click puts it down
        button 0
    )");
    EXPECT_EQ(currentPage, 2);
    EXPECT_EQ(blockState, Editing);
    EXPECT_EQ(text(5, 41, 42), "<a");
    EXPECT_EQ(text(6, 41, 42), "xy");
    EXPECT_EQ(text(1, 1, 2), "2 ");
    run("key alt-r");
    EXPECT_EQ(text(5, 41, 42), "  ");
    run("key alt-1");
    EXPECT_EQ(text(1, 1, 20), "1  b    a<      a<  ");
    EXPECT_EQ(text(2, 1, 20), "        yx      yx  ");
}

// A block floated down to the canvas's last lines and dropped (or taken home)
// gives the view its prompt row back: the next key and the next edit stay on
// the canvas, on the program's own canvas sizes, with and without pages.
class BlockAtTheCanvasEndTest : public DialogTest {};

TEST_F(BlockAtTheCanvasEndTest, DroppingACopyAtTheBottomKeepsTheCursorOnTheCanvas) {
    struct Case {
        int width, lines;
        bool pages;
    };
    const Case cases[] = {{80, 1000, true}, {80, 1000, false}, {160, 500, true}};
    std::string pageDowns;
    for (int i = 0; i < 45; ++i) pageDowns += "key pgdn\n";
    for (const Case& c : cases)
        for (const std::string& toBottom : {std::string("key ctrl-pgdn\n"), pageDowns}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.lines << (c.pages ? " with pages, " : ", ")
                                            << (toBottom.size() > 20 ? "PgDn" : "Ctrl+PgDn"));
            makeCanvas(c.width, c.lines);
            if (c.pages) makePages(3);
            runScript("key alt-b\ntext c\n" + toBottom + "key esc\nkey down\ntext r\nkey del\nkey f1");
            EXPECT_EQ(blockState, Editing);
            EXPECT_EQ(layout.visibleRows, 24);
            expectViewportInRange();
            EXPECT_EQ(line(), c.lines) << "Down stops at the last line";
            EXPECT_EQ(canvasCell(column() - 2, c.lines).ch, 'r');
            if (c.pages) freePages(kMaxPages);
            xmsPagesActive = false;
            freeCanvas();
        }
}

}  // namespace
