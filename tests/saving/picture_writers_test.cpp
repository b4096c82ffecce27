// The batch picture writers: PNG pixels against the window display's raster,
// and UTF-8 ANSI through a terminal emulator.
#include <gtest/gtest.h>
#include <spng.h>
#include <vterm.h>
#include <zlib.h>
#include <cstring>
#include <string>
#include <vector>
#include "art_fixture.h"
#include "console/text_colours.h"
#include "console/vga_look.h"
#include "loading/load_context.h"
#include "loading/load_file.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/raster.h"
#include "platform/standard_data.h"
#include "platform/video.h"
#include "saving/png_assembly.h"
#include "saving/png_writer.h"
#include "saving/utf8_ansi_writer.h"
#include "written_file.h"

namespace {

// A decoded picture of 3 bytes a pixel, row after row; at packs one pixel as 0xRRGGBB, the form
// the raster and textColourRgb use.
struct Rgb {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;  // 3 a pixel
    std::uint32_t at(int x, int y) const {
        const std::uint8_t* p = &bytes[3 * (static_cast<std::size_t>(y) * width + x)];
        return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
};

class PictureWriters : public ArtFixture {
protected:
    // Each test starts from the VGA palette and 8 × 16 font on a reset machine, and TearDown
    // resets the machine again.
    void SetUp() override {
        ArtFixture::SetUp();
        vgaAvailable = true;
        platform::resetMachine();
        std::memcpy(activePalette, vgaPalette, sizeof activeLook.palette);
        std::memcpy(activeFont, vgaFont8x16, sizeof activeLook.font);
    }
    void TearDown() override {
        platform::resetMachine();
        vgaAvailable = false;
        ArtFixture::TearDown();
    }

    // A picture that uses every character and every attribute.
    static void fillCanvas() {
        // Character l × 7 + c and attribute l × 31 + c × 3, both cut to a byte; cell (1, 1) is
        // character 8 in attribute 34 (0x22).
        for (int l = 1; l <= canvasLines; ++l)
            for (int c = 1; c <= canvasWidth; ++c)
                canvasCell(c, l) = Cell{static_cast<std::uint8_t>(l * 7 + c), static_cast<std::uint8_t>(l * 31 + c * 3)};
    }

    template <class Write>
    std::string writeWith(Write write) {
        // The bytes that write puts into out.bin.
        return writtenFile(path("out.bin"), write);
    }

    // The writer must produce an indexed-colour PNG; libspng expands it to 8-bit RGB in a buffer
    // of the size it reports.
    static Rgb decodePng(const std::string& png) {
        Rgb image;
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, png.data(), png.size());
        spng_ihdr ihdr{};
        EXPECT_EQ(spng_get_ihdr(ctx, &ihdr), 0);
        EXPECT_EQ(ihdr.color_type, SPNG_COLOR_TYPE_INDEXED);
        std::size_t size = 0;
        spng_decoded_image_size(ctx, SPNG_FMT_RGB8, &size);
        image.bytes.resize(size);
        EXPECT_EQ(spng_decode_image(ctx, image.bytes.data(), size, SPNG_FMT_RGB8, 0), 0);
        image.width = static_cast<int>(ihdr.width);
        image.height = static_cast<int>(ihdr.height);
        spng_ctx_free(ctx);
        return image;
    }

    // The window display's raster of the 80 x 25 cells from column left + 1
    // with the current look, as the editor shows the picture.
    static platform::raster::Image windowDisplay(int left, bool ice, bool eightDots) {
        namespace video = platform::video;
        // Fills the 80 × 25 text screen from the canvas with the active palette and font, then
        // renders it. Blink is off for iCE, so attribute bit 7 picks a bright background rather
        // than blinking.
        video::setMode(3);
        loadPalette(activePalette);
        loadFont(activeFont);
        if (eightDots) setEightDotMode();
        video::setBlink(!ice);
        video::setCursorShape(0x26, 0x07);
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column) video::cellAt(column, row) = canvasCell(left + column + 1, row + 1);
        platform::raster::Image image;
        platform::raster::render(image, true);
        return image;
    }

