/*
 * Checks that a reference picture set on the editor page is drawn beneath the canvas when the
 * screen is rasterized, that PNG files can be read into such pictures, and that each page keeps
 * its own. The ReferenceLayer fixture fills a 160 x 100 canvas with a row of letters and one red
 * block. giveReference puts a 900 x 500 picture on the current page, and raster redraws the canvas
 * and renders the text screen 720 dots across. The tests compare renders with and without the
 * reference, dot by dot, against colours computed from each dot's position.
 */
#include <gtest/gtest.h>
#include <spng.h>
#include <memory>
#include <string>
#include <vector>
#include "editing/dialog_fixture.h"
#include "platform/raster.h"
#include "view/png_picture.h"
#include "view/reference_menu.h"

namespace {

class ReferenceLayer : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        makeCanvas(160, 100);
        computeLayout();
        for (int column = 1; column <= 12; ++column) canvasCell(column, 2) = Cell{static_cast<std::uint8_t>('A' + column), 0x1E};
        canvasCell(3, 4) = Cell{219, 0x04};
    }
    // A picture of 900 x 500 dots, each of its own colour.
    static void giveReference(int opacity) {
        ReferenceImage r;
        r.name = "REF.PNG";
        r.width = 900;
        r.height = 500;
        auto pixels = std::make_shared<std::vector<std::uint32_t>>(900 * 500);
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 900; ++x) (*pixels)[static_cast<std::size_t>(y) * 900 + static_cast<std::size_t>(x)] =
                static_cast<std::uint32_t>(x % 256) << 16 | static_cast<std::uint32_t>(y % 256) << 8 | static_cast<std::uint32_t>((x + y) % 256);
        r.pixels = std::move(pixels);
        r.opacity = opacity;
        editorPage.reference = std::move(r);
    }
    // Redraws the canvas into text memory first, so the render sees the current reference, scroll
    // and cells.
    static platform::raster::Image raster() {
        redrawCanvas();
        platform::raster::Image image;
        platform::raster::render(image, true, false);
        return image;
    }
    static std::uint32_t half(std::uint32_t c) {
        // Halves each channel with rounding: 255 gives (255 * 50 + 50) / 100 = 128 and 1 gives 1.
        // This is what opacity 50 is expected to produce.
        const auto channel = [&](int shift) { return ((c >> shift & 0xFF) * 50 + 50) / 100 << shift; };
        return channel(16) | channel(8) | channel(0);
    }
};

// The reference shows under the canvas: in the window's black dots, dot for
// dot, at half its colour; the cells' other dots, the status bar and the
// page's cells stay as they were. Scrolled, it goes with the canvas.
TEST_F(ReferenceLayer, ShownUnderTheCanvasDotForDotAtHalfOpacity) {
    const platform::raster::Image before = raster();
    giveReference(50);
    for (const int scrollX : {0, 2}) {
        viewport.scrollX = static_cast<std::int16_t>(scrollX);
        // Renders the same scroll with the reference taken off and then put back, so each dot of
        // shown has a counterpart rendered without the reference.
        const platform::raster::Image plain = [] {
            const ReferenceImage kept = editorPage.reference;
            editorPage.reference = ReferenceImage{};
            const platform::raster::Image image = raster();
            editorPage.reference = kept;
            return image;
        }();
        const platform::raster::Image shown = raster();
        ASSERT_EQ(shown.width, 720);
        // The dot at column 0 of screen row 10 is taken as the colour of a blank window dot.
        const std::uint32_t black = plain.pixels[0 + 720 * 16 * 10];
        int under = 0, kept = 0;
        const int windowTop = (layout.canvasTop - 1) * 16, windowBottom = windowTop + layout.visibleRows * 16;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 720; ++x) {
                const std::uint32_t was = plain.pixels[static_cast<std::size_t>(y) * 720 + static_cast<std::size_t>(x)];
                const std::uint32_t now = shown.pixels[static_cast<std::size_t>(y) * 720 + static_cast<std::size_t>(x)];
                // Maps a screen dot to a picture dot. The picture starts at the window's top and
                // shifts 9 dots per scrolled column, so at scrollX 2 screen dot 0 shows picture
                // dot 18.
                const int refX = x + scrollX * 9, refY = y - windowTop;
                const bool inWindow = y >= windowTop && y < windowBottom && refY < 500 && refX < 900;
                // Only dots that were black inside the window take the reference. Every other dot,
                // including those beyond the picture's 900 x 500, must stay unchanged.
                if (inWindow && was == black) {
                    const std::uint32_t ref = static_cast<std::uint32_t>(refX % 256) << 16 |
                                              static_cast<std::uint32_t>(refY % 256) << 8 |
                                              static_cast<std::uint32_t>((refX + refY) % 256);
                    ASSERT_EQ(now, half(ref)) << x << "," << y << " scrolled " << scrollX;
                    ++under;
                } else {
                    ASSERT_EQ(now, was) << x << "," << y << " scrolled " << scrollX;
                    ++kept;
                }
            }
        EXPECT_GT(under, 0);
        EXPECT_GT(kept, 0);
    }
    // The reference never enters the canvas cells themselves.
    EXPECT_EQ(canvasCell(3, 4), (Cell{219, 0x04}));
    EXPECT_EQ(canvasCell(20, 20), blankCell);
    viewport.scrollX = 0;
    // Hiding the reference must give exactly the render taken before the reference existed.
    editorPage.reference.shown = false;
    EXPECT_EQ(raster().pixels, before.pixels) << "hidden";
}

