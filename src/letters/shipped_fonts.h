#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "loading/tdf_reader.h"

// The fonts that come with the program, built into it so that block letters
// work on a fresh install: small three-line letters A-Z, 0-9 and some
// punctuation in a block, a colour and an outline font, drawn in readable
// tables here and made into a .TDF file by the TDF writer.

// The name the built-in file is listed and chosen under.
inline constexpr std::string_view kShippedFontFile = "TESSARY.TDF";

// The .TDF file of the shipped fonts.
std::vector<std::uint8_t> shippedFontFile();

// A font from its readable table (the form the shipped fonts are drawn in):
//   one letter a line, its character, then its rows each after a '|'
//   ("A|█▀█|█▀█|▀ ▀"), in UTF-8; a space draws nothing. The colour of a
//   colour font's rows comes from rowColours (one attribute a row, the last
//   one repeated); an outline font's box-drawing characters become the
//   outline's parts (on the first row a horizontal line is the top edge, on
//   the last the bottom edge; in the first column a vertical line is the
//   left edge, in the last the right one), '∙' a dot, '█' a solid cell.
LetterFont fontFromTable(std::string_view name, LetterFontType type, int spacing, std::string_view table,
                         const std::vector<std::uint8_t>& rowColours = {});
