#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "editing/flood_fill.h"
#include "editing/half_block.h"
#include "editing_fixture.h"

namespace {

using FloodFill = EditingTest;

// The pixels of columns 1..width, lines 1..lines as hex digits, a row each.
std::vector<std::string> pixels(int width, int lines) {
    std::vector<std::string> rows;
    for (int y = 0; y < 2 * lines; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) row += "0123456789ABCDEF"[pixelAt(x, y)];
        rows.push_back(row);
    }
    return rows;
}

void paint(const std::vector<std::string>& rows) {
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            setPixel(static_cast<int>(x), static_cast<int>(y), std::stoi(std::string(1, rows[y][x]), nullptr, 16));
}

TEST_F(FloodFill, PixelsOfOneColourUpToTheirBorderAndTheCanvasEdges) {
    start(80, 3);
    paint({"0000400", "0440400", "0404400", "0440000", "0000000", "4444444"});
    EXPECT_EQ(fillPixels(2, 2, 12), 1) << "the enclosed pixel alone (diagonals do not connect)";
    EXPECT_EQ(fillPixels(0, 0, 14), 25 + 73 * 6) << "the zeros of the picture joined to the left edge, and all right of it";
    const std::vector<std::string> expected = {"EEEE4EE", "E44E4EE", "E4C44EE", "E44EEEE", "EEEEEEE", "4444444"};
    const auto shown = pixels(7, 3);
    for (std::size_t y = 0; y < expected.size(); ++y) EXPECT_EQ(shown[y], expected[y]) << "row " << y;
    EXPECT_EQ(pixelAt(79, 0), 14) << "to the right edge";
    EXPECT_EQ(fillPixels(0, 0, 14), 0) << "the same colour: nothing to do";
    EXPECT_EQ(fillPixels(80, 0, 1), 0) << "outside the canvas";
}

// Without iCE colours two bright halves cannot both show: the filled half
// keeps its colour and the other takes its dark twin, but the region is the
// one found on the page before the fill.
TEST_F(FloodFill, BrightNeighboursWithoutIceColours) {
    start(80, 2);
    paint({"99", "CC"});
    EXPECT_EQ(fillPixels(0, 1, 10), 2);
    EXPECT_EQ(canvasCell(1, 1), (Cell{220, 0x1A})) << "lower light green exact, upper light blue shown as blue";
    editorState.iceColors = 1;
    clearCanvas();
    paint({"99", "CC"});
    fillPixels(0, 1, 10);
    EXPECT_EQ(canvasCell(1, 1), (Cell{223, 0xA9}));
}

TEST_F(FloodFill, CellsEqualInCharacterAndColour) {
    start(80, 4);
    put(1, 2, "xxxx");
    canvasCell(3, 2).attr = 0x1F;   // same character, other colour: a border
    EXPECT_EQ(fillCells(1, 2, Cell{'#', 0x0E}), 2);
    EXPECT_EQ(text(2, 1, 5), "##xx ");
    EXPECT_EQ(fillCells(5, 1, Cell{176, 0x07}), 80 * 4 - 4);
    EXPECT_EQ(canvasCell(80, 4), (Cell{176, 0x07}));
    EXPECT_EQ(canvasCell(4, 2), (Cell{'x', 0x07})) << "not a blank";
}

// The whole largest canvas in one region: no recursion, every pixel.
TEST_F(FloodFill, TheWholeLargestCanvas) {
    platform::heap::reset(10'000'000);   // the memory of a /MAX run
    start(160, 1500);
    editorPage.file.picture = {160, 1500};   // a picture as large as the canvas
    EXPECT_EQ(fillPixels(80, 1500, 5), 160 * 3000);
    EXPECT_EQ(canvasCell(1, 1), (Cell{219, 5}));
    EXPECT_EQ(canvasCell(160, 1500), (Cell{219, 5}));
    // A one-pixel-wide maze of columns joined alternately at top and bottom.
    for (int x = 1; x < 160; x += 2)
        for (int y = 0; y < 3000; ++y)
            if (!((x / 2) % 2 == 0 ? y == 2999 : y == 0)) setPixel(x, y, 1);
    EXPECT_EQ(fillPixels(0, 0, 9), 80 * 3000 + 80);
    EXPECT_EQ(pixelAt(158, 2999), 9);
}

}  // namespace

