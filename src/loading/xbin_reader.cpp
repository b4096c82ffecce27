/*
 * Reads XBin pictures from the load's open file. checkHeader checks the 11-byte header and that
 * the announced palette and font fit in the file; parseXbinHeader uses it on memory and
 * xbinRefusal on the open file before the page is touched. readXbin then reads through
 * PictureBytes in 64 KB blocks, up to doc.file.dataSize. It takes the header, then the palette
 * into the look's DAC entries, then the font into the look's 16-line glyphs. Last, decodeXbinCells
 * passes each cell, by index, to a callback that places it on the document.
 */
#include "loading/xbin_reader.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include "console/vga_look.h"
#include "core/canvas.h"
#include "loading/load_context.h"
#include "loading/load_handle.h"
#include "loading/sauce.h"

namespace {

constexpr char kSignature[5] = {'X', 'B', 'I', 'N', 26};
// A taller font is cut to these lines and a lower one is padded with zero lines.
constexpr int kFontLines = 16;  // lines of a glyph in activeFont

// A picture without a font always passes; a font passes only with 256 glyphs of 8, 14 or 16 lines.
bool showableFont(const XbinHeader& header) {
    if (!(header.flags & XbinHasFont)) return true;
    const int h = header.fontHeight;
    return header.glyphs() == 256 && (h == 8 || h == 14 || h == 16);
}

// The picture bytes of the open load file (everything before the SAUCE
// record), read in blocks.
class PictureBytes {
public:
    PictureBytes(const LoadContext& load, std::uint64_t size) : load_(load), left_(size) {}
    // Answers -1 once the byte budget is used up or a read gives nothing.
    int next() {
        if (position_ == available_ && !refill()) return -1;
        return buffer_[position_++];
    }
    // Copies count bytes; false when the data ends first.
    bool take(std::uint8_t* out, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const int b = next();
            if (b < 0) return false;
            out[i] = static_cast<std::uint8_t>(b);
        }
        return true;
    }

private:
    // Reads no more than left_, so the bytes past the given size, such as a SAUCE record, are
    // never taken. left_ falls only by what was actually read.
    bool refill() {
        const int wanted = static_cast<int>(std::min<std::uint64_t>(left_, sizeof buffer_));
        available_ = wanted > 0 ? readLoadBytes(load_, buffer_, wanted) : 0;
        position_ = 0;
        left_ -= static_cast<std::uint64_t>(available_);
        return available_ > 0;
    }

    const LoadContext& load_;
    // readXbin creates this object with make_unique, which keeps the 64 KB buffer off the stack.
    std::uint8_t buffer_[65536];
    std::uint64_t left_;
    int available_ = 0;
    int position_ = 0;
};

}  // namespace

namespace {

// The header from the first available bytes, the sizes against total bytes.
std::string checkHeader(const std::uint8_t* data, std::size_t available, std::size_t total, XbinHeader& header) {
    // Resetting first means a refused header leaves no fields from an earlier call.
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
    // available is what was read and total is the file's size. For example, a palette and a
    // 16-line, 256-glyph font need 11+48+4096 = 4155 bytes.
    if (total < kXbinHeaderSize + header.paletteBytes()) return "the XBin palette is cut short";
    if (total < kXbinHeaderSize + header.paletteBytes() + header.fontBytes()) return "the XBin font is cut short";
    return {};
}

}  // namespace

std::string parseXbinHeader(const std::uint8_t* data, std::size_t size, XbinHeader& header) {
    return checkHeader(data, size, size, header);
}

std::string xbinRefusal(const LoadContext& load) {
    std::uint8_t start[kXbinHeaderSize] = {};
    // Seeking to 0 both before and after leaves the reader at the file's start whatever happened
    // here.
    seekLoadFile(load, 0);
    const int got = readLoadBytes(load, start, kXbinHeaderSize);
    seekLoadFile(load, 0);
    XbinHeader header;
    std::string problem = checkHeader(start, static_cast<std::size_t>(got),
                                      static_cast<std::size_t>(loadFileSize(load)), header);
    if (problem.empty() && !load.xbinAcceptsAnyFont && !showableFont(header))
        problem = header.glyphs() == 512
                      ? "its font has 512 characters, which text mode cannot show"
                      : "its font is " + std::to_string(header.fontHeight) +
                            " lines high, which text mode cannot show (only 8, 14 or 16)";
    return problem;
}

void readXbin(LoadContext& load, Document& doc) {
    // Cleared first so that an early return leaves no header or font from an earlier load.
    load.xbinFont = StoredFont{};
    load.xbinHeader = XbinHeader{};
    const std::uint64_t size = doc.file.dataSize;
    auto bytes = std::make_unique<PictureBytes>(load, size);
    std::uint8_t start[kXbinHeaderSize];
    if (!bytes->take(start, sizeof start)) return;
    XbinHeader header;
    if (!checkHeader(start, sizeof start, size, header).empty()) return;
    load.xbinHeader = header;

    if (header.flags & XbinHasPalette) {
        std::uint8_t palette[48];
        if (!bytes->take(palette, sizeof palette)) return;
        // Byte i is colour i/3's red, green or blue (i%3), masked to 6 bits and stored in the DAC
        // entry colourDacIndex gives for that colour. For example, i=5 is colour 1's blue.
        for (int i = 0; i < 48; ++i) doc.look.palette[colourDacIndex[i / 3] * 3 + i % 3] = palette[i] & 0x3F;
    }
    if (header.flags & XbinHasFont) {
        StoredFont& stored = load.xbinFont;
        stored.height = header.fontHeight;
        stored.glyphs = header.glyphs();
        stored.bits.resize(header.fontBytes());
        // The stored copy keeps the whole font, 512 glyphs included, while only the first 256
        // glyphs reach the look below.
        if (!bytes->take(stored.bits.data(), stored.bits.size())) return;
        const std::uint8_t* at = stored.bits.data();
        const int lines = std::min<int>(header.fontHeight, kFontLines);
        for (int g = 0; g < 256; ++g) {
            std::uint8_t* glyph = doc.look.font + g * kFontLines;
            std::memset(glyph, 0, kFontLines);
            std::memcpy(glyph, at + static_cast<std::size_t>(g) * header.fontHeight, static_cast<std::size_t>(lines));
        }
    }

    load.pictureLines = header.height;
    load.pictureColumns = header.width;
    const std::uint64_t width = header.width;
    // Cells past the document's width are skipped but still read, so that each index still maps to
    // its own line.
    const std::uint64_t drawable = std::min<std::uint64_t>(width, static_cast<std::uint64_t>(doc.width));
    // A growing document (a conversion) gets its lines as the cells come, so
    // a header that promises more than the file holds costs nothing.
    XbinHeader bounded = header;
    // For a document that does not grow, decoding stops at its last line, so the rest of the file
    // is never read.
    if (!doc.grows) bounded.height = static_cast<std::uint16_t>(std::min<int>(header.height, doc.lines));
    decodeXbinCells(bounded, [&] { return bytes->next(); },
                    [&](std::uint64_t n, std::uint8_t ch, std::uint8_t attr) {
                        const std::uint64_t column = n % width;
                        const int line = static_cast<int>(n / width) + 1;
                        // The bounded height keeps line within doc.lines on a document that does
                        // not grow, so only a growing document reaches grow.
                        if (line > doc.lines) doc.grow(line);
                        if (column < drawable) doc.cells.line[line][column] = Cell{ch, attr};
                    });
}
