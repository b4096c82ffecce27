/*
 * Reads TheDraw block-letter font files held in memory. readTdf checks the 20-byte header, then
 * walks the font records in turn until a zero byte ends them. Each record gives a name, a type, a
 * spacing, a glyph block length and a table of 94 glyph offsets into that block. readGlyph decodes
 * one letter strictly inside the block. A font with a bad name, type or spacing is refused with a
 * reason and the walk goes on, but a cut-short or unmarked record ends it. readTdfFile reads at
 * most kTdfMaxFileSize bytes from disk and hands them to readTdf.
 */
#include "loading/tdf_reader.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

namespace {

constexpr std::string_view kSignature = "TheDraw FONTS file";
constexpr std::size_t kHeaderSize = 20;
constexpr std::uint8_t kFontMarker[4] = {0x55, 0xAA, 0x00, 0xFF};
// Marker, name length and name, reserved, type, spacing, block length, offsets.
constexpr std::size_t kRecordHeadSize = 4 + 1 + kLetterNameLength + 4 + 1 + 1 + 2 + kLetterCount * 2;
// An entry of this value in a font's offset table means the font has no such letter, and readTdf
// skips it without a refusal.
constexpr std::uint16_t kNoGlyph = 0xFFFF;
constexpr std::uint8_t kRowEnd = 0x0D;
constexpr std::uint8_t kGlyphEnd = 0x00;
// A cell holding this character moves the column on but stays undrawn.
constexpr std::uint8_t kNothing = '&';

// Reads a little-endian 16-bit value from at and at+1; the callers' earlier size checks keep both
// bytes inside the span.
std::uint16_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Turns a letter index into its quoted character for messages: index 32 gives 0x21+32, so the text
// is 'A' in quotes.
std::string letterName(int index) {
    return std::string("'") + static_cast<char>(kLetterFirst + index) + "'";
}

// The glyph at offset in block; a reason in why when it is refused.
std::optional<LetterGlyph> readGlyph(std::span<const std::uint8_t> block, std::size_t offset, LetterFontType type,
                                     std::string& why) {
    // The width and height bytes must both lie inside the block before anything else is read from
    // it.
    if (offset + 2 > block.size()) {
        why = "its offset is past the glyph block";
        return std::nullopt;
    }
    LetterGlyph glyph;
    glyph.width = block[offset];
    glyph.height = block[offset + 1];
    if (glyph.width < 1 || glyph.width > kLetterMaxWidth || glyph.height < 1 || glyph.height > kLetterMaxHeight) {
        why = "its size " + std::to_string(glyph.width) + "x" + std::to_string(glyph.height) +
              " is not within 1x1 to 30x12";
        return std::nullopt;
    }
    // Every cell starts as an undrawn blank in attribute 7, so cells the data never reaches, such
    // as those after a short row, stay undrawn.
    glyph.cells.assign(static_cast<std::size_t>(glyph.width * glyph.height), LetterCell{});
    const bool colour = type == LetterFontType::Colour;
    int row = 0, column = 0;
    std::size_t at = offset + 2;
    // Each byte fills the current row from left to right; 0x0D starts the next row at column 0 and
    // 0x00 ends the glyph, so a glyph with no end byte in its block is refused. For example, the
    // bytes 2, 1, 'A', 'B', 0 give a 2x1 letter with both cells drawn in attribute 7.
    while (true) {
        if (at >= block.size()) {
            why = "it runs past the glyph block";
            return std::nullopt;
        }
        const std::uint8_t ch = block[at++];
        if (ch == kGlyphEnd) break;
        if (ch == kRowEnd) {
            ++row;
            column = 0;
            continue;
        }
        std::uint8_t attr = 7;
        // In a colour font each character is followed by its own attribute byte; the other types
        // keep attribute 7.
        if (colour) {
            if (at >= block.size()) {
                why = "it runs past the glyph block";
                return std::nullopt;
            }
            attr = block[at++];
        }
        // Cells past the letter's own size are not part of it.
        if (row < glyph.height && column < glyph.width) {
            LetterCell& cell = glyph.cells[static_cast<std::size_t>(row * glyph.width + column)];
            if (ch != kNothing) cell = {ch, attr, true};
        }
        ++column;
    }
    return glyph;
}

}  // namespace

// A character outside '!' to '~', such as a space, has no letter. A lower-case letter falls back
// to its capital only when the font has no glyph of its own for it.
const LetterGlyph* LetterFont::glyph(std::uint8_t ch) const {
    auto find = [this](int c) -> const LetterGlyph* {
        if (c < kLetterFirst || c >= kLetterFirst + kLetterCount) return nullptr;
        const auto& g = glyphs[static_cast<std::size_t>(c - kLetterFirst)];
        return g ? &*g : nullptr;
    };
    if (const LetterGlyph* own = find(ch)) return own;
    if (ch >= 'a' && ch <= 'z') return find(ch - 'a' + 'A');
    return nullptr;
}

int LetterFont::height() const {
    int tallest = 1;
    for (const auto& g : glyphs)
        if (g) tallest = std::max(tallest, g->height);
    return tallest;
}