    void expectSameAsWindow(bool ice, bool eightDots) {
        // The PNG is the canvas width × 9 dots wide (8 in eight-dot mode) and 25 × 16 high.
        const Rgb png = decodePng(writeWith([&](SaveContext& save) { writePng(save, canvasWidth, 25, {eightDots, ice}); }));
        const int dots = eightDots ? 8 : 9;
        ASSERT_EQ(png.width, canvasWidth * dots);
        ASSERT_EQ(png.height, 25 * 16);
        // The window shows 80 columns, so a wider canvas is compared 80 columns at a time: for 160
        // columns of 9 dots the second window starts at x 720.
        for (int left = 0; left < canvasWidth; left += 80) {
            const platform::raster::Image window = windowDisplay(left, ice, eightDots);
            for (int y = 0; y < window.height; ++y)
                for (int x = 0; x < window.width; ++x)
                    ASSERT_EQ(png.at(left * dots + x, y), window.pixels[static_cast<std::size_t>(y) * window.width + x])
                        << "dot " << left * dots + x << "," << y;
        }
    }
};

TEST_F(PictureWriters, PngEqualsTheWindowDisplayDotForDot) {
    struct Case { int width; bool ice, eightDots; };
    for (const Case c : {Case{80, false, false}, Case{80, true, false}, Case{160, true, false}, Case{160, false, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + (c.ice ? " iCE" : " blink") + (c.eightDots ? " 8-dot" : ""));
        useCanvas(c.width, 25);
        fillCanvas();
        // One palette byte and one row of glyph A are changed, so the PNG must follow the active
        // look rather than the VGA one.
        activePalette[3 * 57] = 50;  // a palette of the picture's own
        activeFont['A' * 16 + 3] = 0x5A;
        expectSameAsWindow(c.ice, c.eightDots);
    }
}

TEST_F(PictureWriters, PngOfAnArtworxFileUsesItsOwnFontAndPalette) {
    SKIP_WITHOUT_CORPUS();
    useCanvas(80, 100);
    LoadContext load;
    // The ADF file brings its own palette and font, and with iCE on the PNG must still equal the
    // window dot for dot.
    ASSERT_TRUE(readIntoPage(load, editorPage, std::string(TESSARY_CORPUS_DIR) + "/bs-alove.adf", {}, false));
    expectSameAsWindow(true, false);
}

TEST_F(PictureWriters, PngOfAnXbinFontDrawsItAsStored) {
    // A 512-glyph font of 10 lines: attribute bit 3 picks the second half and
    // the foreground keeps 8 colours.
    StoredFont& stored = editorPage.file.xbinFont;
    // A glyph of 10 lines is 10 bytes, so byte 10 × (256 + 'A') is the top row of the second-half
    // A; 0x80 sets its leftmost dot.
    stored.height = 10;
    stored.glyphs = 512;
    stored.bits.assign(512 * 10, 0);
    stored.bits[10 * (256 + 'A')] = 0x80;
    useCanvas(80, 2);
    // Attribute 0x1F has bit 3 set, so the cell takes the second half, with its dot in colour 15 &
    // 7. Cell 2, 0x17, takes the empty first-half A and shows background 1 at x 9. The PNG is 2 ×
    // 9 = 18 dots wide and 2 × 10 = 20 high.
    canvasCell(1, 1) = Cell{'A', 0x1F};
    canvasCell(2, 1) = Cell{'A', 0x17};
    const Rgb png = decodePng(writeWith([](SaveContext& save) { writePng(save, 2, 2, {false, false}); }));
    ASSERT_EQ(png.width, 18);
    ASSERT_EQ(png.height, 20);
    EXPECT_EQ(png.at(0, 0), textColourRgb(7));   // bright bit: second glyph half, colour 15 & 7
    EXPECT_EQ(png.at(9, 0), textColourRgb(1));   // first half: glyph 'A' is empty here
}

// The PNG draws the page's own font: an XBin font loaded before goes once
// another file brings its font.
TEST_F(PictureWriters, PngOfAPageDrawsTheFontItsLastFileBrought) {
    useCanvas(80, 2);
    // An XBin of 2 × 1 cells with a font of 256 glyphs of 8 lines, so two rows come out 16 dots
    // high. The literal is split after each \x07 so that the hex escape does not run into the
    // letter that follows.
    const std::string xbin = std::string("XBIN\x1A\x02\x00\x01\x00\x08\x02", 11) + std::string(256 * 8, '\x55') +
                             "A\x07" "B\x07";
    ASSERT_TRUE(loadFile(writeFile("EIGHT.XB", xbin)));
    const auto twoRows = [](SaveContext& save) { writePng(save, 2, 2, {false, false}); };
    EXPECT_EQ(decodePng(writeWith(twoRows)).height, 16) << "8-line glyphs";
    // Version byte, palette and a 16-line font, all zero, then the cells; the ADF's font replaces
    // the XBin one and two rows become 32 dots high.
    const std::string artworx = std::string(1 + 192 + 4096, '\0') + "A\x07" "B\x07";
    ASSERT_TRUE(loadFile(writeFile("OWN.ADF", artworx)));
    EXPECT_EQ(decodePng(writeWith(twoRows)).height, 32) << "the ArtWorx font";
}

template <int Level>
std::vector<std::uint8_t> zlibDeflate(const std::vector<std::uint8_t>& raw) {
    uLongf size = compressBound(raw.size());
    std::vector<std::uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), raw.size(), Level), Z_OK);
    out.resize(size);
    return out;
}

