#include <set>
#include <utility>
#include "editing/half_block.h"
#include "editing/paint_tools.h"
#include "editing/shapes.h"
#include "editing_fixture.h"

namespace {

using PaintTools = EditingTest;

std::set<std::pair<int, int>> paintedPixels() {
    std::set<std::pair<int, int>> painted;
    for (int y = 0; y < 2 * canvasLines; ++y)
        for (int x = 0; x < canvasWidth; ++x)
            if (pixelAt(x, y) != 0) painted.insert({x, y});
    return painted;
}

// A sized brush covers the square around every pixel of its path, however
// the path turns, and nothing else (clipped at the canvas edges).
TEST_F(PaintTools, SizedBrushCoversTheSquareAroundEveryPointOfItsPath) {
    start(160, 20);
    const PenPoint path[] = {{5, 5}, {30, 12}, {28, 39}, {159, 0}, {150, 2}, {0, 39}};
    for (const int size : {1, 2, 3, 9}) {
        clearCanvas();
        paintSettings.tool = PaintTool::Brush;
        paintSettings.size = size;
        PaintAction stroke(path[0], false);
        for (const PenPoint& p : path) stroke.moveTo(p);
        std::set<std::pair<int, int>> expected;
        const auto square = [&](int x, int y) {
            for (int py = y - (size - 1) / 2; py <= y + size / 2; ++py)
                for (int px = x - (size - 1) / 2; px <= x + size / 2; ++px)
                    if (px >= 0 && px < 160 && py >= 0 && py < 40) expected.insert({px, py});
        };
        square(path[0].x, path[0].y);
        for (std::size_t i = 1; i < std::size(path); ++i)
            plotLine(path[i - 1].x, path[i - 1].y, path[i].x, path[i].y, square);
        EXPECT_EQ(paintedPixels(), expected) << "size " << size;
    }
}

// Mirrored top to bottom about the canvas's middle and left to right about a
// chosen column: the pixel rows mirror half by half.
TEST_F(PaintTools, MirroredPixelsAboutTheMiddleAndAChosenColumn) {
    start(80, 10);
    editorState.currentAttr = 0x0C;
    paintSettings.tool = PaintTool::Brush;
    paintSettings.mirrorX = paintSettings.mirrorY = true;
    paintSettings.axisX = 2 * 9;   // column 10
    const PaintAction dot(PenPoint{4, 1, false}, false);
    const std::set<std::pair<int, int>> expected = {{4, 1}, {14, 1}, {4, 18}, {14, 18}};
    EXPECT_EQ(paintedPixels(), expected);
    EXPECT_EQ(canvasCell(5, 1), (Cell{kLowerHalf, 0x0C}));
    EXPECT_EQ(canvasCell(15, 10), (Cell{kUpperHalf, 0x0C}));
}

// Where the pointer's half is not known, shapes take whole cells: a
// rectangle from the upper half of its first cell to the lower half of its
// last.
TEST_F(PaintTools, ShapesOfWholeCellsWhereTheHalfIsNotKnown) {
    start(80, 10);
    paintSettings.tool = PaintTool::Rectangle;
    paintSettings.filled = true;
    PaintAction shape(PenPoint{2, 4, true}, false);
    shape.moveTo(PenPoint{3, 8, true});
    for (int line = 3; line <= 5; ++line) EXPECT_EQ(text(line, 2, 5), " \xDB\xDB ") << line;
    EXPECT_EQ(text(2, 2, 5), "    ");
    EXPECT_EQ(text(6, 2, 5), "    ");
    shape.cancel();
    EXPECT_EQ(text(4, 1, 6), "      ") << "the page as before the shape";
}

}  // namespace

namespace {

// The mirror's default axes are the picture's middle, not the canvas's: a
// stroke on line 5 of a 25-line picture lands on line 21 too, not on 996.
TEST_F(PaintTools, MirrorsAboutThePicturesMiddle) {
    start(80, 1000);
    paintSettings.tool = PaintTool::CharacterBrush;
    paintSettings.mirrorX = paintSettings.mirrorY = true;
    editorPage.file.picture = {60, 25};
    PaintAction(PenPoint{4, 8}, false);   // column 5, line 5
    EXPECT_EQ(canvasCell(5, 5).ch, paintSettings.brushChar);
    EXPECT_EQ(canvasCell(5, 21).ch, paintSettings.brushChar);
    EXPECT_EQ(canvasCell(56, 5).ch, paintSettings.brushChar);
    EXPECT_EQ(canvasCell(56, 21).ch, paintSettings.brushChar);
    EXPECT_EQ(canvasCell(5, 996), blankCell);
    EXPECT_EQ(canvasCell(76, 5), blankCell);
}

}  // namespace
