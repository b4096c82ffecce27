/*
 * Builds a letter-font file in memory and returns its bytes. The file is a fixed signature line,
 * then one block for each font, then a closing zero byte. Each font block has a header (marker
 * bytes, a padded name, the type and the spacing), a table of 16-bit offsets for kLetterCount
 * letters, and the glyph data. glyphBytes encodes a single glyph, and writeTdf places those
 * encodings one after another and records where each one starts.
 */
#include "saving/tdf_writer.h"
#include <algorithm>
#include <string_view>

namespace {

// Writes the low byte first, so 0x1234 becomes 34 12.
void putWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Starts with the width and height, separates rows with 0x0D and ends with 0x00. Each row stops at
// its last drawn cell; undrawn cells before that point are written as '&'. For colour fonts, every
// character is followed by its attribute.
std::vector<std::uint8_t> glyphBytes(const LetterGlyph& glyph, LetterFontType type) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(glyph.width), static_cast<std::uint8_t>(glyph.height)};
    for (int row = 0; row < glyph.height; ++row) {
        if (row > 0) out.push_back(0x0D);
        // In a row with no drawn cells, last reaches -1 and nothing is written, so two 0x0D bytes
        // end up next to each other.
        int last = glyph.width - 1;
        while (last >= 0 && !glyph.at(last, row).drawn) --last;
        for (int column = 0; column <= last; ++column) {
            const LetterCell& cell = glyph.at(column, row);
            std::uint8_t ch = cell.drawn ? cell.ch : std::uint8_t{'&'};
            // Bytes the reader takes as row or letter ends stand as hard blanks.
            if (cell.drawn && (ch == 0x00 || ch == 0x0D)) ch = kHardBlank;
            out.push_back(ch);
            if (type == LetterFontType::Colour) out.push_back(cell.attr);
        }
    }
    out.push_back(0x00);
    return out;
}

}  // namespace

std::vector<std::uint8_t> writeTdf(const std::vector<LetterFont>& fonts) {
    constexpr std::string_view signature = "TheDraw FONTS file";
    std::vector<std::uint8_t> out;
    out.push_back(static_cast<std::uint8_t>(signature.size() + 1));
    for (const char c : signature) out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0x1A);
    for (const LetterFont& font : fonts) {
        std::vector<std::uint8_t> block;
        // Letters that have no glyph, or that do not fit, keep the offset 0xFFFF.
        std::vector<std::uint16_t> offsets(kLetterCount, 0xFFFF);
        for (int i = 0; i < kLetterCount; ++i) {
            const auto& glyph = font.glyphs[static_cast<std::size_t>(i)];
            if (!glyph) continue;
            const std::vector<std::uint8_t> bytes = glyphBytes(*glyph, font.type);
            // Offsets are 16-bit, so the first glyph that would push the block past 0xFFFF ends
            // the font's loop. That letter and every later letter keep 0xFFFF.
            if (block.size() + bytes.size() > 0xFFFF) break;
            offsets[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(block.size());
            block.insert(block.end(), bytes.begin(), bytes.end());
        }
        out.insert(out.end(), {0x55, 0xAA, 0x00, 0xFF});
        // The name is cut to kLetterNameLength bytes and padded with zeros, so the header is the
        // same size whatever the name's length.
        const std::size_t nameLength = std::min(font.name.size(), kLetterNameLength);
        out.push_back(static_cast<std::uint8_t>(nameLength));
        for (std::size_t i = 0; i < kLetterNameLength; ++i)
            out.push_back(i < nameLength ? static_cast<std::uint8_t>(font.name[i]) : std::uint8_t{0});
        out.insert(out.end(), 4, std::uint8_t{0});
        out.push_back(static_cast<std::uint8_t>(font.type));
        // The spacing is clamped to 0..kLetterMaxSpacing before being narrowed to one byte.
        out.push_back(static_cast<std::uint8_t>(std::clamp(font.spacing, 0, kLetterMaxSpacing)));
        // The block's size comes first, then one offset for each letter, in letter order.
        putWord(out, static_cast<std::uint16_t>(block.size()));
        for (std::uint16_t offset : offsets) putWord(out, offset);
        out.insert(out.end(), block.begin(), block.end());
    }
    // Closes the file; with an empty font list, the file is just the signature line and this byte.
    out.push_back(0x00);
    return out;
}
