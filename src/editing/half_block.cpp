#include "editing/half_block.h"
#include "core/canvas.h"

HalfColours halfColours(Cell cell, bool ice) {
    const auto fore = static_cast<std::uint8_t>(cell.attr & 0x0F);
    const auto back = static_cast<std::uint8_t>(ice ? cell.attr >> 4 : (cell.attr >> 4) & 0x07);
    switch (cell.ch) {
        case kUpperHalf: return {fore, back};
        case kLowerHalf: return {back, fore};
        case kFullBlock: return {fore, fore};
        default: return {back, back};
    }
}

Cell cellForHalves(HalfColours colours, bool ice, int exact) {
    const int upper = colours.upper & 0x0F, lower = colours.lower & 0x0F;
    if (upper == lower) return Cell{kFullBlock, static_cast<std::uint8_t>(upper)};
    const auto cell = [](std::uint8_t ch, int fore, int back) {
        return Cell{ch, static_cast<std::uint8_t>(fore | back << 4)};
    };
    if (ice || lower < 8) return cell(kUpperHalf, upper, lower);
    if (upper < 8) return cell(kLowerHalf, lower, upper);
    // Both bright without iCE colours: the exact half is the foreground.
    return exact == 0 ? cell(kUpperHalf, upper, lower - 8) : cell(kLowerHalf, lower, upper - 8);
}

int pixelAt(int x, int y) {
    if (x < 0 || x >= canvasWidth || y < 0 || y >= 2 * canvasLines) return -1;
    const HalfColours halves = halfColours(canvasCell(x + 1, y / 2 + 1), editorState.iceColors != 0);
    return y % 2 == 0 ? halves.upper : halves.lower;
}

void setPixel(int x, int y, int colour) {
    if (x < 0 || x >= canvasWidth || y < 0 || y >= 2 * canvasLines) return;
    const bool ice = editorState.iceColors != 0;
    Cell& cell = canvasCell(x + 1, y / 2 + 1);
    HalfColours halves = halfColours(cell, ice);
    const HalfColours before = halves;
    if (y % 2 == 0)
        halves.upper = static_cast<std::uint8_t>(colour & 0x0F);
    else
        halves.lower = static_cast<std::uint8_t>(colour & 0x0F);
    if (halves != before) cell = cellForHalves(halves, ice, y % 2);
}
