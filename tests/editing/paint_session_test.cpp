#include <string>
#include "console/mouse_input.h"
#include "core/paint_state.h"
#include "dialog_fixture.h"
#include "editing/change_history.h"
#include "editing/half_block.h"

namespace {

// The drawing tools through the real main loop on the headless host: mouse
// paths and pen keys from scripts. In the scripts the pointer's cell is the
// window's cell + 100 ("mouse 110 105" is column 10, line 5 of an unscrolled
// window); "half" says which half of its cell the pointer is on.
class PaintSession : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        start(80, 100);
        mouseInit();
        computeLayout();
        ASSERT_TRUE(mousePresent);
        editorState.currentAttr = 0x1E;   // yellow on blue
    }

    static void run(const std::string& script) { runScript(script); }

    // Canvas cells that are not blank.
    static int paintedCells() {
        int count = 0;
        for (int l = 1; l <= canvasLines; ++l)
            for (int c = 1; c <= canvasWidth; ++c) count += canvasCell(c, l) != blankCell;
        return count;
    }
    static int pixel(int column, int line, int half) { return pixelAt(column - 1, 2 * (line - 1) + half); }
};

// A drag paints every pixel on its way however far the pointer jumps between
// two reports, and the whole stroke is one step of the history.
TEST_F(PaintSession, BrushStrokeWithoutGapsIsOneStep) {
    run(R"(
        key alt-n
        text b
        mouse 110 105
        half 0
        button 1            # upper half of column 10, line 5
        mouse 130 105       # twenty cells in one report
        half 1              # down to the lower half of the same cell
        mouse 130 107       # two lines down, lower half
        button 0
    )");
    EXPECT_EQ(paintSettings.tool, PaintTool::Brush);
    for (int c = 10; c <= 29; ++c) {
        EXPECT_EQ(canvasCell(c, 5), (Cell{kUpperHalf, 0x0E})) << c;
    }
    EXPECT_EQ(canvasCell(30, 5), (Cell{kFullBlock, 0x0E}));
    EXPECT_EQ(canvasCell(30, 6), (Cell{kFullBlock, 0x0E}));
    EXPECT_EQ(canvasCell(30, 7), (Cell{kFullBlock, 0x0E}));
    EXPECT_EQ(paintedCells(), 23);
    EXPECT_EQ(undoSteps(currentPage), 1);
    run("key ctrl-z");
    EXPECT_EQ(paintedCells(), 0);
}

// The right button paints the background colour; each half keeps the other's
// colour, and without iCE colours the bright one ends up as the foreground.
TEST_F(PaintSession, SecondColourBesideTheFirstInOneCell) {
    run(R"(
        key alt-n
        text b
        mouse 110 105
        half 1
        button 1
        button 0
        half 0
        button 2
        button 0
        mouse 111 105
        half -1             # a display that reports whole cells: both halves
        button 2
        button 0
    )");
    EXPECT_EQ(pixel(10, 5, 0), 1);
    EXPECT_EQ(pixel(10, 5, 1), 14);
    EXPECT_EQ(canvasCell(10, 5), (Cell{kLowerHalf, 0x1E}));
    EXPECT_EQ(canvasCell(11, 5), (Cell{kFullBlock, 0x01}));
    EXPECT_EQ(undoSteps(currentPage), 3);
}

