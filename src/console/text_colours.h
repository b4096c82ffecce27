#pragma once
#include <cstdint>

// The 16 text colours of the current picture as the monitor shows them: the
// DAC registers they select (colourDacIndex) in activePalette, each 6-bit
// level scaled to 8 bits as the window display does (v x 255 / 63).
std::uint32_t textColourRgb(int colour);   // 0x00RRGGBB
// True when all 16 are those of the standard VGA palette.
bool standardTextColours();
