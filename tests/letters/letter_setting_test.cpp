#include <gtest/gtest.h>
#include <string>
#include "letters/letter_setting.h"
#include "letters/shipped_fonts.h"
#include "loading/tdf_reader.h"

namespace {

// A tiny font of the given type: 'A' 2x2 with a hole (plain space) and a hard
// blank, 'B' 1x1, spacing 1.
LetterFont tinyFont(LetterFontType type) {
    LetterFont font;
    font.name = "TINY";
    font.type = type;
    font.spacing = 1;
    LetterGlyph a{2, 2, {{'E', 0x1E, true}, {'F', 0x2F, true}, {' ', 0x30, true}, {kHardBlank, 0x4A, true}}};
    LetterGlyph b{1, 1, {{'@', 0x5C, true}}};
    font.glyphs['A' - kLetterFirst] = a;
    font.glyphs['B' - kLetterFirst] = b;
    return font;
}

TEST(LetterSetting, EachTypeDrawsItsCellsItsOwnWay) {
    const SetCell none{};
    auto cell = [](std::uint8_t ch, std::uint8_t attr) { return SetCell{{ch, attr}, true}; };
    struct Case {
        LetterFontType type;
        OutlineStyle style;
        SetCell cells[4];
    };
    const Case cases[] = {
        // Colour fonts keep every cell and attribute; a hard blank is a space.
        {LetterFontType::Colour, OutlineStyle::Single, {cell('E', 0x1E), cell('F', 0x2F), cell(' ', 0x30), cell(' ', 0x4A)}},
        // Block fonts take the artist's colour; a plain space draws nothing.
        {LetterFontType::Block, OutlineStyle::Single, {cell('E', 0x07), cell('F', 0x07), none, cell(' ', 0x07)}},
        // Outline fonts draw their parts (E top-left, F top-right corner) in the style.
        {LetterFontType::Outline, OutlineStyle::Single, {cell(0xDA, 0x07), cell(0xBF, 0x07), none, cell(' ', 0x07)}},
        {LetterFontType::Outline, OutlineStyle::Double, {cell(0xC9, 0x07), cell(0xBB, 0x07), none, cell(' ', 0x07)}},
        {LetterFontType::Outline, OutlineStyle::Rounded, {cell('.', 0x07), cell('.', 0x07), none, cell(' ', 0x07)}},
        {LetterFontType::Outline, OutlineStyle::Blocks, {cell(0xDB, 0x07), cell(0xDB, 0x07), none, cell(' ', 0x07)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + static_cast<int>(c.style));
        const LetterFont font = tinyFont(c.type);
        const SetLetters set = setLetter(font, *font.glyph('A'), 0x07, c.style);
        ASSERT_EQ(set.width, 2);
        ASSERT_EQ(set.height, 2);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(set.cells[static_cast<std::size_t>(i)], c.cells[i]) << i;
    }
    // An outline font's fill is a space; a block font's '@' is itself.
    EXPECT_EQ(setLetter(tinyFont(LetterFontType::Outline), *tinyFont(LetterFontType::Outline).glyph('B'), 7,
                        OutlineStyle::Single).cells[0], cell(' ', 7));
    EXPECT_EQ(setLetter(tinyFont(LetterFontType::Block), *tinyFont(LetterFontType::Block).glyph('B'), 7,
                        OutlineStyle::Single).cells[0], cell('@', 7));
}

TEST(LetterSetting, TextAdvancesByWidthAndSpacingAndStacksRows) {
    const LetterFont font = tinyFont(LetterFontType::Colour);
    // "AB A": A at 0, B at 3 (2 + spacing 1), a space of 3 from 5, A at 8; a
    // second row "b" (small letter: the capital) two lines down.
    const SetLetters set = setText(font, "AB A\nb?", 7, OutlineStyle::Single);
    EXPECT_EQ(set.width, 10);
    EXPECT_EQ(set.height, 4);
    std::string drawn;
    for (int y = 0; y < set.height; ++y) {
        if (y) drawn += '/';
        for (int x = 0; x < set.width; ++x) drawn += set.at(x, y).drawn ? static_cast<char>(set.at(x, y).cell.ch) : '.';
    }
    EXPECT_EQ(drawn, "EF.@....EF/  ......  /@........./..........");
}

TEST(LetterSetting, TheShippedFontsHaveTheirLettersAndReadBackWhole) {
    const TdfFile shipped = readTdf(shippedFontFile());
    ASSERT_TRUE(shipped.refusals.empty());
    ASSERT_EQ(shipped.fonts.size(), 3u);
    const LetterFontType types[] = {LetterFontType::Block, LetterFontType::Colour, LetterFontType::Outline};
    for (std::size_t f = 0; f < 3; ++f) {
        const LetterFont& font = shipped.fonts[f];
        SCOPED_TRACE(font.name);
        EXPECT_EQ(font.type, types[f]);
        EXPECT_TRUE(font.refusedGlyphs.empty());
        EXPECT_EQ(font.height(), 3);
        for (char ch : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!?.,:-'"))
            EXPECT_NE(font.glyph(static_cast<std::uint8_t>(ch)), nullptr) << ch;
    }
    // The outline font's box drawing became parts: 'A' starts with a top-left corner and a top edge.
    const LetterGlyph& a = *shipped.fonts[2].glyph('A');
    EXPECT_EQ(a.at(0, 0).ch, 'E');
    EXPECT_EQ(a.at(1, 0).ch, 'A');
    // The colour font's rows run yellow, light red, red.
    const LetterGlyph& fire = *shipped.fonts[1].glyph('A');
    EXPECT_EQ(fire.at(0, 0).attr, 0x0E);
    EXPECT_EQ(fire.at(0, 2).attr, 0x04);
}

}  // namespace
