#pragma once
#include <cstdint>

// The VGA palette (DAC registers 0-63) and the 8x16 text font (character
// generator), read and written through the VGA ports, and the 8-dot cells.

// DAC register shown by each of the 16 text colours (power-on attribute palette).
inline constexpr std::uint8_t colourDacIndex[16] = {0, 1, 2, 3, 4, 5, 20, 7,
                                                    56, 57, 58, 59, 60, 61, 62, 63};

void loadPalette(const std::uint8_t* palette);   // 192 bytes; only with a VGA display
void readPalette(std::uint8_t* palette);         // 192 bytes
void loadFont(const std::uint8_t* font);         // 4,096 bytes: 256 glyphs x 16 rows
void readFont(std::uint8_t* font);
void stampInterfaceGlyphs(std::uint8_t* font);   // the program's glyphs 7, 8 and 9
void setEightDotMode();
