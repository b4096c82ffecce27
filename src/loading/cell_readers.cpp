#include "loading/cell_readers.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>
#include "console/vga_look.h"
#include "core/canvas.h"
#include "loading/load_context.h"
#include "loading/load_handle.h"
#include "loading/sauce.h"

namespace {

constexpr int kArtworxHeaderSize = 1 + 192 + 4096;
// Picture data is copied in blocks of about this many bytes: 100 lines of
// 80 columns or 50 of 160, so a line never straddles two blocks.
constexpr long kCellBlockSize = 16000;

constexpr int kIcedrawHeaderSize = 12;
constexpr long kIcedrawGridColumns = 80;
constexpr long kIcedrawCells = 15919;
constexpr int kIcedrawCleanLines = 200;
constexpr std::uint16_t kIcedrawRunWord = 1;

bool isUnshownCharacter(std::uint8_t ch) {
    return ch == 0 || ch == 7 || ch == 8 || ch == 9 || ch == 10 || ch == 13 || ch == 26;
}

// The load file read through a block buffer, for the iCEDraw stream.
class LoadFileBytes {
public:
    explicit LoadFileBytes(const LoadContext& load) : load_(load) {}
    // Copies up to count bytes; answers how many there were.
    int take(std::uint8_t* out, int count) {
        int copied = 0;
        while (copied < count) {
            if (position_ == available_ && !refill()) break;
            const int n = std::min(count - copied, available_ - position_);
            std::memcpy(out + copied, buffer_ + position_, static_cast<std::size_t>(n));
            position_ += n;
            copied += n;
        }
        return copied;
    }

    bool word(std::uint16_t& value) {
        std::uint8_t bytes[2];
        if (take(bytes, 2) < 2) return false;
        value = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
        return true;
    }

private:
    bool refill() {
        available_ = readLoadBytes(load_, buffer_, sizeof buffer_);
        position_ = 0;
        return available_ > 0;
    }

    const LoadContext& load_;
    std::uint8_t buffer_[16384];
    int available_ = 0;
    int position_ = 0;
};

}  // namespace

void cleanUpCharacters(int firstLine, int lastLine, Document& doc) {
    lastLine = std::min(lastLine, static_cast<int>(doc.lines));
    for (int l = std::max(firstLine, 1); l <= lastLine; ++l)
        for (int c = 1; c <= doc.width; ++c)
            if (isUnshownCharacter(doc.cell(c, l).ch)) doc.cell(c, l).ch = 32;
}

void readBinary(LoadContext& load, bool artworxHeader, Document& doc) {
    long dataSize = static_cast<long>(doc.file.dataSize);
    if (artworxHeader) {
        std::uint8_t header[kArtworxHeaderSize];
        // A header cut short loads nothing.
        if (readLoadBytes(load, header, kArtworxHeaderSize) != kArtworxHeaderSize) return;
        std::memcpy(doc.look.palette, header + 1, 192);
        std::memcpy(doc.look.font, header + 1 + 192, 4096);
        dataSize -= kArtworxHeaderSize;
    }
    // Lines as wide as the picture's SAUCE record says: a picture wider than
    // the canvas keeps its lines (the canvas gets their first columns), a
    // narrower one fills the canvas's first columns.
    const int pictureWidth = load.pictureColumns > 0 ? load.pictureColumns : doc.width;
    const int drawnWidth = std::min<int>(doc.width, pictureWidth);
    const long lineBytes = pictureWidth * 2L;
    const long fileLines = dataSize > 0 ? dataSize / lineBytes : 0;
    load.pictureLines = static_cast<int>(std::min<long>(fileLines, std::numeric_limits<int>::max()));
    const long lines = std::min<long>(fileLines, doc.lines);

    // Blocks of whole lines: 100 lines of 80 columns, or one line of a wider picture.
    const long linesPerBlock = std::max(1L, kCellBlockSize / lineBytes);
    std::vector<std::uint8_t> block(static_cast<std::size_t>(linesPerBlock * lineBytes));
    int loaded = 0;
    while (loaded < lines) {
        const long wanted = std::min<long>(linesPerBlock, lines - loaded);
        const int got = readLoadBytes(load, block.data(), static_cast<int>(wanted * lineBytes));
        const int whole = static_cast<int>(got / lineBytes);
        for (int i = 0; i < whole; ++i) {
            Cell* line = doc.cells[loaded + 1 + i];
            const std::uint8_t* bytes = block.data() + i * lineBytes;
            for (int c = 0; c < drawnWidth; ++c) line[c] = Cell{bytes[2 * c], bytes[2 * c + 1]};
        }
        loaded += whole;
        if (whole < wanted) break;
    }
    cleanUpCharacters(1, loaded, doc);
}

void readIcedraw(LoadContext& load, Document& doc) {
    LoadFileBytes file(load);
    std::uint8_t header[kIcedrawHeaderSize];
    if (file.take(header, kIcedrawHeaderSize) < kIcedrawHeaderSize) return;

    const long drawable = static_cast<long>(doc.lines) * kIcedrawGridColumns;
    long n = 0;
    long shownEnd = 0;  // just past the last cell of the stream that is not blank
    bool streamComplete = true;
    while (n < kIcedrawCells) {
        std::uint16_t word = 0, count = 1;
        if (!file.word(word) || (word == kIcedrawRunWord && !(file.word(count) && file.word(word)))) {
            streamComplete = false;
            break;
        }
        const Cell cell = word == 0 ? Cell{0, 7}
                                    : Cell{static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
        const long end = std::min(n + count, drawable);
        for (long p = n; p < end; ++p)
            doc.cell(static_cast<int>(p % kIcedrawGridColumns) + 1, static_cast<int>(p / kIcedrawGridColumns) + 1) = cell;
        n += count;
        if (cell.attr != blankCell.attr || !(cell.ch == 32 || isUnshownCharacter(cell.ch))) shownEnd = n;
    }
    // A last run may reach past the canvas's last line.
    load.pictureLines = static_cast<int>((shownEnd + kIcedrawGridColumns - 1) / kIcedrawGridColumns);

    if (streamComplete) {
        file.take(doc.look.font, 4096);
        std::uint8_t colours[48];
        const int got = file.take(colours, sizeof colours);
        for (int i = 0; i < got; ++i) doc.look.palette[colourDacIndex[i / 3] * 3 + i % 3] = colours[i];
    }
    // The grid of 15,919 cells ends in line 200; a run that overshoots it
    // keeps its characters as they are.
    cleanUpCharacters(1, kIcedrawCleanLines, doc);
}
