/*
 * Renders the emulated display into a 32-bit pixel image and checks the pixels. DAC entries reach
 * pixels through the attribute palette, and text cells are 9 or 8 dots wide and 16 or 8 lines
 * high. The phase argument of render decides blinking text and the cursor. Mode 13h is doubled to
 * 640x400, zoom scales the frame around the cursor, and a shown picture replaces the screen. The
 * fixture's helpers read a pixel, turn a text colour into its RGB value and fill glyphs.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "platform/raster.h"
#include "platform/vga.h"
#include "platform/video.h"

using namespace platform;

namespace {
class Raster : public ::testing::Test {
protected:
    void SetUp() override { video::reset(); }
    void TearDown() override { video::reset(); }

    // at() checks the index, so reading past the image fails the test with an exception.
    std::uint32_t pixel(int x, int y) const { return image.pixels.at(y * image.width + x); }
    // A text colour index goes through the attribute palette to a DAC entry, then to the RGB value
    // the renderer writes.
    std::uint32_t colour(int c) const { return raster::dacColour(vga::attributePalette(c)); }
    void render(bool phase = true) { raster::render(image, phase); }
    // Glyphs sit 32 bytes apart in the font plane; only the 16 rows a 16-line cell uses are
    // filled.
    static void solidGlyph(std::uint8_t ch) { std::memset(vga::fontPlaneMutable() + 32 * ch, 0xFF, 16); }

    raster::Image image;
};
}  // namespace

TEST_F(Raster, DacLevelsScaleToEightBitsThroughTheAttributePalette) {
    vga::out(0x3C8, 56);
    for (std::uint8_t v : {63, 32, 1}) vga::out(0x3C9, v);
    // The 6-bit levels 63, 32 and 1 become 0xFF, 0x81 and 0x04, packed with red in the high byte.
    EXPECT_EQ(raster::dacColour(56), 0xFF8104u);
    video::cellAt(0, 0) = Cell{32, 0x08};          // background 0: DAC entry 0
    video::cellAt(1, 0) = Cell{0xDB, 0x08};        // full block in colour 8 = DAC 56
    render();
    // 80 cells of 9 dots by 25 rows of 16 lines give 720x400.
    EXPECT_EQ(image.width, 720);
    EXPECT_EQ(image.height, 400);
    // x 12 is dot 3 of cell 1 (cells start every 9 dots), where the full block is drawn.
    EXPECT_EQ(pixel(9 + 3, 5), 0xFF8104u);
    EXPECT_EQ(pixel(3, 5), 0u);
}

TEST_F(Raster, NinthColumnRepeatsOnlyForLineGraphics) {
    solidGlyph(0xC4);
    solidGlyph(0x41);
    video::cellAt(0, 0) = Cell{0xC4, 0x1E};
    video::cellAt(1, 0) = Cell{0x41, 0x1E};
    render();
    // Attribute 0x1E is foreground 14 on background 1. Glyph 0xC4 repeats its eighth dot into the
    // ninth, while 'A' leaves the ninth dot in the background colour.
    EXPECT_EQ(pixel(7, 3), colour(14));
    EXPECT_EQ(pixel(8, 3), colour(14));
    EXPECT_EQ(pixel(9 + 7, 3), colour(14));
    EXPECT_EQ(pixel(9 + 8, 3), colour(1));

    // Writing 1 to sequencer register 1 selects 8-dot cells, so the width becomes 80*8 = 640.
    vga::outWord(0x3C4, 0x0101);                    // 8-dot cells
    render();
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(pixel(8, 3), colour(14));             // cell 1 starts right after 8 dots
}

TEST_F(Raster, BlinkBitInBothModes) {
    solidGlyph(0xDB);
    video::cellAt(0, 0) = Cell{0xDB, 0x9E};         // blink, background 1, yellow
    struct Case { bool blink, phase; int shown; };
    const Case cases[] = {
        {true, true, 14}, {true, false, 1},          // blinking: hidden in the off phase
        {false, true, 14}, {false, false, 14},       // bright backgrounds: never hidden
    };
    // render's argument is the blink phase. Blinking text drops its foreground in the false phase,
    // and only while blink is enabled.
    for (const auto& c : cases) {
        video::setBlink(c.blink);
        render(c.phase);
        EXPECT_EQ(pixel(2, 2), colour(c.shown)) << c.blink << c.phase;
    }
    // A space shows only background. With attribute 0x9E and blink on, bit 7 is dropped and the
    // background is 1; with blink off it becomes bright background 9.
    video::cellAt(1, 0) = Cell{32, 0x9E};
    video::setBlink(true);
    render();
    EXPECT_EQ(pixel(9 + 2, 2), colour(1));
    video::setBlink(false);
    render();
    EXPECT_EQ(pixel(9 + 2, 2), colour(9));
}

TEST_F(Raster, CursorCoversItsScanLinesInTheForeground) {
    video::cellAt(3, 2) = Cell{32, 0x4A};           // space, green on red
    video::setCursorPosition(3, 2);
    video::setCursorShape(10, 14);
    const int x = 3 * 9 + 4, top = 2 * 16;
    render();
    EXPECT_EQ(pixel(x, top + 9), colour(4));
    for (int line = 10; line <= 14; ++line) EXPECT_EQ(pixel(x, top + line), colour(10)) << line;
    EXPECT_EQ(pixel(x, top + 15), colour(4));

    render(false);
    EXPECT_EQ(pixel(x, top + 12), colour(4));       // off phase of the cursor blink
    video::setCursorShape(0x26, 0x07);
    render();
    EXPECT_EQ(pixel(x, top + 13), colour(4));       // hidden cursor

    video::setCursorShape(6, 7);                     // the BIOS default shape: underline
    render();
    EXPECT_EQ(pixel(x, top + 13), colour(10));
    EXPECT_EQ(pixel(x, top + 6), colour(4));
}

TEST_F(Raster, FiftyRowsUseEightLineGlyphs) {
    video::loadFont8x8();
    video::cellAt(0, 49) = Cell{0xDB, 0x0F};
    render();
    EXPECT_EQ(image.height, 400);
    EXPECT_EQ(pixel(0, 49 * 8), colour(15));
    EXPECT_EQ(pixel(0, 49 * 8 + 7), colour(15));
    EXPECT_EQ(pixel(0, 48 * 8 + 7), colour(0));
}

TEST_F(Raster, Mode13hFrameIsDoubled) {
    video::setMode(0x13);
    // The frame is 320 bytes per row. Dot (3,2) becomes the 2x2 block at x 6..7, y 4..5.
    vga::writeMemory(2 * 320 + 3, 5);
    render();
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 400);
    for (int y = 4; y <= 5; ++y)
        for (int x = 6; x <= 7; ++x) EXPECT_EQ(pixel(x, y), raster::dacColour(5));
    EXPECT_EQ(pixel(8, 4), raster::dacColour(0));
    // Without this the expectations above could pass even if nothing were drawn.
    EXPECT_NE(raster::dacColour(5), raster::dacColour(0));
}

namespace {

// Zoomed, the raster is the 1x raster scaled: each dot from the zoom origin
// on becomes factor x factor dots; the origin moves as little as keeps the
// cursor's cell in view, and stays inside the screen.
TEST_F(Raster, ZoomIsTheScreenScaledAroundTheCursor) {
    // Every cell gets a different character and attribute, so a misplaced scaled dot changes some
    // pixel.
    for (int i = 0; i < 80 * 25; ++i)
        video::textMemory()[i] = Cell{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13 + 1)};
    struct Case { int factor, column, row; };
    // Cursors at (79,0) and (40,24) push the view against the right and bottom edges, so the
    // origin has to stop at the screen's edge.
    for (const Case c : {Case{2, 5, 3}, Case{2, 70, 20}, Case{3, 40, 24}, Case{3, 79, 0}}) {
        // Each case first renders at 1x with the same cursor, which is the reference the zoomed
        // image must match.
        video::setZoom(1);
        video::setCursorPosition(c.column, c.row);
        render();
        const raster::Image whole = image;
        video::setZoom(c.factor);
        render();
        const int x = video::zoomOriginX(), y = video::zoomOriginY();
        SCOPED_TRACE(testing::Message() << c.factor << "x, cursor " << c.column << "," << c.row << ", origin " << x
                                        << "," << y);
        ASSERT_EQ(image.width, whole.width);
        ASSERT_EQ(image.height, whole.height);
        EXPECT_GE(x, 0);
        // At factor 2 the view covers 360x200 of the 720x400 frame, so the origin's x is at most
        // 360.
        EXPECT_LE(x + whole.width / c.factor, whole.width);
        EXPECT_LE(x, c.column * 9);
        EXPECT_GE(x + whole.width / c.factor, (c.column + 1) * 9) << "the cursor's cell in view";
        EXPECT_LE(y, c.row * 16);
        EXPECT_GE(y + whole.height / c.factor, (c.row + 1) * 16);
        for (int py = 0; py < image.height; ++py)
            for (int px = 0; px < image.width; ++px) {
                const int fy = y + py / c.factor, fx = x + px / c.factor;
                // The bounds checked above keep fx and fy inside the frame, so the 0 branch only
                // guards the index.
                const std::uint32_t want = fx < whole.width && fy < whole.height ? whole.pixels[fy * whole.width + fx] : 0;
                ASSERT_EQ(pixel(px, py), want) << px << "," << py;
            }
    }
}

// A shown picture stands in place of the screen until hidden.
TEST_F(Raster, AShownPictureInPlaceOfTheScreen) {
    // The picture is 2 wide and 1 high, with pixels in row order; the image takes the picture's
    // size, not the mode's.
    video::showPicture({2, 1, {0x123456, 0xABCDEF}});
    render();
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(pixel(1, 0), 0xABCDEFu);
    video::hidePicture();
    render();
    EXPECT_EQ(image.width, 720);
}

}  // namespace
