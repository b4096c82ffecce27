#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "core/canvas.h"

// XBin pictures (extension "XB"): an 11-byte header ("XBIN", 26, width and
// height as 16-bit little-endian words, font height, flags), then a 16-colour
// palette (48 bytes of 6-bit red, green, blue) and a font (256 or 512 glyphs
// of font height bytes) when the flags say so, then the cells: character and
// attribute pairs, raw or run-length compressed.

inline constexpr int kXbinHeaderSize = 11;

// The extension key of XBin files, for loading and saving alike: fixed, as
// the settings block has no field for it.
inline constexpr std::string_view kXbinKey = "XB";

enum XbinFlag : std::uint8_t {
    XbinHasPalette = 0x01,
    XbinHasFont = 0x02,
    XbinCompressed = 0x04,
    XbinNonBlink = 0x08,     // bright backgrounds (iCE colours) instead of blinking
    XbinFont512 = 0x10,      // 512 glyphs; attribute bit 3 chooses the second 256
};

struct XbinHeader {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t fontHeight = 16;
    std::uint8_t flags = 0;
    int glyphs() const { return flags & XbinFont512 ? 512 : 256; }
    std::size_t paletteBytes() const { return flags & XbinHasPalette ? 48 : 0; }
    std::size_t fontBytes() const { return flags & XbinHasFont ? std::size_t(fontHeight) * glyphs() : 0; }
};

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

// The font of the last XBin file loaded, as the file stores it (empty when
// the file had none).
// Each thread has its own (conversions read several files at once).
extern thread_local StoredFont xbinStoredFont;
// The header of the last XBin file loaded (width 0 when none was).
extern thread_local XbinHeader xbinLoadedHeader;

// The editor's text mode shows fonts of 256 glyphs, 8, 14 or 16 lines high;
// set for a conversion, where a picture is rendered with its font as stored,
// any font is taken.
extern thread_local bool xbinAcceptsAnyFont;

// Forgets the last XBin file's font and header; any font is refused again.
void resetXbinReader();

// The dispatcher's check before the page is touched: an empty text when the
// open load file can be read, else the reason it is refused.
std::string xbinRefusal();

// Reads the open load file onto doc, the current page unless another is given
// (cells beyond its width or lines are not drawn; a growing document grows),
// the palette into the DAC registers the 16 text colours show, and the font
// into its font (a lower font is padded with empty lines). The cells are the picture as stored,
// every character included. The file is read in blocks, only as far as the
// canvas's lines reach, whatever its size.
void readXbin(Document& doc = editorPage);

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