// What a shape shows while it is dragged is what lands: the previews on the
// way leave nothing behind, and Esc while dragging leaves the page as it was
// (keys pressed after it, the button still held, do nothing and hold up
// nothing: the release behind them ends the drag).
TEST_F(PaintSession, ShapePreviewIsWhatLands) {
    run(R"(
        key alt-n
        text l
        mouse 110 105
        half 0
        button 1
        mouse 140 120       # previews far away ...
        mouse 115 108
        mouse 112 106       # ... and the end
        button 0
    )");
    EXPECT_EQ(canvasCell(10, 5), (Cell{kUpperHalf, 0x0E}));
    EXPECT_EQ(canvasCell(11, 5), (Cell{kLowerHalf, 0x0E}));
    EXPECT_EQ(canvasCell(12, 6), (Cell{kUpperHalf, 0x0E}));
    EXPECT_EQ(paintedCells(), 3);
    EXPECT_EQ(undoSteps(currentPage), 1);
    run(R"(
        key alt-n
        text o
        text e
        mouse 120 110
        button 1
        mouse 130 115
        key esc
        text x
        button 0
    )");
    EXPECT_EQ(paintedCells(), 3);
    EXPECT_EQ(undoSteps(currentPage), 1);
}

// Mirrored left to right about the canvas's middle: the character brush's
// slash lands as a backslash on the other side.
TEST_F(PaintSession, SymmetryMirrorsCharactersThroughTheBlockTables) {
    run(R"(
        key alt-n
        text m
        text c
        text /
        mouse 110 105
        button 1
        mouse 111 106
        button 0
    )");
    EXPECT_EQ(paintSettings.brushChar, '/');
    EXPECT_EQ(canvasCell(10, 5), (Cell{'/', 0x1E}));
    EXPECT_EQ(canvasCell(71, 5), (Cell{'\\', 0x1E}));
    EXPECT_EQ(canvasCell(70, 6), (Cell{'\\', 0x1E}));
    EXPECT_EQ(paintedCells(), 4);
}

// Each pass of the shading brush steps a cell once, however often the stroke
// crosses it; the right button steps back.
TEST_F(PaintSession, ShadingStepsOncePerPass) {
    run(R"(
        key alt-n
        text s
        mouse 110 105
        button 1
        mouse 113 105
        mouse 110 105
        button 0
        button 1
        button 0
        mouse 111 105
        button 2
        button 0
    )");
    EXPECT_EQ(canvasCell(10, 5), (Cell{177, 0x1E}));
    EXPECT_EQ(canvasCell(11, 5), (Cell{32, 0x1E}));
    EXPECT_EQ(canvasCell(12, 5), (Cell{176, 0x1E}));
    EXPECT_EQ(canvasCell(13, 5), (Cell{176, 0x1E}));
}

// Every tool from the keyboard: Ctrl+D puts the pen down and lifts it, the
// cursor keys move it (up and down by half a cell on pixels), and the
// stroke is one step.
TEST_F(PaintSession, KeyboardPen) {
    place(10, 5);
    mouseMoveTo(110, 105);   // the pointer stays on the cursor
    run(R"(
        key alt-n
        text b
        key ctrl-d
        key right
        key right
        key down            # the lower half of the same cell
        key ctrl-d
        key right           # the pen is up
    )");
    EXPECT_EQ(canvasCell(10, 5), (Cell{kUpperHalf, 0x0E}));
    EXPECT_EQ(canvasCell(11, 5), (Cell{kUpperHalf, 0x0E}));
    EXPECT_EQ(canvasCell(12, 5), (Cell{kFullBlock, 0x0E}));
    EXPECT_EQ(paintedCells(), 3);
    EXPECT_EQ(line(), 5);
    EXPECT_EQ(column(), 13);
    EXPECT_EQ(undoSteps(currentPage), 1);
    // A rectangle: the first corner, the cursor to the other, the pen key lands it.
    run(R"(
        key alt-n
        text u
        text u
        text r
        key ctrl-d
        key down
        key down
        key right
        key ctrl-d
        key left
    )");
    EXPECT_EQ(text(5, 13, 14), "\xDB\xDB");
    EXPECT_EQ(text(6, 13, 14), "\xDB\xDB");
    EXPECT_EQ(text(7, 13, 14), "\xDB\xDB");
    EXPECT_EQ(undoSteps(currentPage), 2);
    // Any other key lifts the pen: the shape stays as shown and the cursor
    // keys move only the cursor again.
    run(R"(
        key ctrl-d
        key right
        key right
        text a
        key right
        key right
    )");
    EXPECT_EQ(text(7, 13, 19), "\xDB\xDB" "a    ");
    EXPECT_EQ(column(), 18);
}

