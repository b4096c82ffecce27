#pragma once
#include <array>
#include <cstdint>
#include <vector>
#include "core/canvas.h"
#include "platform/raster.h"

// What every PNG writer of a page draws: the size and 16-colour palette of
// the picture and its scan lines, four bits a dot (two dots a byte, the
// first in the high half), as writePng describes them.

// How the cells are drawn.
struct PngLook {
    bool eightDots = false;        // 8-dot cells instead of 9
    bool brightBackgrounds = false; // iCE colours
};

struct PngPicture {
    int columns = 0, rows = 0;
    int width = 0, height = 0;  // in dots
    std::array<std::uint32_t, 16> palette{};  // 0xRRGGBB
    platform::raster::TextLook text;
    const Document* doc = nullptr;
};

PngPicture pngPicture(int columns, int rows, const PngLook& look, const Document& doc);

// Bytes of one packed scan line.
inline int pngLineBytes(const PngPicture& picture) { return (picture.width + 1) / 2; }

// Calls line(bytes) for each scan line from the top, pngLineBytes bytes each;
// stops early when line answers false.
template <class Line>
void forEachPngLine(const PngPicture& picture, Line line);

// One text row's scan lines, packed, into out (text.cellHeight lines); dots
// is room for the row's dots.
void packPngRow(const PngPicture& picture, int row, std::vector<std::uint8_t>& dots, std::uint8_t* out);

template <class Line>
void forEachPngLine(const PngPicture& picture, Line line) {
    const std::size_t bytes = static_cast<std::size_t>(pngLineBytes(picture));
    std::vector<std::uint8_t> packed(bytes * static_cast<std::size_t>(picture.text.cellHeight)), dots;
    for (int row = 1; row <= picture.rows; ++row) {
        packPngRow(picture, row, dots, packed.data());
        for (int scan = 0; scan < picture.text.cellHeight; ++scan)
            if (!line(packed.data() + bytes * static_cast<std::size_t>(scan))) return;
    }
}
