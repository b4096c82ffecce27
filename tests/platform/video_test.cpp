/*
 * Checks the video state for text mode 3 and mode 13h. setMode restores the cursor, blink, DAC,
 * font and cell width. The 8x8 font gives 50 rows, and bit 5 of the cursor start hides the cursor.
 * Teletype output handles control characters, wrapping and scrolling, and display detection
 * answers per configured adapter. Video is reset around each test.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "platform/standard_data.h"
#include "platform/vga.h"
#include "platform/video.h"

using namespace platform;

namespace {
class Video : public ::testing::Test {
protected:
    void SetUp() override { video::reset(); }
    void TearDown() override { video::reset(); }
};

std::string rowText(int row, int length) {
    std::string text;
    // Only characters are read; attributes are ignored.
    for (int c = 0; c < length; ++c) text += static_cast<char>(video::cellAt(c, row).ch);
    return text;
}
}  // namespace

TEST_F(Video, ModeSetRestoresTheStandardState) {
    // Every kind of state mode 3 must restore is changed first: a cell, the cursor position and
    // shape, blink, a DAC entry, a font byte and 8-dot cells.
    video::cellAt(5, 5) = Cell{'X', 0x4E};
    video::setCursorPosition(10, 3);
    video::setCursorShape(0x26, 0x07);
    video::setBlink(false);
    vga::dacMutable()[0] = 63;
    vga::fontPlaneMutable()[32 * 'A'] = 0x55;
    vga::outWord(0x3C4, 0x0101);

    video::setMode(3);
    EXPECT_EQ(video::currentMode(), 3);
    EXPECT_EQ(video::textRows(), 25);
    EXPECT_EQ(video::fontHeight(), 16);
    EXPECT_EQ(video::cellAt(5, 5), blankCell);
    EXPECT_EQ(video::cursorColumn(), 0);
    EXPECT_EQ(video::cursorRow(), 0);
    EXPECT_EQ(video::cursorStart(), 6);
    EXPECT_EQ(video::cursorEnd(), 7);
    EXPECT_TRUE(video::cursorVisible());
    EXPECT_TRUE(video::blinkEnabled());
    EXPECT_FALSE(vga::eightDotCells());
    // All 64 DAC entries match the standard palette again, undoing the write to entry 0.
    EXPECT_EQ(std::memcmp(vga::dac(), vgaPalette, 192), 0);
    EXPECT_EQ(std::memcmp(vga::fontPlane() + 32 * 'A', vgaFont8x16 + 16 * 'A', 16), 0);

    video::setMode(0x13);
    EXPECT_EQ(video::currentMode(), 0x13);
    EXPECT_TRUE(vga::eightDotCells());
    // Colour 7 of the text modes is DAC entry 7; colour 8 comes from entry 56.
    EXPECT_EQ(std::memcmp(vga::dac() + 3 * 8, vgaPalette + 3 * 56, 3), 0);
    // Byte 0 of the 13h frame is zero after the mode set.
    EXPECT_EQ(vga::frame13h()[0], 0);
}

TEST_F(Video, EightByEightFontGivesFiftyRows) {
    video::loadFont8x8();
    EXPECT_EQ(video::textRows(), 50);
    EXPECT_EQ(video::fontHeight(), 8);
    // 8x8 glyphs keep the 32-byte stride in the plane but fill only 8 rows each.
    EXPECT_EQ(std::memcmp(vga::fontPlane() + 32 * 0xC4, vgaFont8x8 + 8 * 0xC4, 8), 0);
    // A mode set returns the display to 25 rows of the 16-line font.
    video::setMode(3);
    EXPECT_EQ(video::textRows(), 25);
}

TEST_F(Video, CursorShapeBitFiveHides) {
    // 0x26 has bit 5 set; 10 and 14 do not.
    video::setCursorShape(0x26, 0x07);
    EXPECT_FALSE(video::cursorVisible());
    video::setCursorShape(10, 14);
    EXPECT_TRUE(video::cursorVisible());
}

TEST_F(Video, TeletypeControlsWrapAndScroll) {
    // Trace: A at 0, B at 1; backspace returns to 1, where C overwrites B. Carriage return goes to
    // 0, where D overwrites A, and the bell prints nothing. The row reads "DC " with the cursor at
    // 1.
    for (char c : std::string("AB\bC\rD\a")) video::teletype(static_cast<std::uint8_t>(c), 0x1F);
    EXPECT_EQ(rowText(0, 3), "DC ");
    EXPECT_EQ(video::cellAt(0, 0).attr, 0x1F);
    EXPECT_EQ(video::cursorColumn(), 1);

    video::setCursorPosition(79, 23);
    video::teletype('Z');            // last column: wraps to the next row
    EXPECT_EQ(video::cursorRow(), 24);
    EXPECT_EQ(video::cursorColumn(), 0);
    video::teletype('Y');
    // A newline on row 24 scrolls, and the new bottom row is filled with spaces in the given
    // attribute 0x20.
    video::teletype('\n', 0x20);     // bottom row: everything moves up
    EXPECT_EQ(video::cursorRow(), 24);
    EXPECT_EQ(rowText(0, 1), " ");   // the old first row is gone
    // The scroll moves Z from row 23 to row 22.
    EXPECT_EQ(video::cellAt(79, 22).ch, 'Z');
    EXPECT_EQ(video::cellAt(0, 23).ch, 'Y');
    EXPECT_EQ(video::cellAt(0, 24), (Cell{32, 0x20}));
}

TEST_F(Video, DisplayDetectionAnswersPerAdapter) {
    struct Case { video::Adapter adapter; std::uint8_t code; bool ega; std::uint16_t modeBits; };
    const Case cases[] = {
        {video::Adapter::Vga, 0x08, true, 0x20},
        {video::Adapter::Cga, 0x02, false, 0x20},
        {video::Adapter::None, 0x00, false, 0x30},
    };
    for (const auto& c : cases) {
        video::setAdapter(c.adapter);
        // The outputs start at 0xFF, so a value left unwritten would show.
        std::uint8_t bl = 0xFF, bh = 0xFF;
        // The call succeeds even with no adapter, which reports code 0.
        EXPECT_TRUE(video::readDisplayCombination(bl));
        EXPECT_EQ(bl, c.code);
        EXPECT_EQ(video::egaInformation(bh), c.ega);
        // bh is checked only when egaInformation reports success.
        if (c.ega) {
            EXPECT_EQ(bh, 0);
        }
        // Bits 4-5 of the equipment word are 0x20 for VGA and CGA, and 0x30 with no adapter.
        EXPECT_EQ(video::equipmentWord() & 0x30, c.modeBits);
    }
}
