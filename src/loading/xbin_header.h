#pragma once
#include <cstddef>
#include <cstdint>

// The 11-byte header an XBin picture starts with: "XBIN", 26, width and
// height as 16-bit little-endian words, font height, flags.

inline constexpr int kXbinHeaderSize = 11;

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