// A click with the fill tool fills the whole blank canvas; the middle
// button takes the colour under the pointer back as the foreground.
TEST_F(PaintSession, FillAndPicker) {
    run(R"(
        key alt-n
        text f
        mouse 110 105
        button 1
        button 0
        key ctrl-right      # foreground 14 -> 15
        button 4
        button 0
    )");
    EXPECT_EQ(canvasCell(1, 1), (Cell{kFullBlock, 0x0E}));
    EXPECT_EQ(canvasCell(80, 25), (Cell{kFullBlock, 0x0E})) << "the picture's last cell";
    EXPECT_EQ(canvasCell(80, 26), blankCell) << "the fill stops at the picture's edge";
    EXPECT_EQ(editorState.currentAttr, 0x1E);
    EXPECT_EQ(undoSteps(currentPage), 1);
}

// The pixel fill keeps the letters in its region unless the menu's X says
// to fill over them; the character fill fills equal cells as it always did.
TEST_F(PaintSession, TheFillKeepsLettersUnlessToldOtherwise) {
    place(3, 3);
    mouseMoveTo(103, 103);   // the pointer stays on the cursor
    run(R"(
        text HELLO
        key alt-n
        text f
        mouse 101 101
        button 1
        button 0
    )");
    EXPECT_TRUE(paintSettings.fillKeepsText);
    EXPECT_EQ(canvasCell(3, 3), (Cell{'H', 0x1E}));
    EXPECT_EQ(canvasCell(1, 1), (Cell{kFullBlock, 0x0E}));
    EXPECT_EQ(canvasCell(8, 3), (Cell{kFullBlock, 0x0E}));
    run(R"(
        key alt-n
        text x
        key esc
        key ctrl-left       # foreground 14 -> 13
        mouse 103 103       # on the H
        button 1
        button 0
    )");
    EXPECT_FALSE(paintSettings.fillKeepsText);
    EXPECT_EQ(text(3, 3, 7), "\xDB\xDB\xDB\xDB\xDB") << "the letters' blue background is the region";
    EXPECT_EQ(canvasCell(3, 3), (Cell{kFullBlock, 0x0D}));
    EXPECT_EQ(canvasCell(8, 3), (Cell{kFullBlock, 0x0E}));
}

// U steps the pixels through upper and lower halves, left and right halves
// and characters. On left and right halves the window's pointer gives the
// half across, and the pen keys step across by half a cell.
TEST_F(PaintSession, LeftAndRightHalves) {
    run(R"(
        key alt-n
        text u
        text b
        mouse 110 105
        side 0
        button 1            # the left half of column 10
        mouse 112 105       # to the left half of column 12
        button 0
        mouse 115 105
        side 1
        button 1            # the right half of column 15
        button 0
    )");
    EXPECT_TRUE(paintSettings.sideHalves);
    EXPECT_FALSE(paintSettings.characters);
    EXPECT_EQ(canvasCell(10, 5), (Cell{kFullBlock, 0x0E}));
    EXPECT_EQ(canvasCell(11, 5), (Cell{kFullBlock, 0x0E}));
    EXPECT_EQ(canvasCell(12, 5), (Cell{kLeftHalf, 0x0E}));
    EXPECT_EQ(canvasCell(15, 5), (Cell{kRightHalf, 0x0E}));
    EXPECT_EQ(paintedCells(), 4);
    place(20, 8);
    mouseMoveTo(120, 108);
    run(R"(
        key ctrl-d          # the right half of column 20 (the pen takes the pointer's last half)
        key right           # the left half of column 21
        key right           # its right half
        key right           # the left half of column 22
        key left            # back
        key ctrl-d
    )");
    EXPECT_EQ(canvasCell(20, 8), (Cell{kRightHalf, 0x0E}));
    EXPECT_EQ(canvasCell(21, 8), (Cell{kFullBlock, 0x0E}));
    EXPECT_EQ(canvasCell(22, 8), (Cell{kLeftHalf, 0x0E}));
    EXPECT_EQ(column(), 21);
    run("key alt-n\ntext u\nkey esc");
    EXPECT_TRUE(paintSettings.characters);
    EXPECT_FALSE(paintSettings.sideHalves);
    run("key alt-n\ntext u\nkey esc");
    EXPECT_FALSE(paintSettings.characters || paintSettings.sideHalves);
}

