#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "platform/cell.h"

// The editable text form of the built-in screen images (data/screens/*.txt,
// described in data/screens/README.md) and the packer that turns one into
// the run-length packed form that drawPacked decodes.

struct ScreenSource {
    int rows = 0;
    int columns = 0;
    std::vector<Cell> cells;  // rows x columns, row-major

    Cell& at(int row, int column) { return cells[static_cast<std::size_t>(row * columns + column)]; }
    const Cell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
};

// Parses a source text; throws std::runtime_error naming the line on any fault.
ScreenSource parseScreenSource(std::string_view text);

// A cell the packer may leave unwritten at the end of a row: a space on a
// black background (no blink or bright-background bit), whatever its foreground.
inline bool isBlackBlank(Cell cell) { return cell.ch == 32 && (cell.attr & 0xF0) == 0; }

// The packed image: a 16-bit little-endian code count, then the codes. Every
// cell is written exactly as the source has it, except black blanks at the
// end of a row and empty rows at the end of the image, which are left out.
// Throws std::runtime_error when the image holds a character below 32 or
// packs to more than 65,535 codes.
std::vector<std::uint8_t> packScreen(const ScreenSource& source);

// "title-screen" -> "titleScreen": the symbol of the packed data of a source file.
std::string screenSymbol(std::string_view fileStem);