namespace {

// A fill stays inside the page's picture: here the blank page's 80 x 25 on a
// canvas of 1,000 lines; from a point outside it nothing happens.
TEST_F(FloodFill, StopsAtThePicturesEdge) {
    start(80, 1000);
    ASSERT_EQ(editorPage.file.picture, (PictureSize{80, 25}));
    EXPECT_EQ(fillPixels(0, 0, 4), 80 * 50);
    EXPECT_EQ(canvasCell(1, 26), blankCell);
    EXPECT_EQ(fillCells(1, 1, Cell{'x', 7}), 80 * 25);
    EXPECT_EQ(canvasCell(80, 26), blankCell);
    EXPECT_EQ(fillCells(1, 30, Cell{'y', 7}), 0);
    EXPECT_EQ(fillPixels(0, 60, 5), 0);
}

}  // namespace

namespace {

// Letters and shades inside the region keep what they hold: the fill goes
// round them and ends at them, and a fill from one of them does nothing.
// Without keepText every cell counts as its colours ("HELLO" on black
// becomes five full blocks).
TEST_F(FloodFill, KeepsLettersAndShadesInsideTheRegion) {
    start(80, 3);
    editorPage.file.picture = {80, 3};
    put(1, 2, "HELLO");
    canvasCell(7, 2) = Cell{177, 0x07};
    canvasCell(8, 2) = Cell{kLowerHalf, 0x40};   // a pixel cell: black over red
    canvasCell(9, 2) = Cell{0, 0x07};            // blank
    EXPECT_EQ(fillPixels(0, 0, 4, true), 80 * 6 - 6 * 2 - 1) << "all but the six kept cells and the red pixel";
    EXPECT_EQ(text(2, 1, 5), "HELLO");
    EXPECT_EQ(canvasCell(1, 2), (Cell{'H', 0x07}));
    EXPECT_EQ(canvasCell(7, 2), (Cell{177, 0x07}));
    EXPECT_EQ(canvasCell(6, 2), (Cell{kFullBlock, 4}));
    EXPECT_EQ(canvasCell(8, 2), (Cell{kFullBlock, 4}));
    EXPECT_EQ(canvasCell(9, 2), (Cell{kFullBlock, 4}));
    EXPECT_EQ(fillPixels(0, 2, 5, true), 0) << "from the letter H";
    EXPECT_EQ(fillPixels(12, 3, 5, true), 80 * 6 - 6 * 2) << "a second fill takes the same region";
    EXPECT_EQ(fillPixels(0, 2, 6, false), 10) << "over the letters: their background is one region";
    EXPECT_EQ(text(2, 1, 5), "\xDB\xDB\xDB\xDB\xDB");
    EXPECT_EQ(canvasCell(7, 2), (Cell{177, 0x07})) << "not joined to the letters";
}

}  // namespace

namespace {

// On left and right halves a wall of left half blocks one pixel wide parts
// the regions; the cell of the wall takes the fill on its right half.
TEST_F(FloodFill, LeftAndRightHalves) {
    start(80, 2);
    editorPage.file.picture = {4, 2};
    canvasCell(2, 1) = canvasCell(2, 2) = Cell{kLeftHalf, 0x04};
    canvasCell(4, 2) = Cell{'x', 0x07};
    EXPECT_EQ(fillPixels(0, 0, 9, true, Halves::LeftRight), 4);
    EXPECT_EQ(canvasCell(1, 1), (Cell{kFullBlock, 0x09}));
    EXPECT_EQ(canvasCell(2, 1), (Cell{kLeftHalf, 0x04}));
    EXPECT_EQ(fillPixels(3, 0, 9, true, Halves::LeftRight), 8) << "to the picture's edge, round the letter";
    EXPECT_EQ(canvasCell(2, 1), (Cell{kRightHalf, 0x49}));
    EXPECT_EQ(canvasCell(4, 2), (Cell{'x', 0x07}));
    EXPECT_EQ(canvasCell(5, 1), blankCell);
}

}  // namespace
