#pragma once
#include <cstdint>
#include <string_view>
#include <vector>
#include "loading/tdf_reader.h"
#include "platform/cell.h"

// Block letters set as cells: a letter of a font, or a text of rows of
// letters, as a rectangle of cells of which some draw nothing (a letter's
// holes and padding, where what lies beneath shows).
//
// The three kinds of font: a colour font's cells keep their own attributes;
// a block font's take the artist's colour; an outline font's cells 'A' to
// 'R' are parts of an outline drawn with the characters of an outline style
// (kOutlineParts), '@' (fill) and 'O' (hole) are spaces, and every other
// byte is itself, in the artist's colour. A hard blank is a drawn space; a
// plain space draws nothing in block and outline fonts.

enum class OutlineStyle : std::uint8_t { Single, Double, Rounded, Blocks };
inline constexpr int kOutlineStyleCount = 4;
const char* outlineStyleName(OutlineStyle style);   // "single line", "double line", "rounded", "blocks"

// The parts 'A' to 'R' of an outline font's cells, in this order:
// A top edge, B bottom edge, C left edge, D right edge, E top-left corner,
// F top-right corner, G bottom-left corner, H bottom-right corner, I join to
// the right (|-), J join to the left (-|), K join downwards (T), L join
// upwards, M crossing, N inner horizontal line, O hole, P inner vertical
// line, Q dot, R solid cell.
inline constexpr int kOutlineParts = 18;
// The code page 437 character a style draws for a part (0 = 'A').
std::uint8_t outlineCharacter(OutlineStyle style, int part);

struct SetCell {
    Cell cell;
    bool drawn = false;
    friend bool operator==(const SetCell&, const SetCell&) = default;
};

struct SetLetters {
    int width = 0;
    int height = 0;
    std::vector<SetCell> cells;   // width x height, row by row
    const SetCell& at(int column, int row) const { return cells[static_cast<std::size_t>(row * width + column)]; }
};

// How the font sets one letter; attr is the artist's colour.
SetLetters setLetter(const LetterFont& font, const LetterGlyph& glyph, std::uint8_t attr, OutlineStyle style);

// Columns a space moves on: the font has no letter for it.
int spaceAdvance(const LetterFont& font);

// A text (code page 437; '\n' starts a row of letters below, as tall as the
// font's tallest letter) set letter by letter: each letter at the column the
// last one left, advancing by its width and the font's spacing; a space by
// spaceAdvance; characters the font has no letter for are left out.
SetLetters setText(const LetterFont& font, std::string_view text, std::uint8_t attr, OutlineStyle style);
