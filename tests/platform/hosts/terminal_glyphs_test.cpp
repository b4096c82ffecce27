#include "platform/hosts/terminal_glyphs.h"
#include <gtest/gtest.h>
#include <algorithm>
#include "console/vga_look.h"
#include "platform/standard_data.h"
#include "platform/vga.h"
#include "platform/video.h"

namespace {

using platform::terminal::GlyphMatcher;

const std::array<std::uint8_t, 256>& nearestNow(GlyphMatcher& matcher) {
    return matcher.nearestStandard(platform::vga::fontPlane(), platform::video::fontHeight());
}

class TerminalGlyphsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::video::reset();
        platform::vga::reset();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(TerminalGlyphsTest, StandardFontsShowAsThemselves) {
    GlyphMatcher matcher;
    for (bool fiftyRows : {false, true}) {
        platform::video::setMode(0x03);
        if (fiftyRows) platform::video::loadFont8x8();
        const auto& codes = nearestNow(matcher);
        for (int c = 0; c < 256; ++c) EXPECT_EQ(codes[c], c) << (fiftyRows ? "8x8 " : "8x16 ") << c;
    }
}

TEST_F(TerminalGlyphsTest, ChangedGlyphsShowAsTheNearestStandardShape) {
    GlyphMatcher matcher;
    std::uint8_t font[4096];
    std::copy_n(vgaFont8x16, 4096, font);
    std::copy_n(vgaFont8x16 + 16 * 'B', 16, font + 16 * 'A');
    stampInterfaceGlyphs(font);
    font[16 * 'C' + 5] ^= 0x01;  // one pixel off: still a C
    loadFont(font);
    const auto& codes = nearestNow(matcher);
    EXPECT_EQ(codes['A'], 'B');
    EXPECT_EQ(codes['B'], 'B');
    EXPECT_EQ(codes['C'], 'C');
    for (int c : {7, 8, 9}) EXPECT_EQ(codes[c], 0xB1) << "the font editor's pixel " << c << " is a shade";

    loadFont(vgaFont8x16);
    EXPECT_EQ(nearestNow(matcher)['A'], 'A') << "matched again after the font changed";
}

}  // namespace
