#pragma once
#include <cstdint>
#include "platform/cell.h"

// Half-block pixels: each text cell is two pixels, its upper and lower half,
// drawn with the half-block characters in the cell's foreground and
// background colours. The canvas then is canvasWidth pixels across and
// 2 x canvasLines down; pixel (x, y) counts from 0, y / 2 is the line (from
// 0) and y % 2 the half (0 upper, 1 lower).
//
// The same cells can be taken as their left and right halves instead (the
// left and right half blocks): the canvas is then 2 x canvasWidth pixels
// across and canvasLines down, x / 2 the column (from 0), x % 2 the half
// (0 left, 1 right), y the line.

inline constexpr std::uint8_t kUpperHalf = 223;   // the upper half in the foreground
inline constexpr std::uint8_t kLowerHalf = 220;   // the lower half in the foreground
inline constexpr std::uint8_t kLeftHalf = 221;    // the left half in the foreground
inline constexpr std::uint8_t kRightHalf = 222;   // the right half in the foreground
inline constexpr std::uint8_t kFullBlock = 219;

// Which halves of a cell are its pixels.
enum class Halves : std::uint8_t { UpperLower, LeftRight };

// The colours (0-15) of a cell's two halves: the half blocks and the full
// block show their foreground where they are set; every other character
// counts as its background on both halves (a letter painted over becomes a
// pixel cell). Without iCE colours the background is bits 4-6 (bit 7 blinks).
// For left and right halves, upper is the left and lower the right.
struct HalfColours {
    std::uint8_t upper = 0;
    std::uint8_t lower = 0;
    friend bool operator==(const HalfColours&, const HalfColours&) = default;
};
HalfColours halfColours(Cell cell, bool ice, Halves halves = Halves::UpperLower);

// Whether a cell is a pixel cell as it stands: blank (a space, character 0
// or 255), a full block or one of the two half blocks of halves. Others hold
// text, shades or the other half blocks, which a fill can keep.
bool isPixelCell(Cell cell, Halves halves = Halves::UpperLower);

// The cell that shows the two colours. One colour: a full block in it. Two:
// an upper or lower half block with the other colour as the background.
// Without iCE colours a background is 0-7, so a bright colour must be the
// foreground: the half block is chosen that makes it so; when both colours
// are bright, the half named by exact (0 upper, 1 lower) keeps its colour and
// the other shows the colour's dark twin (colour - 8). No cell blinks.
// For left and right halves the same with the left and right half blocks.
Cell cellForHalves(HalfColours colours, bool ice, int exact, Halves halves = Halves::UpperLower);

// The canvas as pixels (the current page, editorState.iceColors). pixelAt
// outside the canvas answers -1; setPixel outside it does nothing.
int pixelAt(int x, int y, Halves halves = Halves::UpperLower);
void setPixel(int x, int y, int colour, Halves halves = Halves::UpperLower);
