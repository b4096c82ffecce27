/*
 * Converts the 16 text colours of a palette into 0x00RRGGBB and checks them against the standard
 * VGA palette; both go through colourDacIndex and compare or scale only the low six bits of each
 * level.
 */
#include "console/text_colours.h"
#include "console/vga_look.h"
#include "core/canvas.h"
#include "platform/standard_data.h"

namespace {
// Scales a 6-bit DAC level to 8 bits with integer division: 63 gives 255 and 32 gives 129 (8160 /
// 63).
std::uint32_t level(std::uint8_t v) { return static_cast<std::uint32_t>((v & 0x3F) * 255 / 63); }
}  // namespace

std::uint32_t textColourRgb(int colour, const std::uint8_t* palette) {
    const std::uint8_t* entry = palette + 3 * colourDacIndex[colour & 15];
    return level(entry[0]) << 16 | level(entry[1]) << 8 | level(entry[2]);
}

bool standardTextColours(const std::uint8_t* palette) {
    for (int c = 0; c < 16; ++c)
        for (int k = 0; k < 3; ++k)
            if ((palette[3 * colourDacIndex[c] + k] & 0x3F) != (vgaPalette[3 * colourDacIndex[c] + k] & 0x3F))
                return false;
    return true;
}
