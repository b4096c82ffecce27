/*
 * Treats the canvas as half-cell pixels. A pixel is read by taking its cell's two half colours
 * from halfColours. It is written by changing one of the two and rebuilding the cell with
 * cellForHalves. Left/right mode first maps the left and right half blocks to upper and lower
 * ones, so one set of colour rules serves both modes.
 */
#include "editing/half_block.h"
#include "core/canvas.h"

namespace {

// The cell read as upper and lower halves: left and right half blocks are
// taken as the upper and lower ones, and the upper and lower ones as any
// other character (their background on both halves).
Cell asUpperLower(Cell cell, Halves halves) {
    if (halves == Halves::UpperLower) return cell;
    switch (cell.ch) {
        case kLeftHalf: return Cell{kUpperHalf, cell.attr};
        case kRightHalf: return Cell{kLowerHalf, cell.attr};
        // In left/right mode an upper or lower half block is not a pixel block, so it is replaced
        // by 'x', which halfColours reads as background on both halves.
        case kUpperHalf: case kLowerHalf: return Cell{'x', cell.attr};
        default: return cell;
    }
}

bool onCanvas(int x, int y, Halves halves) {
    // For example, an 80 x 25 canvas is 80 x 50 pixels as upper/lower halves and 160 x 25 as
    // left/right halves.
    const int width = halves == Halves::LeftRight ? 2 * canvasWidth : canvasWidth;
    const int height = halves == Halves::LeftRight ? canvasLines : 2 * canvasLines;
    return x >= 0 && x < width && y >= 0 && y < height;
}

Cell& cellOf(int x, int y, Halves halves) {
    return halves == Halves::LeftRight ? canvasCell(x / 2 + 1, y + 1) : canvasCell(x + 1, y / 2 + 1);
}

int halfOf(int x, int y, Halves halves) { return halves == Halves::LeftRight ? x % 2 : y % 2; }

}  // namespace

HalfColours halfColours(Cell cell, bool ice, Halves halves) {
    cell = asUpperLower(cell, halves);
    const auto fore = static_cast<std::uint8_t>(cell.attr & 0x0F);
    // Without iCE colours the blink bit is dropped: attribute 0x9E gives background 1 and
    // foreground 14.
    const auto back = static_cast<std::uint8_t>(ice ? cell.attr >> 4 : (cell.attr >> 4) & 0x07);
    switch (cell.ch) {
        case kUpperHalf: return {fore, back};
        case kLowerHalf: return {back, fore};
        case kFullBlock: return {fore, fore};
        default: return {back, back};
    }
}

bool isPixelCell(Cell cell, Halves halves) {
    switch (asUpperLower(cell, halves).ch) {
        case 0: case 32: case 255: case kUpperHalf: case kLowerHalf: case kFullBlock: return true;
        default: return false;
    }
}

// Example without iCE colours: upper 12 and lower 9 are both bright. With exact 0 this gives an
// upper half block with foreground 12 and background 1, so the lower half shows 1 rather than 9.
Cell cellForHalves(HalfColours colours, bool ice, int exact, Halves halves) {
    const int upper = colours.upper & 0x0F, lower = colours.lower & 0x0F;
    if (upper == lower) return Cell{kFullBlock, static_cast<std::uint8_t>(upper)};
    const bool sides = halves == Halves::LeftRight;
    const auto cell = [&](std::uint8_t ch, int fore, int back) {
        if (sides) ch = ch == kUpperHalf ? kLeftHalf : kRightHalf;
        return Cell{ch, static_cast<std::uint8_t>(fore | back << 4)};
    };
    // The upper colour can be the foreground whenever the lower one may be a background.
    if (ice || lower < 8) return cell(kUpperHalf, upper, lower);
    if (upper < 8) return cell(kLowerHalf, lower, upper);
    // Both bright without iCE colours: the exact half is the foreground.
    return exact == 0 ? cell(kUpperHalf, upper, lower - 8) : cell(kLowerHalf, lower, upper - 8);
}

int pixelAt(int x, int y, Halves halves) {
    if (!onCanvas(x, y, halves)) return -1;
    const HalfColours colours = halfColours(cellOf(x, y, halves), editorState.iceColors != 0, halves);
    return halfOf(x, y, halves) == 0 ? colours.upper : colours.lower;
}

void setPixel(int x, int y, int colour, Halves halves) {
    if (!onCanvas(x, y, halves)) return;
    const bool ice = editorState.iceColors != 0;
    Cell& cell = cellOf(x, y, halves);
    HalfColours colours = halfColours(cell, ice, halves);
    const HalfColours before = colours;
    const int half = halfOf(x, y, halves);
    if (half == 0)
        colours.upper = static_cast<std::uint8_t>(colour & 0x0F);
    else
        colours.lower = static_cast<std::uint8_t>(colour & 0x0F);
    // The cell is rewritten only when a colour really changed. Setting a pixel to the colour it
    // already shows therefore leaves a letter or a blink bit as it was.
    if (colours != before) cell = cellForHalves(colours, ice, half, halves);
}
