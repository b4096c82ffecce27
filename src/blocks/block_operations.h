#pragma once
#include <cstdint>
#include "core/block_state.h"
#include "platform/cell.h"

// The cell operations of the block commands, on the current page's canvas
// inside a rectangle (1-based, always inside the canvas). They ask nothing:
// the menus choose what to do and pass the cells and colour mode in.

// Parts of a cell that an operation compares or sets. Foreground and
// background follow the colour mode: without iCE colours bit 7 (blink) is part
// of the foreground, with them it is part of the background.
enum CellPart : unsigned {
    CharacterPart = 1,
    AttributePart = 2,
    ForegroundPart = 4,
    BackgroundPart = 8,
};

// Sets the given parts of cell to those of source.
void takeParts(Cell& cell, unsigned parts, Cell source, bool iceColors);
// Whether a and b agree in one part.
bool samePart(Cell a, Cell b, CellPart part, bool iceColors);

// Every cell of rect becomes the blank cell.
void eraseRect(const BlockRect& rect);
// Every cell of rect takes the given parts of source.
void fillRect(const BlockRect& rect, unsigned parts, Cell source, bool iceColors);
// Every cell of rect that agrees with the rectangle's top-left cell (read
// before anything changes) in match takes the given parts of source.
void replaceInRect(const BlockRect& rect, CellPart match, unsigned parts, Cell source, bool iceColors);

enum class TextAlignment { Left, Centre, Right };
enum class CaseChange { Upper, Lower, Invert };
// Each line's text (first to last non-space character, spaces between
// included) moves to the left edge, the middle or the right edge; the rest of
// the line inside rect becomes blank cells. Lines of spaces stay as they are.
void alignText(const BlockRect& rect, TextAlignment alignment);
// Changes the case of the letters A-Z and a-z only; attributes stay.
void changeCase(const BlockRect& rect, CaseChange change);

// The six box characters in order: top-left, top-right, bottom-left,
// bottom-right corner, horizontal and vertical line.
struct BoxCharacters {
    std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
// Draws the border of rect in attr: a one-line block is a horizontal line, a
// one-column block a vertical line; cells inside the border stay.
void outlineRect(const BlockRect& rect, const BoxCharacters& box, std::uint8_t attr);
