/*
 * Produces XBin files. writeXbin builds an 11-byte header, then adds the palette and font only
 * when they differ from the standard ones. Each row's cells follow, either raw or compressed by
 * compressRow, and the buffer is flushed to the save once it passes 16 KiB.
 * xbinCompressedCellBytes runs the same compressRow over every row, so a caller can compare the
 * result with the raw size before choosing. Runs never cross a row's end and hold at most 64
 * cells.
 */
#include "saving/xbin_writer.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "console/text_colours.h"
#include "console/vga_look.h"
#include "core/canvas.h"
#include "loading/xbin_reader.h"
#include "platform/standard_data.h"
#include "saving/save_context.h"

namespace {

// A run's count is stored minus one in the low six bits of its type byte, so 64 is the largest
// count.
constexpr int kMaxRun = 64;
constexpr std::size_t kFlushAt = 16384;

// Counts the cells from `from` that match cells[from] under `same`; the result is at least 1 and
// at most kMaxRun or end - from.
int runOf(const Cell* cells, int from, int end, bool (*same)(Cell, Cell)) {
    int n = 1;
    while (from + n < end && n < kMaxRun && same(cells[from], cells[from + n])) ++n;
    return n;
}
bool sameCell(Cell a, Cell b) { return a == b; }
bool sameCharacter(Cell a, Cell b) { return a.ch == b.ch; }
bool sameAttribute(Cell a, Cell b) { return a.attr == b.attr; }

// One row: runs of equal cells, of one character or of one attribute where
// they save bytes, raw stretches between them.
void compressRow(const Cell* cells, int columns, std::vector<std::uint8_t>& out) {
    int i = 0;
    while (i < columns) {
        const int both = runOf(cells, i, columns, sameCell);
        const int character = runOf(cells, i, columns, sameCharacter);
        const int attribute = runOf(cells, i, columns, sameAttribute);
        // A run of equal cells takes 3 bytes at any length and is used from two cells. A run of
        // one attribute or one character takes 2 bytes plus one per cell and is used from three,
        // with the attribute run winning a tie.
        if (both >= 2) {
            out.insert(out.end(), {static_cast<std::uint8_t>(0xC0 | (both - 1)), cells[i].ch, cells[i].attr});
            i += both;
        } else if (attribute >= 3 && attribute >= character) {
            out.insert(out.end(), {static_cast<std::uint8_t>(0x80 | (attribute - 1)), cells[i].attr});
            for (int k = 0; k < attribute; ++k) out.push_back(cells[i + k].ch);
            i += attribute;
        } else if (character >= 3) {
            out.insert(out.end(), {static_cast<std::uint8_t>(0x40 | (character - 1)), cells[i].ch});
            for (int k = 0; k < character; ++k) out.push_back(cells[i + k].attr);
            i += character;
        } else {
            // The raw stretch grows until a cell where some run would start, so the next turn of
            // the loop takes that run. Example: cells A B C C give n = 2, byte 1, then A and B
            // raw.
            int n = 1;
            while (i + n < columns && n < kMaxRun && runOf(cells, i + n, columns, sameCell) < 2 &&
                   runOf(cells, i + n, columns, sameCharacter) < 3 && runOf(cells, i + n, columns, sameAttribute) < 3)
                ++n;
            out.push_back(static_cast<std::uint8_t>(n - 1));
            for (int k = 0; k < n; ++k) out.insert(out.end(), {cells[i + k].ch, cells[i + k].attr});
            i += n;
        }
    }
}

// The standard 8x16 font, with the program's glyphs 7-9 or the standard ones.
bool standardFont(const std::uint8_t* font) {
    constexpr std::size_t kGlyph = 16, kFirstOwn = 7 * kGlyph, kAfterOwn = 10 * kGlyph;
    // The copy with the interface glyphs stamped in is built once, on the first call.
    static const std::vector<std::uint8_t> stamped = [] {
        std::vector<std::uint8_t> f(vgaFont8x16, vgaFont8x16 + sizeof(PaletteAndFont::font));
        stampInterfaceGlyphs(f.data());
        return f;
    }();
    const auto same = [&](const std::uint8_t* reference, std::size_t from, std::size_t to) {
        return std::memcmp(font + from, reference + from, to - from) == 0;
    };
    // Glyphs 7-9 may match either the VGA glyphs or the stamped ones; every other byte must equal
    // the VGA font.
    return same(vgaFont8x16, 0, kFirstOwn) && same(vgaFont8x16, kAfterOwn, sizeof(PaletteAndFont::font)) &&
           (same(vgaFont8x16, kFirstOwn, kAfterOwn) || same(stamped.data(), kFirstOwn, kAfterOwn));
}

bool flush(SaveContext& save, std::vector<std::uint8_t>& out) {
    const bool written = writeSaveBytes(save, out.data(), static_cast<int>(out.size()));
    out.clear();
    return written;
}

}  // namespace

std::size_t xbinCompressedCellBytes(int columns, int rows, const LineTable& cells) {
    std::vector<std::uint8_t> row;
    std::size_t bytes = 0;
    for (int r = 1; r <= rows; ++r) {
        row.clear();
        compressRow(cells[r], columns, row);
        bytes += row.size();
    }
    return bytes;
}

void writeXbin(SaveContext& save, int columns, int rows, bool brightBackgrounds, bool compressed,
               const LineTable& cells, const StoredFont& stored, const PaletteAndFont& look) {
    constexpr int kLines = 16;
    const bool storedFont = !stored.empty();
    // A font that came from an XBin file is always written, even when the page's font is standard.
    const bool font = storedFont || !standardFont(look.font);
    const bool palette = !standardTextColours(look.palette);
    std::uint8_t flags = 0;
    if (palette) flags |= XbinHasPalette;
    if (font) flags |= XbinHasFont;
    if (compressed) flags |= XbinCompressed;
    if (brightBackgrounds) flags |= XbinNonBlink;
    // Only a stored font can set the 512-glyph flag; a page's own font is written as 256 glyphs of
    // 16 lines.
    if (storedFont && stored.glyphs == 512) flags |= XbinFont512;
    const int fontHeight = storedFont ? stored.height : kLines;

    // Header layout is "XBIN", byte 26, width and height as little-endian 16-bit values, then font
    // height and flags; 80 columns becomes 80, 0.
    std::vector<std::uint8_t> out = {'X', 'B', 'I', 'N', 26,
                                     static_cast<std::uint8_t>(columns), static_cast<std::uint8_t>(columns >> 8),
                                     static_cast<std::uint8_t>(rows), static_cast<std::uint8_t>(rows >> 8),
                                     static_cast<std::uint8_t>(fontHeight), flags};
    if (palette)
        for (int c = 0; c < 16; ++c)
            for (int k = 0; k < 3; ++k) out.push_back(look.palette[3 * colourDacIndex[c] + k] & 0x3F);
    if (font && storedFont) out.insert(out.end(), stored.bits.begin(), stored.bits.end());
    else if (font) out.insert(out.end(), look.font, look.font + sizeof look.font);

    for (int row = 1; row <= rows; ++row) {
        const Cell* line = cells[row];
        if (compressed) compressRow(line, columns, out);
        else
            for (int c = 0; c < columns; ++c) out.insert(out.end(), {line[c].ch, line[c].attr});
        // A failed flush stops the writing at once; the buffer is cleared either way.
        if (out.size() >= kFlushAt && !flush(save, out)) return;
    }
    if (!out.empty()) flush(save, out);
}
