#include "loading/xbin_reader.h"
#include <algorithm>
#include <cstring>
#include "console/vga_look.h"
#include "core/canvas.h"
#include "loading/cell_readers.h"
#include "loading/load_handle.h"
#include "loading/sauce.h"

StoredFont xbinStoredFont;
XbinHeader xbinLoadedHeader;
bool xbinAcceptsAnyFont = false;

namespace {

constexpr char kSignature[5] = {'X', 'B', 'I', 'N', 26};
constexpr int kFontLines = 16;  // lines of a glyph in activeFont

bool showableFont(const XbinHeader& header) {
    if (!(header.flags & XbinHasFont)) return true;
    const int h = header.fontHeight;
    return header.glyphs() == 256 && (h == 8 || h == 14 || h == 16);
}

// The picture bytes of the open load file: everything before the SAUCE record.
std::vector<std::uint8_t> readPictureBytes(long count) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(0L, count)));
    const int got = bytes.empty() ? 0 : readLoadBytes(bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::max(0, got)));
    return bytes;
}

}  // namespace

namespace {

// The header from the first available bytes, the sizes against total bytes.
std::string checkHeader(const std::uint8_t* data, std::size_t available, std::size_t total, XbinHeader& header) {
    header = XbinHeader{};
    if (available < 5 || std::memcmp(data, kSignature, 5) != 0) return "not an XBin file (no XBIN signature)";
    if (available < kXbinHeaderSize) return "the XBin header is cut short";
    header.width = static_cast<std::uint16_t>(data[5] | data[6] << 8);
    header.height = static_cast<std::uint16_t>(data[7] | data[8] << 8);
    header.fontHeight = data[9];
    header.flags = data[10];
    if (header.width == 0) return "the XBin header gives a width of 0";
    if ((header.flags & XbinHasFont) && (header.fontHeight < 1 || header.fontHeight > 32))
        return "the XBin font height " + std::to_string(header.fontHeight) + " is not 1 to 32";
    if (total < kXbinHeaderSize + header.paletteBytes()) return "the XBin palette is cut short";
    if (total < kXbinHeaderSize + header.paletteBytes() + header.fontBytes()) return "the XBin font is cut short";
    return {};
}

}  // namespace

std::string parseXbinHeader(const std::uint8_t* data, std::size_t size, XbinHeader& header) {
    return checkHeader(data, size, size, header);
}

std::string xbinRefusal() {
    std::uint8_t start[kXbinHeaderSize] = {};
    seekLoadFile(0);
    const int got = readLoadBytes(start, kXbinHeaderSize);
    seekLoadFile(0);
    XbinHeader header;
    std::string problem = checkHeader(start, static_cast<std::size_t>(got),
                                      static_cast<std::size_t>(loadFileSize()), header);
    if (problem.empty() && !xbinAcceptsAnyFont && !showableFont(header))
        problem = header.glyphs() == 512
                      ? "its font has 512 characters, which text mode cannot show"
                      : "its font is " + std::to_string(header.fontHeight) +
                            " lines high, which text mode cannot show (only 8, 14 or 16)";
    return problem;
}

void resetXbinReader() {
    xbinStoredFont = StoredFont{};
    xbinLoadedHeader = XbinHeader{};
    xbinAcceptsAnyFont = false;
}

void readXbin() {
    xbinStoredFont = StoredFont{};
    xbinLoadedHeader = XbinHeader{};
    const std::vector<std::uint8_t> bytes = readPictureBytes(pageDataSize[currentPage]);
    XbinHeader header;
    if (!parseXbinHeader(bytes.data(), bytes.size(), header).empty()) return;
    xbinLoadedHeader = header;

    const std::uint8_t* at = bytes.data() + kXbinHeaderSize;
    if (header.flags & XbinHasPalette) {
        for (int i = 0; i < 48; ++i) activePalette[colourDacIndex[i / 3] * 3 + i % 3] = at[i] & 0x3F;
        at += 48;
    }
    if (header.flags & XbinHasFont) {
        xbinStoredFont.height = header.fontHeight;
        xbinStoredFont.glyphs = header.glyphs();
        xbinStoredFont.bits.assign(at, at + header.fontBytes());
        const int lines = std::min<int>(header.fontHeight, kFontLines);
        for (int g = 0; g < 256; ++g) {
            std::uint8_t* glyph = activeFont + g * kFontLines;
            std::memset(glyph, 0, kFontLines);
            std::memcpy(glyph, at + static_cast<std::size_t>(g) * header.fontHeight, static_cast<std::size_t>(lines));
        }
        at += header.fontBytes();
    }

    loadPictureLines = header.height;
    const std::size_t width = header.width;
    const std::size_t drawable = std::min<std::size_t>(width, static_cast<std::size_t>(canvasWidth));
    const std::size_t lastIndex = width * static_cast<std::size_t>(std::min<int>(header.height, canvasLines));
    XbinHeader bounded = header;
    bounded.height = static_cast<std::uint16_t>(std::min<int>(header.height, canvasLines));
    decodeXbinCells(at, static_cast<std::size_t>(bytes.data() + bytes.size() - at), bounded,
                    [&](std::size_t n, std::uint8_t ch, std::uint8_t attr) {
                        const std::size_t column = n % width;
                        if (column < drawable && n < lastIndex)
                            canvas.line[n / width + 1][column] = Cell{ch, attr};
                    });
    cleanUpCharacters(1, bounded.height);
}
