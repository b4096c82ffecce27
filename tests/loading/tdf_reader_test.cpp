/*
 * Tests readTdf, which parses font files into LetterFonts and collects refusals for the whole file
 * and for single glyphs, using byte-built input. header, record and file assemble the bytes, and
 * shape renders a parsed glyph as text for comparison. The cases cover the three font types, small
 * letters falling back to capitals, the end mark, broken records and glyphs, and a round trip
 * through writeTdf. Some broken records stop the read, while others are skipped so that the next
 * record is still read.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "loading/tdf_reader.h"
#include "saving/tdf_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes header() {
    Bytes out{0x13};
    for (char c : std::string("TheDraw FONTS file")) out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0x1A);
    return out;
}

// A font record: glyphs by character, each its bytes (width, height, cells ...);
// offsets may be given in place of the real ones.
Bytes record(const std::string& name, int type, int spacing, const std::map<char, Bytes>& glyphs,
             const std::map<char, std::uint16_t>& offsetOverrides = {}) {
    Bytes block;
    // One offset for each character from 0x21 through 0x7E (94 slots); 0xFFFF marks a character
    // with no glyph.
    std::vector<std::uint16_t> offsets(94, 0xFFFF);
    for (const auto& [ch, bytes] : glyphs) {
        // An offset is where the glyph starts within the glyph block, so the first glyph gets 0.
        offsets[static_cast<std::size_t>(ch - 0x21)] = static_cast<std::uint16_t>(block.size());
        block.insert(block.end(), bytes.begin(), bytes.end());
    }
    // Overrides are applied last, so they can point anywhere, for instance past the block's end.
    for (const auto& [ch, offset] : offsetOverrides) offsets[static_cast<std::size_t>(ch - 0x21)] = offset;
    // After the marker bytes comes the name length, then 12 name bytes padded with zeros, four
    // zero bytes, type, spacing and the block size, low byte first. That header with its offsets
    // is 213 bytes before the block.
    Bytes out{0x55, 0xAA, 0x00, 0xFF, static_cast<std::uint8_t>(name.size())};
    for (std::size_t i = 0; i < 12; ++i) out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    out.insert(out.end(), {0, 0, 0, 0, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(spacing),
                           static_cast<std::uint8_t>(block.size() & 0xFF), static_cast<std::uint8_t>(block.size() >> 8)});
    for (std::uint16_t offset : offsets) out.insert(out.end(), {static_cast<std::uint8_t>(offset & 0xFF), static_cast<std::uint8_t>(offset >> 8)});
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

Bytes file(std::initializer_list<Bytes> records, bool terminated = true) {
    Bytes out = header();
    for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    // The trailing 0x00 is the end mark that ends the list of records.
    if (terminated) out.push_back(0x00);
    return out;
}

// The cells of a glyph as text: the character, '.' where nothing is drawn.
std::string shape(const LetterGlyph& glyph) {
    std::string out;
    for (int y = 0; y < glyph.height; ++y) {
        // Rows are joined with '/', and cells not drawn show as '.'.
        if (y) out += '/';
        for (int x = 0; x < glyph.width; ++x) out += glyph.at(x, y).drawn ? static_cast<char>(glyph.at(x, y).ch) : '.';
    }
    return out;
}

// A 3x2 block letter: a hard blank, '&' (nothing), a short second row.
const Bytes kBlockA{3, 2, 'X', 0xFF, 'X', 0x0D, '&', 'X', 0x00};

TEST(TdfReader, ReadsEachTypeWithHardBlanksAndEndMarks) {
    const Bytes colourB{2, 1, 0xDB, 0x4E, 0xFF, 0x1F, 0x00};
    const Bytes outlineC{2, 2, 'E', 'F', 0x0D, 'G', '@', 0x00};
    const TdfFile tdf = readTdf(file({record("BLOCKY", 1, 2, {{'A', kBlockA}}), record("HUES", 2, 0, {{'B', colourB}}),
                                      record("LINES", 0, 40, {{'C', outlineC}})}));
    ASSERT_TRUE(tdf.refusals.empty()) << tdf.refusals.front();
    ASSERT_EQ(tdf.fonts.size(), 3u);
    const LetterFont& block = tdf.fonts[0];
    EXPECT_EQ(block.name, "BLOCKY");
    EXPECT_EQ(block.type, LetterFontType::Block);
    EXPECT_EQ(block.spacing, 2);
    ASSERT_NE(block.glyph('A'), nullptr);
    // The row end byte cuts the first row after three cells. In the second row '&' is not drawn
    // and the missing third cell pads as '.', giving ".X.".
    EXPECT_EQ(shape(*block.glyph('A')), std::string("X\xFFX/.X."));
    EXPECT_EQ(block.glyph('a'), block.glyph('A'));   // small letters fall back to capitals
    EXPECT_EQ(block.glyph('B'), nullptr);            // 0xFFFF: no glyph
    EXPECT_EQ(block.height(), 2);

    const LetterFont& colour = tdf.fonts[1];
    EXPECT_EQ(colour.type, LetterFontType::Colour);
    const LetterGlyph& b = *colour.glyph('B');
    // A colour glyph stores a character and an attribute for each cell, and a hard blank is kept
    // with its attribute.
    EXPECT_EQ(b.at(0, 0), (LetterCell{0xDB, 0x4E, true}));
    EXPECT_EQ(b.at(1, 0), (LetterCell{0xFF, 0x1F, true}));

    const LetterFont& outline = tdf.fonts[2];
    EXPECT_EQ(outline.type, LetterFontType::Outline);
    EXPECT_EQ(outline.spacing, 40);
    // In an outline font '@' is drawn as itself.
    EXPECT_EQ(shape(*outline.glyph('C')), "EF/G@");
}

TEST(TdfReader, StopsAtTheEndMarkAndIgnoresWhatFollows) {
    Bytes bytes = file({record("ONE", 1, 1, {{'A', kBlockA}})});
    const Bytes garbage = record("TWO", 1, 1, {{'A', kBlockA}});
    // A full record placed after the end mark must not be read.
    bytes.insert(bytes.end(), garbage.begin(), garbage.end());
    const TdfFile tdf = readTdf(bytes);
    EXPECT_TRUE(tdf.refusals.empty());
    ASSERT_EQ(tdf.fonts.size(), 1u);
    EXPECT_EQ(tdf.fonts[0].name, "ONE");
}

TEST(TdfReader, RefusesBrokenFontsAndGlyphsWithAReason) {
    const Bytes good = record("GOOD", 1, 1, {{'A', kBlockA}});
    Bytes cutShort = good;
    // At 100 bytes the record ends inside its 213-byte header and offset table.
    cutShort.resize(100);
    Bytes badMarker = good;
    // Breaks the second marker byte.
    badMarker[1] = 0x00;
    Bytes longName = good;
    // Sets the name length byte to 13, one past the 12 name bytes.
    longName[4] = 13;
    struct Case {
        const char* what;
        Bytes bytes;
        std::size_t fonts;      // fonts read
        const char* refusal;    // part of the first file-level refusal, "" for none
    };
    const Case cases[] = {
        {"no signature", Bytes{0x13, 'T', 'h', 'e'}, 0, "no signature"},
        {"record cut short", file({good, cutShort}, false), 1, "cut short"},
        {"glyph block cut short", [&] { Bytes b = file({good}, false); b.resize(b.size() - 3); return b; }(), 0,
         "cut short"},
        {"no end mark", file({good}, false), 1, "without its end mark"},
        {"bad marker", file({good, badMarker}), 1, "marker"},
        {"name too long", file({longName, good}), 1, "name is 13 long"},
        {"unknown type", file({record("T", 3, 1, {{'A', kBlockA}}), good}), 1, "font type 3"},
        {"spacing over 40", file({record("S", 1, 41, {{'A', kBlockA}}), good}), 1, "spacing 41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TdfFile tdf = readTdf(c.bytes);
        EXPECT_EQ(tdf.fonts.size(), c.fonts);
        ASSERT_FALSE(tdf.refusals.empty());
        // Matching part of the text keeps the test from depending on the full wording of a
        // refusal.
        EXPECT_NE(tdf.refusals.front().find(c.refusal), std::string::npos) << tdf.refusals.front();
    }
}

TEST(TdfReader, RefusesBrokenGlyphsAndKeepsTheOthers) {
    const Bytes tooWide{31, 1, 'X', 0x00};
    const Bytes tooTall{1, 13, 'X', 0x00};
    const Bytes runsPast{2, 1, 'X', 'X'};              // no end byte before the block ends
    const Bytes colourCut{1, 1, 'X'};                   // a colour cell without its attribute
    const TdfFile tdf = readTdf(file({
        record("G", 1, 1, {{'A', kBlockA}, {'B', tooWide}, {'C', tooTall}, {'Z', runsPast}}, {{'D', 0x4000}}),
        record("C", 2, 1, {{'A', colourCut}}),
    }));
    ASSERT_EQ(tdf.fonts.size(), 2u);
    const LetterFont& font = tdf.fonts[0];
    EXPECT_NE(font.glyph('A'), nullptr);
    // font.glyph takes the character as an unsigned byte.
    for (char ch : {'B', 'C', 'D', 'Z'}) EXPECT_EQ(font.glyph(static_cast<std::uint8_t>(ch)), nullptr) << ch;
    ASSERT_EQ(font.refusedGlyphs.size(), 4u);
    // Glyph refusals come in character order, B, C, D, Z, so D is third and Z fourth.
    EXPECT_NE(font.refusedGlyphs[0].find("'B': its size 31x1"), std::string::npos) << font.refusedGlyphs[0];
    EXPECT_NE(font.refusedGlyphs[2].find("'D': its offset is past"), std::string::npos) << font.refusedGlyphs[2];
    EXPECT_NE(font.refusedGlyphs[3].find("'Z': it runs past"), std::string::npos) << font.refusedGlyphs[3];
    // A refused glyph leaves its font in place, so font C is read but has no 'A'.
    EXPECT_EQ(tdf.fonts[1].glyph('A'), nullptr);
}

TEST(TdfReader, ReadsBackWhatTheWriterWrote) {
    const TdfFile first = readTdf(file({record("BLOCKY", 1, 2, {{'A', kBlockA}}),
                                        record("HUES", 2, 0, {{'B', {2, 1, 0xDB, 0x4E, 0xFF, 0x1F, 0x00}}})}));
    const TdfFile again = readTdf(writeTdf(first.fonts));
    ASSERT_TRUE(again.refusals.empty());
    ASSERT_EQ(again.fonts.size(), 2u);
    for (std::size_t f = 0; f < 2; ++f) {
        EXPECT_EQ(again.fonts[f].name, first.fonts[f].name);
        EXPECT_EQ(again.fonts[f].type, first.fonts[f].type);
        EXPECT_EQ(again.fonts[f].spacing, first.fonts[f].spacing);
        // Every glyph slot must match in presence, and the present ones in their cells.
        for (std::size_t g = 0; g < first.fonts[f].glyphs.size(); ++g) {
            ASSERT_EQ(again.fonts[f].glyphs[g].has_value(), first.fonts[f].glyphs[g].has_value());
            if (first.fonts[f].glyphs[g]) {
                EXPECT_EQ(again.fonts[f].glyphs[g]->cells, first.fonts[f].glyphs[g]->cells);
            }
        }
    }
}

}  // namespace