// Gives back no bytes, and writePngThrough takes that as a failed save.
std::vector<std::uint8_t> failingDeflate(const std::vector<std::uint8_t>&) { return {}; }

// The PNG made around any deflate (libdeflate's, the browser page's) holds
// the picture that streaming through libspng makes, as large pictures are.
TEST_F(PictureWriters, PngThroughAnotherDeflateIsTheSamePicture) {
    struct Case { const char* what; int width, columns, rows; bool ice, eightDots, xbinFont; ZlibDeflate deflate; };
    // Three columns of 9 dots make a picture 27 dots wide, an odd width.
    const Case cases[] = {
        {"80 x 25 blink", 80, 80, 25, false, false, false, zlibDeflate<9>},
        {"an odd width in dots, iCE", 80, 3, 2, true, false, false, zlibDeflate<9>},
        {"160 8-dot, stored: more than one IDAT", 160, 160, 100, false, true, false, zlibDeflate<0>},
        {"an XBin font of 10 lines, 512 glyphs", 80, 5, 3, false, false, true, zlibDeflate<1>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useCanvas(c.width, c.rows);
        fillCanvas();
        StoredFont& stored = editorPage.file.xbinFont;
        // The stored font is reset so an XBin font from an earlier case does not carry over; glyph
        // bytes i × 37 are cut to a byte.
        stored = {};
        if (c.xbinFont) {
            stored.height = 10;
            stored.glyphs = 512;
            for (int i = 0; i < 512 * 10; ++i) stored.bits.push_back(static_cast<std::uint8_t>(i * 37));
        }
        const PngLook look{c.eightDots, c.ice};
        // The streamed writer is the reference. Decoded pixels, not file bytes, are compared, so
        // each deflate may compress the data differently.
        const Rgb expected =
            decodePng(writeWith([&](SaveContext& save) { writePngStreamed(save, c.columns, c.rows, look); }));
        const Rgb made = decodePng(writeWith([&](SaveContext& save) {
            writePngThrough(save, c.deflate, c.columns, c.rows, look, editorPage);
        }));
        ASSERT_EQ(made.width, expected.width);
        ASSERT_EQ(made.height, expected.height);
        EXPECT_TRUE(made.bytes == expected.bytes);
        const Rgb written = decodePng(writeWith([&](SaveContext& save) { writePng(save, c.columns, c.rows, look); }));
        EXPECT_TRUE(written.bytes == expected.bytes) << "libdeflate's";
    }
}

TEST_F(PictureWriters, PngThroughAFailedDeflateFailsTheSave) {
    useCanvas(80, 2);
    const std::string file = path("out.png");
    SaveContext save;
    // The file is opened by hand so the context's writeFailed can be read once the write is done.
    save.handle = platform::dos::create(file);
    writePngThrough(save, failingDeflate, 80, 2, {}, editorPage);
    platform::dos::close(save.handle);
    EXPECT_TRUE(save.writeFailed);
}

class Utf8Ansi : public PictureWriters {
protected:
    // The file as a terminal of the picture's width shows it (a terminal's
    // line discipline turns each newline into CR LF).
    void showInTerminal(const std::string& text, int columns, int rows) {
        vt_ = vterm_new(rows, columns);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
        VTermState* state = vterm_obtain_state(vt_);
        // Maps ANSI colour numbers, which put red before blue, to PC text colours: ANSI 1 (red) is
        // PC 4, and bit 3 keeps the bright half. The terminal's 16 colours then equal
        // textColourRgb.
        constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        for (int i = 0; i < 16; ++i) {
            const std::uint32_t rgb = textColourRgb(kPcOfAnsi[i & 7] + (i & 8));
            VTermColor colour;
            vterm_color_rgb(&colour, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
            vterm_state_set_palette_color(state, i, &colour);
        }
        std::string tty;
        // A CR goes before each LF, as a terminal's line discipline would add it.
        for (char c : text) {
            if (c == '\n') tty += '\r';
            tty += c;
        }
        vterm_input_write(vt_, tty.data(), tty.size());
    }
    void TearDown() override {
        if (vt_) vterm_free(vt_);
        PictureWriters::TearDown();
    }
    // Turns the cell's colour into RGB through the screen's palette, packed as 0xRRGGBB.
    std::uint32_t rgb(VTermColor colour) const {
        vterm_screen_convert_color_to_rgb(screen_, &colour);
        return std::uint32_t(colour.rgb.red) << 16 | std::uint32_t(colour.rgb.green) << 8 | colour.rgb.blue;
    }

    void expectShownExactly(bool ice) {
        const std::string text = writeWith([&](SaveContext& save) { writeUtf8Ansi(save, canvasWidth, canvasLines, ice); });
        showInTerminal(text, canvasWidth, canvasLines + 1);
        for (int l = 1; l <= canvasLines; ++l)
            for (int c = 1; c <= canvasWidth; ++c) {
                const Cell cell = canvasCell(c, l);
                VTermScreenCell seen{};
                vterm_screen_get_cell(screen_, VTermPos{l - 1, c - 1}, &seen);
                SCOPED_TRACE(std::to_string(c) + "," + std::to_string(l));
                // Character 0 is expected as a space, and other codes as their CP437 Unicode
                // character. The background has 3 bits under blink and 4 under iCE. The blink
                // attribute is expected only without iCE when bit 7 is set.
                ASSERT_EQ(seen.chars[0], cell.ch == 0 ? U' ' : platform::cp437::toUnicode(cell.ch));
                ASSERT_EQ(rgb(seen.fg), textColourRgb(cell.attr & 15));
                ASSERT_EQ(rgb(seen.bg), textColourRgb(ice ? cell.attr >> 4 : cell.attr >> 4 & 7));
                ASSERT_EQ(seen.attrs.blink != 0, !ice && (cell.attr & 0x80));
            }
    }

    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

TEST_F(Utf8Ansi, ATerminalOfThePicturesWidthShowsItsGlyphsAndColours) {
    for (const bool ice : {false, true}) {
        SCOPED_TRACE(ice ? "iCE" : "blink");
        useCanvas(80, 20);
        fillCanvas();
        expectShownExactly(ice);
        // Freed here so each pass opens a new terminal; the null pointer stops TearDown from
        // freeing it a second time.
        vterm_free(vt_);
        vt_ = nullptr;
    }
}

TEST_F(Utf8Ansi, AnOwnPaletteIsWrittenInTwentyFourBitColour) {
    useCanvas(160, 4);
    fillCanvas();
    // Colour 1's blue byte no longer matches the standard palette, so the writer uses 24-bit
    // background codes ("48;2;"). The terminal must still show every cell as textColourRgb gives
    // it.
    activePalette[3 * 1 + 2] = 20;  // blue, darker
    const std::string text = writeWith([](SaveContext& save) { writeUtf8Ansi(save, 160, 4, true); });
    EXPECT_NE(text.find("48;2;"), std::string::npos);
    expectShownExactly(true);
}

}  // namespace
