#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "core/canvas.h"
#include "loading/xbin_header.h"

struct LoadContext;

// XBin pictures (extension "XB"): the header (xbin_header.h), then a
// 16-colour palette (48 bytes of 6-bit red, green, blue) and a font (256 or
// 512 glyphs of font height bytes) when the flags say so, then the cells:
// character and attribute pairs, raw or run-length compressed.

// The extension key of XBin files, for loading and saving alike: fixed, as
// the settings block has no field for it.
inline constexpr std::string_view kXbinKey = "XB";

// Checks the header at the start of data (size bytes, the whole file without
// any SAUCE record): answers an empty text when it is sound and the palette
// and font it announces are all there, else what is wrong with it.
std::string parseXbinHeader(const std::uint8_t* data, std::size_t size, XbinHeader& header);

// Calls put(index, character, attribute) for the cells of the picture in
// order (index 0 the top-left cell, width cells a line) until width x height
// cells are given or the data ends; compressed runs may cross line ends.
// The bytes come from next(), which answers -1 once they end. Answers the
// number of cells given.
template <class Next, class Put>
std::uint64_t decodeXbinCells(const XbinHeader& header, Next next, Put put);

// The dispatcher's check before the page is touched: an empty text when the
// load's open file can be read, else the reason it is refused (a font text
// mode cannot show, unless the load takes any font).
std::string xbinRefusal(const LoadContext& load);

// Reads the load's open file onto doc, the current page unless another is given
// (cells beyond its width or lines are not drawn; a growing document grows),
// the palette into the DAC registers the 16 text colours show, and the font
// into its font (a lower font is padded with empty lines). The cells are the picture as stored,
// every character included. The file is read in blocks, only as far as the
// canvas's lines reach, whatever its size. The header and the font as the
// file stores it go to the load (xbinHeader, xbinFont).
void readXbin(LoadContext& load, Document& doc = editorPage);

// ---------------------------------------------------------------------------

template <class Next, class Put>
std::uint64_t decodeXbinCells(const XbinHeader& header, Next next, Put put) {
    const std::uint64_t total = std::uint64_t(header.width) * header.height;
    std::uint64_t n = 0;
    if (!(header.flags & XbinCompressed)) {
        for (; n < total; ++n) {
            const int ch = next();
            const int attr = ch < 0 ? -1 : next();
            if (attr < 0) break;
            put(n, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(attr));
        }
        return n;
    }
    while (n < total) {
        const int head = next();
        if (head < 0) break;
        const int type = head >> 6;
        const std::uint64_t count = (head & 0x3F) + 1u;
        int ch = 0, attr = 0;
        if ((type == 1 || type == 3) && (ch = next()) < 0) break;
        if ((type == 2 || type == 3) && (attr = next()) < 0) break;
        for (std::uint64_t k = 0; k < count && n < total; ++k, ++n) {
            if ((type == 0 || type == 2) && (ch = next()) < 0) return n;
            if ((type == 0 || type == 1) && (attr = next()) < 0) return n;
            put(n, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(attr));
        }
    }
    return n;
}
