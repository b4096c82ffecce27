/*
 * Checks how the terminal host picks a Unicode character for each code of a VGA font. GlyphMatcher
 * maps the whole active font plane to the nearest shapes, and LookalikeTable matches one 16-row
 * glyph together with its code. The fixture resets video and VGA state around each test. The tests
 * load standard, edited and file-supplied fonts, then compare the chosen characters as UTF-8
 * strings so that failures print readably.
 */
#include "platform/hosts/terminal_glyphs.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <string>
#include "art_fixture.h"
#include "console/vga_look.h"
#include "core/canvas.h"
#include "loading/load_file.h"
#include "platform/cp437.h"
#include "platform/standard_data.h"
#include "platform/vga.h"
#include "platform/video.h"

namespace {

using platform::terminal::GlyphMatcher;
using platform::terminal::LookalikeTable;

// Reads the font plane and height that are active at the call, so a call after loadFont sees the
// new font.
const std::array<char32_t, 256>& nearestNow(GlyphMatcher& matcher) {
    return matcher.nearest(platform::vga::fontPlane(), platform::video::fontHeight());
}

// encodeUtf8 fills at most four bytes and returns how many it wrote, and that count is the
// string's length.
std::string utf8(char32_t c) {
    char bytes[4];
    return std::string(bytes, platform::cp437::encodeUtf8(c, bytes));
}

class TerminalGlyphsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::video::reset();
        platform::vga::reset();
    }
    // Resetting again after the test keeps a mode or font changed here from reaching the next
    // test.
    void TearDown() override { SetUp(); }
};

TEST_F(TerminalGlyphsTest, StandardFontsShowAsThemselves) {
    GlyphMatcher matcher;
    // First the 8x16 font of mode 3, then the 8x8 font used for 50 rows; with either font, every
    // code must map to its own code page 437 character.
    for (bool fiftyRows : {false, true}) {
        platform::video::setMode(0x03);
        if (fiftyRows) platform::video::loadFont8x8();
        const auto& shown = nearestNow(matcher);
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(shown[c], platform::cp437::toUnicode(static_cast<std::uint8_t>(c))) << (fiftyRows ? "8x8 " : "8x16 ") << c;
    }
}

TEST_F(TerminalGlyphsTest, ChangedGlyphsShowAsTheNearestShape) {
    GlyphMatcher matcher;
    std::uint8_t font[4096];
    std::copy_n(vgaFont8x16, 4096, font);
    // Copies the 16 rows of 'B' over 'A', so 'A' must now be matched as B.
    std::copy_n(vgaFont8x16 + 16 * 'B', 16, font + 16 * 'A');
    stampInterfaceGlyphs(font);
    // Flips a single pixel in row 5 of 'C'; the nearest shape must still be C.
    font[16 * 'C' + 5] ^= 0x01;  // one pixel off: still a C
    loadFont(font);
    const auto& shown = nearestNow(matcher);
    EXPECT_EQ(shown['A'], U'B');
    EXPECT_EQ(shown['B'], U'B');
    EXPECT_EQ(shown['C'], U'C');
    for (int c : {7, 8, 9})
        EXPECT_TRUE(shown[c] >= U'░' && shown[c] <= U'▓') << "the font editor's pixel " << c << " is a shade, not "
                                                          << utf8(shown[c]);

    // Going back to the standard font has to undo the earlier result for 'A'.
    loadFont(vgaFont8x16);
    EXPECT_EQ(nearestNow(matcher)['A'], U'A') << "matched again after the font changed";
}

