#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// Answers the number of cells given.
template <class Put>
std::size_t decodeXbinCells(const std::uint8_t* data, std::size_t size, const XbinHeader& header, Put put);

// The font of the last XBin file loaded, as the file stores it (empty when
// the file had none): height 1-32, 256 or 512 glyphs, height bytes each.
struct StoredFont {
    int height = 0;
    int glyphs = 0;
    std::vector<std::uint8_t> bits;
    bool empty() const { return bits.empty(); }
    bool operator==(const StoredFont&) const = default;
};
extern StoredFont xbinStoredFont;
// The header of the last XBin file loaded (width 0 when none was).
extern XbinHeader xbinLoadedHeader;

// The editor's text mode shows fonts of 256 glyphs, 8, 14 or 16 lines high;
// set for a conversion, where a picture is rendered with its font as stored,
// any font is taken.
extern bool xbinAcceptsAnyFont;

// Forgets the last XBin file's font and header; any font is refused again.
void resetXbinReader();

// The dispatcher's check before the page is touched: an empty text when the
// open load file can be read, else the reason it is refused.
std::string xbinRefusal();

// Reads the open load file onto the canvas of the current page (cells beyond
// canvasWidth or canvasLines are not drawn), the palette into the DAC
// registers the 16 text colours show, and the font into activeFont (a lower
// font is padded with empty lines). Characters the cell formats clean up
// become spaces, as in binary files.
void readXbin();

// ---------------------------------------------------------------------------

template <class Put>
std::size_t decodeXbinCells(const std::uint8_t* data, std::size_t size, const XbinHeader& header, Put put) {
    const std::size_t total = std::size_t(header.width) * header.height;
    std::size_t at = 0, n = 0;
    if (!(header.flags & XbinCompressed)) {
        for (; n < total && at + 1 < size; ++n, at += 2) put(n, data[at], data[at + 1]);
        return n;
    }
    while (n < total && at < size) {
        const int type = data[at] >> 6;
        const std::size_t count = (data[at] & 0x3F) + 1u;
        ++at;
        std::uint8_t ch = 0, attr = 0;
        if (type == 1 || type == 3) {
            if (at >= size) break;
            ch = data[at++];
        }
        if (type == 2 || type == 3) {
            if (at >= size) break;
            attr = data[at++];
        }
        for (std::size_t k = 0; k < count && n < total; ++k, ++n) {
            switch (type) {
                case 0:
                    if (at + 1 >= size) return n;
                    ch = data[at++];
                    attr = data[at++];
                    break;
                case 1:
                    if (at >= size) return n;
                    attr = data[at++];
                    break;
                case 2:
                    if (at >= size) return n;
                    ch = data[at++];
                    break;
                default:
                    break;
            }
            put(n, ch, attr);
        }
    }
    return n;
}
