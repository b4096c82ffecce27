#pragma once
#include <cstdint>

// A page's palette (64 RGB triples, 6-bit) directly followed by its font (256
// glyphs x 16 rows): 4,288 contiguous bytes that travel with the page.
struct PaletteAndFont {
    std::uint8_t palette[192];
    std::uint8_t font[4096];
};
static_assert(sizeof(PaletteAndFont) == 4288);
