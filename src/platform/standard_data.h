#pragma once
#include <cstddef>
#include <cstdint>

// The standard VGA character sets and text-mode DAC palette, built into the program.
extern const std::uint8_t vgaFont8x16[4096];  // 256 glyphs x 16 rows
extern const std::uint8_t vgaFont8x8[2048];   // 256 glyphs x 8 rows
extern const std::uint8_t vgaPalette[192];    // DAC registers 0-63, 6-bit R, G, B
