#pragma once
#include <cstdint>
#include <vector>
#include "loading/tdf_reader.h"

// Writes block-letter fonts as a .TDF file (the layout loading/tdf_reader.h
// reads). A cell that draws nothing is written as '&' inside a row and left
// out at a row's end; characters 0 and 13 (which end letters and rows in
// the file) are written as hard blanks. Fonts with more glyph bytes than a record can hold (65,535) are
// cut at the last letter that fits.
std::vector<std::uint8_t> writeTdf(const std::vector<LetterFont>& fonts);
