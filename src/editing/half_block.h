#pragma once
#include <cstdint>
#include "platform/cell.h"

// Half-block pixels: each text cell is two pixels, its upper and lower half,
// drawn with the half-block characters in the cell's foreground and
// background colours. The canvas then is canvasWidth pixels across and
// 2 x canvasLines down; pixel (x, y) counts from 0, y / 2 is the line (from
// 0) and y % 2 the half (0 upper, 1 lower).

inline constexpr std::uint8_t kUpperHalf = 223;   // the upper half in the foreground
inline constexpr std::uint8_t kLowerHalf = 220;   // the lower half in the foreground
inline constexpr std::uint8_t kFullBlock = 219;

// The colours (0-15) of a cell's two halves: the half blocks and the full
// block show their foreground where they are set; every other character
// counts as its background on both halves (a letter painted over becomes a
// pixel cell). Without iCE colours the background is bits 4-6 (bit 7 blinks).
struct HalfColours {
    std::uint8_t upper = 0;
    std::uint8_t lower = 0;
    friend bool operator==(const HalfColours&, const HalfColours&) = default;
};
HalfColours halfColours(Cell cell, bool ice);

// The cell that shows the two colours. One colour: a full block in it. Two:
// an upper or lower half block with the other colour as the background.
// Without iCE colours a background is 0-7, so a bright colour must be the
// foreground: the half block is chosen that makes it so; when both colours
// are bright, the half named by exact (0 upper, 1 lower) keeps its colour and
// the other shows the colour's dark twin (colour - 8). No cell blinks.
Cell cellForHalves(HalfColours colours, bool ice, int exact);

// The canvas as pixels (the current page, editorState.iceColors). pixelAt
// outside the canvas answers -1; setPixel outside it does nothing.
int pixelAt(int x, int y);
void setPixel(int x, int y, int colour);
