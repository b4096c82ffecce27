#pragma once
#include <cstdint>

// The character mirror tables: each pair turns into the other; every other
// character stays. The block flips and the mirrored drawing tools use them.
std::uint8_t horizontalMirror(std::uint8_t ch);   // left and right swapped
std::uint8_t verticalMirror(std::uint8_t ch);     // top and bottom swapped
