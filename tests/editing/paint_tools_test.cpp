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

namespace {

// Shading steps one level up or back in the current colour; an empty cell
// stepped back stays as it is, its colour included.
TEST(ShadeStep, UpAndBackThroughTheShades) {
    struct Case { Cell cell; bool second; Cell expected; };
    const Case cases[] = {
        {{32, 0x07}, false, {176, 0x1E}},
        {{178, 0x07}, false, {219, 0x1E}},
        {{219, 0x07}, false, {219, 0x1E}},
        {{'A', 0x07}, false, {176, 0x1E}},
        {{176, 0x07}, true, {32, 0x1E}},
        {{219, 0x07}, true, {178, 0x1E}},
        {{'A', 0x07}, true, {32, 0x1E}},
        {{32, 0x07}, true, {32, 0x07}},
        {{32, 0x40}, true, {32, 0x40}},
        {{0, 0x07}, true, {0, 0x07}},
        {{255, 0x07}, true, {255, 0x07}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shadeStep(c.cell, c.second, 0x1E), c.expected) << int{c.cell.ch} << " " << c.second;
}

}  // namespace

namespace {

// The colour brushes on every attribute, against a model of a cell's
// colours as foreground, background and blink: the tint gives the
// foreground (or, second, the background) the current one; the swap turns
// the second colour into the first wherever it stands (second: the first
// into the second), except that without iCE colours a background never
// turns bright. The characters stay.
struct Colours { int fore, back, blink; };

Colours split(std::uint8_t attr, bool ice) {
    return ice ? Colours{attr & 15, attr >> 4, 0} : Colours{attr & 15, (attr >> 4) & 7, attr >> 7};
}

Colours tinted(Colours c, bool second, Colours current) {
    (second ? c.back : c.fore) = second ? current.back : current.fore;
    return c;
}

Colours swapped(Colours c, bool second, Colours current, bool ice) {
    const int from = second ? current.fore : current.back, to = second ? current.back : current.fore;
    if (c.fore == from) c.fore = to;
    if (c.back == from && (ice || to < 8)) c.back = to;
    return c;
}

TEST_F(PaintTools, ColourBrushesAgainstAModel) {
    start(80, 4);
    for (const bool ice : {false, true})
        for (const std::uint8_t current : {std::uint8_t{0x1E}, std::uint8_t{0x52}, std::uint8_t{0xC3}})
            for (const PaintTool tool : {PaintTool::Colourize, PaintTool::Recolour})
                for (const bool second : {false, true}) {
                    editorState.iceColors = ice ? 1 : 0;
                    editorState.currentAttr = ice ? current : static_cast<std::uint8_t>(current & 0x7F);
                    for (int a = 0; a < 256; ++a) canvasCell(a % 80 + 1, a / 80 + 1) = Cell{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a)};
                    paintSettings.tool = tool;
                    for (int a = 0; a < 256; ++a) PaintAction(PenPoint{a % 80, 2 * (a / 80) + 1, false}, second);
                    const Colours now = split(editorState.currentAttr, ice);
                    for (int a = 0; a < 256; ++a) {
                        const Cell cell = canvasCell(a % 80 + 1, a / 80 + 1);
                        const Colours before = split(static_cast<std::uint8_t>(a), ice);
                        const Colours want = tool == PaintTool::Colourize ? tinted(before, second, now)
                                                                          : swapped(before, second, now, ice);
                        const Colours got = split(cell.attr, ice);
                        ASSERT_EQ(cell.ch, a);
                        ASSERT_TRUE(got.fore == want.fore && got.back == want.back && got.blink == want.blink)
                            << "attr " << a << " ice " << ice << " current " << int{current} << " second " << second
                            << " tool " << static_cast<int>(tool) << " got " << int{cell.attr};
                    }
                }
}

// On left and right halves the brush paints half cells across: from the
// right half of column 2 to the left half of column 5; mirrored about the
// picture's middle the right half lands as a left half.
TEST_F(PaintTools, BrushOnLeftAndRightHalves) {
    start(80, 4);
    editorPage.file.picture = {10, 4};
    editorState.currentAttr = 0x0E;
    paintSettings.tool = PaintTool::Brush;
    paintSettings.sideHalves = true;
    PaintAction stroke(PenPoint{3, 2, false}, false);
    stroke.moveTo(PenPoint{8, 2, false});
    EXPECT_EQ(canvasCell(2, 2), (Cell{kRightHalf, 0x0E}));
    EXPECT_EQ(canvasCell(3, 2), (Cell{kFullBlock, 0x0E}));
    EXPECT_EQ(canvasCell(4, 2), (Cell{kFullBlock, 0x0E}));
    EXPECT_EQ(canvasCell(5, 2), (Cell{kLeftHalf, 0x0E}));
    EXPECT_EQ(canvasCell(6, 2), blankCell);
    EXPECT_EQ(canvasCell(1, 2), blankCell);
    clearCanvas();
    paintSettings.mirrorX = true;
    const PaintAction dot(PenPoint{3, 6, false}, false);
    EXPECT_EQ(canvasCell(2, 4), (Cell{kRightHalf, 0x0E}));
    EXPECT_EQ(canvasCell(9, 4), (Cell{kLeftHalf, 0x0E})) << "pixel 16 of a picture 20 pixels wide";
    clearCanvas();
    paintSettings.mirrorX = false;
    const PaintAction whole(PenPoint{6, 0, true}, false);
    EXPECT_EQ(canvasCell(4, 1), (Cell{kFullBlock, 0x0E})) << "a pen on whole cells covers both halves";
}

}  // namespace