const char* letterFontTypeName(LetterFontType type) {
    switch (type) {
        case LetterFontType::Outline: return "outline";
        case LetterFontType::Block: return "block";
        case LetterFontType::Colour: return "colour";
    }
    return "block";
}

TdfFile readTdf(std::span<const std::uint8_t> bytes) {
    TdfFile file;
    // Byte 0 must hold the signature's length plus one (19), bytes 1 to 18 the signature, and byte
    // 19 the value 0x1A.
    if (bytes.size() < kHeaderSize || bytes[0] != kSignature.size() + 1 ||
        std::memcmp(bytes.data() + 1, kSignature.data(), kSignature.size()) != 0 || bytes[19] != 0x1A) {
        file.refusals.push_back("not a TheDraw font file (no signature)");
        return file;
    }
    std::size_t at = kHeaderSize;
    for (int number = 1;; ++number) {
        const std::string which = "font " + std::to_string(number);
        // Running out of bytes before the zero end mark is refused, but the fonts already read are
        // kept.
        if (at >= bytes.size()) {
            file.refusals.push_back("the file ends without its end mark after " + std::to_string(number - 1) + " fonts");
            return file;
        }
        if (bytes[at] == 0x00) return file;   // the end; anything after it is no font
        // A record head is 4+1+12+4+1+1+2+94*2 = 213 bytes. It holds the marker at 0, the name
        // length at 4, the name at 5, the type at 21, the spacing at 22, the block length at 23
        // and the offset table at 25.
        if (bytes.size() - at < kRecordHeadSize) {
            file.refusals.push_back(which + ": its record is cut short");
            return file;
        }
        if (std::memcmp(bytes.data() + at, kFontMarker, sizeof kFontMarker) != 0) {
            file.refusals.push_back(which + ": no font record marker where one should start");
            return file;
        }
        const std::size_t recordAt = at;
        const std::size_t nameLength = bytes[at + 4];
        const int type = bytes[at + 21];
        const int spacing = bytes[at + 22];
        const std::size_t blockLength = word(bytes, at + 23);
        const std::size_t tableAt = at + 25;
        const std::size_t blockAt = at + kRecordHeadSize;
        // The record head check above keeps blockAt within the file, so this subtraction cannot
        // wrap.
        if (bytes.size() - blockAt < blockLength) {
            file.refusals.push_back(which + ": its glyph block is cut short");
            return file;
        }
        // Moving on before the checks below lets the walk skip a refused font and still read the
        // next record.
        at = blockAt + blockLength;   // the next record, whatever becomes of this one
        LetterFont font;
        const char* name = reinterpret_cast<const char*>(bytes.data() + recordAt + 5);
        // The name takes at most 12 bytes, is cut at its first zero byte, and shows non-printable
        // bytes as '?', so the messages hold only printable characters.
        font.name.assign(name, std::min(nameLength, kLetterNameLength));
        font.name.resize(std::strlen(font.name.c_str()));
        for (char& c : font.name)
            if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
        const std::string called = which + (font.name.empty() ? "" : " (" + font.name + ")");
        if (nameLength > kLetterNameLength) {
            file.refusals.push_back(called + ": its name is " + std::to_string(nameLength) + " long (at most 12)");
            continue;
        }
        if (type > 2) {
            file.refusals.push_back(called + ": unknown font type " + std::to_string(type));
            continue;
        }
        if (spacing > kLetterMaxSpacing) {
            file.refusals.push_back(called + ": letter spacing " + std::to_string(spacing) + " (at most 40)");
            continue;
        }
        font.type = static_cast<LetterFontType>(type);
        font.spacing = spacing;
        const std::span<const std::uint8_t> block = bytes.subspan(blockAt, blockLength);
        for (int i = 0; i < kLetterCount; ++i) {
            // Offsets count from the start of the glyph block, and readGlyph checks each one
            // against that block.
            const std::uint16_t offset = word(bytes, tableAt + static_cast<std::size_t>(i) * 2);
            if (offset == kNoGlyph) continue;
            std::string why;
            font.glyphs[static_cast<std::size_t>(i)] = readGlyph(block, offset, font.type, why);
            // A refused letter stays an empty optional while the rest of its font is kept.
            if (!why.empty()) font.refusedGlyphs.push_back(letterName(i) + ": " + why);
        }
        file.fonts.push_back(std::move(font));
    }
}

TdfFile readTdfFile(const std::string& path) {
    TdfFile file;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        file.refusals.push_back(path + ": " + std::strerror(errno));
        return file;
    }
    // One byte more than the limit is asked for, so a larger file shows up as got >
    // kTdfMaxFileSize without its size being known.
    std::vector<std::uint8_t> bytes(kTdfMaxFileSize + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    // A file shorter than the buffer ends the read with eof and fail set, which is expected here;
    // only bad marks a read error.
    if (in.bad()) {
        file.refusals.push_back(path + ": cannot be read");
        return file;
    }
    if (got > kTdfMaxFileSize) {
        file.refusals.push_back(path + ": larger than 4 MB, no font file");
        return file;
    }
    bytes.resize(got);
    return readTdf(bytes);
}
