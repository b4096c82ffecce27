#pragma once
#include <cstdint>
#include "core/canvas.h"

// The 16 text colours of a picture as the monitor shows them: the DAC
// registers they select (colourDacIndex) in its palette (the current page's
// unless another is given), each 6-bit level scaled to 8 bits as the window
// display does (v x 255 / 63).
std::uint32_t textColourRgb(int colour, const std::uint8_t* palette = activePalette);   // 0x00RRGGBB
// True when all 16 are those of the standard VGA palette.
bool standardTextColours(const std::uint8_t* palette = activePalette);
