#pragma once
#include <cstdint>

// One character cell of the colour text screen: character, then attribute
// (bits 0-3 foreground, 4-6 background, 7 blink or bright background).
struct Cell {
    std::uint8_t ch = 32;
    std::uint8_t attr = 7;
    friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 2);

inline constexpr Cell blankCell{32, 7};
