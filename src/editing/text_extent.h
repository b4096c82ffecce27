#pragma once
#include <cstdint>

// Where the text of a canvas line starts and ends (the line joins and splits
// of the editing keys, and Home/End of the movement keys).

// Text is every character but 0 and the space.
inline bool isTextCharacter(std::uint8_t ch) { return ch != 0 && ch != 0x20; }

// Lowest / highest column of a line whose character is neither 0 nor 0x20;
// 0 when the line holds no text.
int firstTextColumn(int line);
int lastTextColumn(int line);