// Where something else stands over the window (a dialog, a prompt), nothing
// shows through: only cells of the screen that are still the window's.
TEST_F(ReferenceLayer, NotUnderWhatStandsOverTheWindow) {
    giveReference(100);
    redrawCanvas();
    const int row = layout.canvasTop - 1 + 9;
    // Writing straight into text memory after the redraw makes that cell no longer the window's,
    // as a dialog drawn over it would.
    platform::video::textMemory()[row * 80 + 30] = Cell{'X', 0x07};
    platform::raster::Image image;
    platform::raster::render(image, true, false);
    const auto at = [&](int x, int y) { return image.pixels[static_cast<std::size_t>(y) * 720 + static_cast<std::size_t>(x)]; };
    // The reference is not drawn under the X's cell, so its first dot stays black. The next cell
    // is still the window's and shows the picture at full opacity.
    EXPECT_EQ(at(30 * 9, row * 16), 0u) << "the X's black dots are black";
    EXPECT_NE(at(31 * 9, row * 16), 0u) << "the window's blank beside it shows the picture";
}

// Each page has its own: switching pages takes it along.
TEST_F(ReferenceLayer, EachPageItsOwn) {
    makePages(2);
    giveReference(50);
    runScript("key alt-2");
    EXPECT_EQ(currentPage, 2);
    EXPECT_TRUE(editorPage.reference.empty());
    runScript("key alt-1");
    EXPECT_EQ(editorPage.reference.name, "REF.PNG");
}

// PNG files of every kind read as dots, transparency over black; other
// bytes say why.
TEST(PngPicture, ReadsDotsWithTransparencyOverBlack) {
    // Six RGBA dots. The second is green at alpha 128 and the third is blue at alpha 0; over black
    // they give 0x008000 (255 * 128 / 255) and 0.
    const std::uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255, 200, 100, 50, 255, 1, 2, 3, 255};
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = 3;
    ihdr.height = 2;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx, &ihdr);
    ASSERT_EQ(spng_encode_image(ctx, rgba, sizeof rgba, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
    std::size_t size = 0;
    int error = 0;
    // libspng allocates this buffer and the caller owns it, hence the std::free after decoding;
    // the buffer outlives the freed context.
    void* png = spng_get_png_buffer(ctx, &size, &error);
    spng_ctx_free(ctx);
    ASSERT_NE(png, nullptr);
    PngPicture picture;
    std::string why;
    ASSERT_TRUE(decodePng(static_cast<const std::uint8_t*>(png), size, picture, why)) << why;
    std::free(png);
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    const std::vector<std::uint32_t> expected = {0xFF0000, 0x008000, 0x000000, 0x0A141E, 0xC86432, 0x010203};
    EXPECT_EQ(picture.pixels, expected);
    // A valid PNG signature followed by other bytes must be refused, with the reason text set.
    const std::string bytes = "\x89PNG\r\n\x1a\n not really";
    EXPECT_FALSE(decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), picture, why));
    EXPECT_EQ(why, "Not a PNG file");
    EXPECT_FALSE(readPngFile("/nonexistent/ref.png", picture, why));
}

}  // namespace
