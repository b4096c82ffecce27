/*
 * Checks the VGA look routines against the emulated adapter in platform::vga: fonts and palettes
 * loaded and read back, three interface glyphs stamped into a font, and the switch to eight-dot
 * character cells.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "console/vga_look.h"
#include "console_fixture.h"
#include "platform/standard_data.h"

using VgaLook = ConsoleTest;

// The font holds 256 glyphs of 16 rows while the font plane gives each glyph 32 bytes, so glyph 65
// row 5 sits at plane offset 2085 but font offset 1045; the fill i*7 + i/16 keeps neighbouring
// bytes different.
TEST_F(VgaLook, FontRoundTripsThroughTheCharacterGenerator) {
    std::vector<std::uint8_t> font(4096);
    for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<std::uint8_t>(i * 7 + i / 16);
    loadFont(font.data());
    EXPECT_EQ(platform::vga::fontPlane()[65 * 32 + 5], font[65 * 16 + 5]);
    EXPECT_EQ(platform::vga::fontPlane()[65 * 32 + 16], vgaFont8x16[0]) << "rows 16-31 untouched";
    std::vector<std::uint8_t> back(4096);
    readFont(back.data());
    EXPECT_EQ(back, font);
}

// Values 63 - i%64 stay within 0..63; once the machine is reset and vgaAvailable cleared, a load
// leaves the read-back at the standard vgaPalette.
TEST_F(VgaLook, PaletteRoundTripsThroughTheDac) {
    std::vector<std::uint8_t> palette(192);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(63 - i % 64);
    loadPalette(palette.data());
    std::vector<std::uint8_t> back(192);
    readPalette(back.data());
    EXPECT_EQ(back, palette);

    platform::vga::reset();
    vgaAvailable = false;
    loadPalette(palette.data());
    readPalette(back.data());
    EXPECT_EQ(back, std::vector<std::uint8_t>(vgaPalette, vgaPalette + 192));
}

TEST_F(VgaLook, InterfaceGlyphsReplaceGlyphs7To9Only) {
    std::vector<std::uint8_t> font(vgaFont8x16, vgaFont8x16 + 4096);
    // Glyphs 7 to 9 start as 0xFF so any zero read there must come from the stamp.
    std::fill_n(font.begin() + 7 * 16, 48, 0xFF);
    stampInterfaceGlyphs(font.data());
    for (int glyph = 7; glyph <= 9; ++glyph) {
        EXPECT_EQ(font[glyph * 16], 0);
        EXPECT_EQ(font[glyph * 16 + 15], 0);
    }
    EXPECT_EQ(font[7 * 16 + 1], 0x7F);
    EXPECT_EQ(font[8 * 16 + 14], 0xAA);
    EXPECT_EQ(font[9 * 16 + 9], 0x74);
    EXPECT_TRUE(std::equal(font.begin(), font.begin() + 7 * 16, vgaFont8x16));
    EXPECT_TRUE(std::equal(font.begin() + 10 * 16, font.end(), vgaFont8x16 + 10 * 16));
}

TEST_F(VgaLook, EightDotCells) {
    ASSERT_FALSE(platform::vga::eightDotCells());
    setEightDotMode();
    EXPECT_TRUE(platform::vga::eightDotCells());
    EXPECT_EQ(platform::vga::horizontalPanning(), 0);
    EXPECT_EQ(platform::vga::in(0x3CC) & 0x0C, 0);
}
