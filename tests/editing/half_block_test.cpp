#include <gtest/gtest.h>
#include "editing/half_block.h"
#include "editing_fixture.h"

namespace {

struct HalvesCase {
    const char* name;
    int upper, lower;
    bool ice;
    int exact;
    Cell expected;
};

// Without iCE colours a background is 0-7: the bright colour goes to the
// foreground, and when both are bright the exact half keeps its colour.
TEST(HalfBlock, CellsForTwoColoursShowWhatWasPainted) {
    const HalvesCase cases[] = {
        {"one colour is a full block", 12, 12, false, 0, {219, 0x0C}},
        {"dark below: upper half block", 14, 1, false, 0, {223, 0x1E}},
        {"bright below, dark above: lower half block", 1, 14, false, 0, {220, 0x1E}},
        {"both dark", 2, 4, false, 1, {223, 0x42}},
        {"both bright, upper exact", 9, 14, false, 0, {223, 0x69}},
        {"both bright, lower exact", 9, 14, false, 1, {220, 0x1E}},
        {"iCE: bright background allowed", 9, 14, true, 1, {223, 0xE9}},
        {"iCE: black below", 15, 0, true, 0, {223, 0x0F}},
    };
    for (const HalvesCase& c : cases) {
        const HalfColours halves{static_cast<std::uint8_t>(c.upper), static_cast<std::uint8_t>(c.lower)};
        const Cell cell = cellForHalves(halves, c.ice, c.exact);
        EXPECT_EQ(cell, c.expected) << c.name;
        EXPECT_FALSE(!c.ice && (cell.attr & 0x80)) << c.name << ": nothing blinks";
        // What the cell shows is what was asked for (the exact half at least).
        const HalfColours shown = halfColours(cell, c.ice);
        if (c.ice || c.upper < 8 || c.lower < 8) {
            EXPECT_EQ(shown, halves) << c.name;
        } else {
            EXPECT_EQ(c.exact == 0 ? shown.upper : shown.lower, c.exact == 0 ? c.upper : c.lower) << c.name;
        }
    }
}

TEST(HalfBlock, CellsReadAsTwoColours) {
    EXPECT_EQ(halfColours({223, 0x1E}, false), (HalfColours{14, 1}));
    EXPECT_EQ(halfColours({220, 0x1E}, false), (HalfColours{1, 14}));
    EXPECT_EQ(halfColours({219, 0x1E}, false), (HalfColours{14, 14}));
    EXPECT_EQ(halfColours({'A', 0x9E}, false), (HalfColours{1, 1})) << "a letter is its background; bit 7 blinks";
    EXPECT_EQ(halfColours({'A', 0x9E}, true), (HalfColours{9, 9})) << "with iCE colours bit 7 is the background's";
}

using HalfBlockCanvas = EditingTest;

TEST_F(HalfBlockCanvas, APixelKeepsTheOtherHalfAndTheCanvasEdges) {
    start(160, 10);
    canvasCell(160, 10) = Cell{223, 0x14};   // red over blue
    setPixel(159, 19, 14);                    // the lower half of the last cell: yellow
    EXPECT_EQ(canvasCell(160, 10), (Cell{220, 0x4E})) << "yellow must be the foreground without iCE";
    EXPECT_EQ(pixelAt(159, 18), 4);
    EXPECT_EQ(pixelAt(159, 19), 14);
    setPixel(160, 0, 1);                      // past the right edge
    setPixel(0, 20, 1);                       // past the last line
    setPixel(-1, 0, 1);
    EXPECT_EQ(pixelAt(160, 0), -1);
    EXPECT_EQ(pixelAt(0, -1), -1);
    for (int line = 1; line <= 9; ++line) EXPECT_EQ(canvasCell(1, line), blankCell);
    // The same colour again changes nothing: a blank stays a blank.
    setPixel(3, 0, 0);
    EXPECT_EQ(canvasCell(4, 1), blankCell);
}

}  // namespace

namespace {

using SideHalves = EditingTest;

// Left and right halves are a pixel grid twice as wide: whatever is set
// reads back (with iCE colours every pair of colours shows), the other half
// of a cell keeps its colour, and the cells are the left and right half
// blocks.
TEST_F(SideHalves, PixelsReadBackAsAModelGridHasThem) {
    start(80, 4);
    editorState.iceColors = 1;
    constexpr int kWidth = 160, kHeight = 4;
    int model[kHeight][kWidth] = {};
    unsigned seed = 7;
    const auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % range);
    };
    for (int i = 0; i < 2000; ++i) {
        const int x = next(12), y = next(kHeight), colour = next(16);
        setPixel(x, y, colour, Halves::LeftRight);
        model[y][x] = colour;
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(pixelAt(x, y, Halves::LeftRight), model[y][x]) << x << "," << y;
    for (int y = 1; y <= kHeight; ++y)
        for (int column = 1; column <= 6; ++column) {
            const std::uint8_t ch = canvasCell(column, y).ch;
            EXPECT_TRUE(ch == kLeftHalf || ch == kRightHalf || ch == kFullBlock) << int{ch};
        }
    EXPECT_EQ(pixelAt(160, 0, Halves::LeftRight), -1);
    EXPECT_EQ(pixelAt(0, 4, Halves::LeftRight), -1);
    canvasCell(1, 1) = Cell{kUpperHalf, 0x1E};
    EXPECT_EQ(pixelAt(0, 0, Halves::LeftRight), 1) << "an upper half block is no left or right pixel: its background";
    EXPECT_FALSE(isPixelCell(Cell{kUpperHalf, 7}, Halves::LeftRight));
    EXPECT_TRUE(isPixelCell(Cell{kRightHalf, 7}, Halves::LeftRight));
    EXPECT_FALSE(isPixelCell(Cell{kRightHalf, 7}));
}

// Without iCE colours the bright half goes to the foreground: a right
// half block then, as a lower one for upper and lower halves.
TEST_F(SideHalves, BrightHalfIsTheForeground) {
    start(80, 2);
    setPixel(1, 0, 14, Halves::LeftRight);
    EXPECT_EQ(canvasCell(1, 1), (Cell{kRightHalf, 0x0E}));
    setPixel(0, 0, 4, Halves::LeftRight);
    EXPECT_EQ(canvasCell(1, 1), (Cell{kRightHalf, 0x4E}));
    setPixel(1, 0, 4, Halves::LeftRight);
    EXPECT_EQ(canvasCell(1, 1), (Cell{kFullBlock, 0x04}));
}

}  // namespace