// The tint and the swap from the menu, stroked with the mouse: the tint
// gives the letters it passes the red foreground; the swap's right button
// turns the first colour (red) into the second (cyan) wherever it stands
// under the stroke, and leaves the others.
TEST_F(PaintSession, ColourBrushes) {
    place(3, 3);
    mouseMoveTo(103, 103);
    run("text HELLO");
    editorState.currentAttr = 0x1C;
    run(R"(
        key alt-n
        text t
        mouse 103 103
        button 1
        mouse 105 103
        button 0
    )");
    EXPECT_EQ(paintSettings.tool, PaintTool::Colourize);
    EXPECT_EQ(canvasCell(5, 3), (Cell{'L', 0x1C}));
    EXPECT_EQ(canvasCell(6, 3), (Cell{'L', 0x1E}));
    editorState.currentAttr = 0x3C;
    run(R"(
        key alt-n
        text w
        mouse 104 103
        button 2
        mouse 107 103
        button 0
    )");
    EXPECT_EQ(paintSettings.tool, PaintTool::Recolour);
    EXPECT_EQ(canvasCell(3, 3), (Cell{'H', 0x1C})) << "not passed";
    EXPECT_EQ(canvasCell(4, 3), (Cell{'E', 0x13}));
    EXPECT_EQ(canvasCell(5, 3), (Cell{'L', 0x13}));
    EXPECT_EQ(canvasCell(6, 3), (Cell{'L', 0x1E})) << "no red in it";
    EXPECT_EQ(canvasCell(7, 3), (Cell{'O', 0x1E}));
}

// The keyboard tools stay the default: a left drag still marks a block.
TEST_F(PaintSession, KeyboardToolsByDefault) {
    EXPECT_EQ(paintSettings.tool, PaintTool::Keyboard);
    run(R"(
        mouse 110 105
        button 1
        mouse 112 106
    )");
    EXPECT_EQ(blockState, MarkingWithMouse);
    EXPECT_EQ(paintedCells(), 0);
}

// The tool menu's options change in place while it waits; the character
// brush asks for its character: a function key's, a typed one, or Esc for the
// one it has.
TEST_F(PaintSession, TheToolMenuSetsItsOptionsAndTheBrushCharacter) {
    activeFkeys = "abcdefghij";
    struct Case {
        const char* script;
        PaintTool tool;
        std::uint8_t brushChar;
        int size;
    };
    const Case cases[] = {
        {"key alt-n\ntext 5\ntext c\nkey f3", PaintTool::CharacterBrush, 'c', 5},
        {"key alt-n\ntext C\nkey down\ntext #", PaintTool::CharacterBrush, '#', 1},
        {"key alt-n\ntext c\nkey esc", PaintTool::CharacterBrush, 219, 1},
        {"key alt-n\ntext 3\nkey esc", PaintTool::Keyboard, 219, 3},
    };
    for (const Case& c : cases) {
        paintSettings = PaintSettings{};
        run(c.script);
        EXPECT_EQ(paintSettings.tool, c.tool) << c.script;
        EXPECT_EQ(paintSettings.brushChar, c.brushChar) << c.script;
        EXPECT_EQ(paintSettings.size, c.size) << c.script;
    }
}

}  // namespace