// Glyphs as a font editor leaves them: letters mirrored, blocks drawn.
TEST(LookalikeTable, EditedGlyphs) {
    auto standard = [](char c) { return vgaFont8x16 + 16 * c; };
    auto mirrored = [&](char c) {
        std::array<std::uint8_t, 16> rows{};
        for (int y = 0; y < 16; ++y) {
            std::uint8_t m = 0;  // reversed, then moved left a pixel: the blank column stays on the right
            for (int x = 0; x < 8; ++x)
                if ((standard(c)[y] >> x) & 1) m |= static_cast<std::uint8_t>(0x80 >> x);
            // Rotates the reversed row left by one bit, with the top bit wrapping to bit 0. For
            // example, a row of 0x06 (bits 1 and 2) reverses to 0x60 and then becomes 0xC0.
            rows[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(m << 1 | m >> 7);
        }
        return rows;
    };
    auto rowsOf = [](std::uint8_t upper, std::uint8_t lower, int from = 0, int to = 16) {
        std::array<std::uint8_t, 16> rows{};
        // Rows outside [from, to) stay blank; rows 0-7 take upper and rows 8-15 take lower.
        for (int y = from; y < to; ++y) rows[static_cast<std::size_t>(y)] = y < 8 ? upper : lower;
        return rows;
    };
    auto wedge = [] {  // a triangle filling the lower right, as block art fonts draw
        std::array<std::uint8_t, 16> rows{};
        // Row y keeps y/2 + 1 pixels on the right: row 0 is 0x01 and row 15 is 0xFF.
        for (int y = 0; y < 16; ++y) rows[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(0xFF >> (7 - y / 2));
        return rows;
    };
    auto chipped = rowsOf(0xF0, 0x00, 0, 8);
    chipped[0] = 0x70;  // the upper left quadrant with its corner pixel off

    const struct {
        std::array<std::uint8_t, 16> glyph;
        std::uint8_t code;
        char32_t shown;
    } cases[] = {
        {mirrored('b'), 'b', U'd'},
        {mirrored('d'), 'd', U'b'},
        {mirrored('p'), 'p', U'q'},
        {mirrored('q'), 'q', U'p'},
        {rowsOf(0xF0, 0x00), 'A', U'▘'},
        {rowsOf(0xF0, 0x0F), 'A', U'▚'},
        {rowsOf(0xFF, 0xF0), 'A', U'▛'},
        {chipped, 0xC9, U'▘'},
        {rowsOf(0xFF, 0xFF, 10), 'A', U'▃'},
        {rowsOf(0xC0, 0xC0), 0xB3, U'▎'},
        {wedge(), 0xC0, U'▟'},
    };
    // The 16 matches the row count of every glyph in cases.
    const LookalikeTable table(16);
    for (const auto& c : cases)
        EXPECT_EQ(utf8(table.nearest(c.glyph.data(), c.code)), utf8(c.shown)) << "at code " << int(c.code);
}

// MD-XMAS.IDF redraws letters and digits narrower than the standard font, and
// many line-drawing codes as blocks and wedges.
using TerminalGlyphsCorpus = ArtFixture;

TEST_F(TerminalGlyphsCorpus, HandDrawnFontKeepsItsLetters) {
    SKIP_WITHOUT_CORPUS();
    // The corpus file is copied into the fixture's directory, and that copy is what gets loaded.
    const std::string copy = writeFile("xmas.idf", readFile(std::string(TESSARY_CORPUS_DIR) + "/MD-XMAS.IDF"));
    ASSERT_TRUE(loadFile(copy));
    // Guards the test's premise: with the standard font, the letter check below would pass
    // trivially.
    ASSERT_FALSE(std::equal(activeFont, activeFont + 4096, vgaFont8x16)) << "the file brings its own font";
    loadFont(activeFont);
    GlyphMatcher matcher;
    const auto& shown = nearestNow(matcher);

    // Every letter and digit, the redrawn ones included (0 A B H J M N O T U
    // V W X Y Z m v w x).
    std::string letters, seen;
    // isalnum keeps the digits and the upper and lower case letters between '0' and 'z', so each
    // of them must be shown as itself.
    for (int c = '0'; c <= 'z'; ++c)
        if (std::isalnum(c)) {
            letters += static_cast<char>(c);
            seen += utf8(shown[c]);
        }
    EXPECT_EQ(seen, letters);

    const struct {
        std::uint8_t code;
        char32_t shown;
    } blocks[] = {{0x80, U'▙'}, {0xC4, U'▄'}, {0xCD, U'▔'}, {0xBF, U'█'}, {0x9C, U'▜'}};
    for (const auto& b : blocks) EXPECT_EQ(utf8(shown[b.code]), utf8(b.shown)) << "code " << int(b.code);
}

}  // namespace
