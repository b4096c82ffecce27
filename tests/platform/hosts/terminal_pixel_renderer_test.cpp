// The pixel renderer: what it sends, decoded by a graphics terminal's rules,
// shows the window display's raster pixel for pixel, for corpus pictures with
// their own fonts, after changes, at other scales and in mode 13h; and it
// leaves to the cell renderer what a terminal's glyphs can show or where the
// terminal's pixels are too few.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "art_fixture.h"
#include "console/vga_look.h"
#include "loading/load_context.h"
#include "loading/load_file.h"
#include "pixels/terminal_picture.h"
#include "platform/hosts/terminal_pixel_renderer.h"
#include "platform/machine.h"
#include "platform/raster.h"
#include "platform/standard_data.h"
#include "platform/vga.h"
#include "platform/video.h"

namespace {

using namespace platform;
using pixels::GraphicsProtocol;
using terminal::PixelUse;
using terminal::TerminalSize;

const char* name(GraphicsProtocol p) { return p == GraphicsProtocol::Kitty ? "kitty" : "Sixel"; }

class PixelRendererTest : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        vgaAvailable = true;
        resetMachine();
        std::memcpy(activePalette, vgaPalette, sizeof activeLook.palette);
        std::memcpy(activeFont, vgaFont8x16, sizeof activeLook.font);
        video::setMode(3);
    }
    void TearDown() override {
        resetMachine();
        vgaAvailable = false;
        ArtFixture::TearDown();
    }

    // The canvas from line top + 1 on the screen in the picture's look, with
    // a visible cursor.
    static void showCanvas(int top) {
        loadPalette(activePalette);
        loadFont(activeFont);
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column)
                video::cellAt(column, row) =
                    top + row < canvasLines ? canvasCell(column + 1, top + row + 1) : Cell{' ', 0x07};
        video::setCursorShape(13, 14);
        video::setCursorPosition(3, 2);
    }

    static std::unique_ptr<terminal::TerminalRenderer> renderer(GraphicsProtocol protocol,
                                                                PixelUse use = PixelUse::WhenNeeded) {
        return terminal::makePixelRenderer({protocol, 256, true}, use);
    }

    static std::string draw(terminal::TerminalRenderer& r, const TerminalSize& size) {
        std::string out;
        const terminal::CursorPlace place = r.draw(terminal::currentScreen(), size, out);
        EXPECT_FALSE(place.shown && out.find("\x1b_G") != std::string::npos) << "the cursor is drawn as pixels";
        return out;
    }

    // The terminal shows the raster at the scale from the given cell on.
    static void expectRaster(const test_pixels::TerminalPicture& t, GraphicsProtocol protocol, int scale, int left,
                             int top) {
        raster::Image image;
        raster::render(image, true);
        const int x0 = left * t.cellWidth, y0 = top * t.cellHeight;
        for (int y = 0; y < image.height * scale; ++y)
            for (int x = 0; x < image.width * scale; ++x) {
                const std::uint32_t want =
                    image.pixels[static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(image.width) +
                                 static_cast<std::size_t>(x / scale)];
                const std::uint32_t seen = t.at(x0 + x, y0 + y);
                bool same = seen == want;
                if (protocol == GraphicsProtocol::Sixel && seen != test_pixels::kCleared) {
                    same = true;  // percentages: within 2 levels of each component
                    for (int shift : {0, 8, 16})
                        same = same && std::abs(int(seen >> shift & 0xFF) - int(want >> shift & 0xFF)) <= 2;
                }
                ASSERT_TRUE(same) << "dot " << x << "," << y << ": " << std::hex << seen << " for " << want;
            }
    }
};

TEST_F(PixelRendererTest, CorpusPicturesShowAsTheWindowDoes) {
    SKIP_WITHOUT_CORPUS();
    const TerminalSize size{80, 25, true, 9, 16};
    for (const char* file : {"MD-XMAS.IDF", "bs-alove.adf", "CT-XBIN.XB"})
        for (const GraphicsProtocol protocol : {GraphicsProtocol::Sixel, GraphicsProtocol::Kitty}) {
            SCOPED_TRACE(std::string(file) + " " + name(protocol));
            useCanvas(80, 200);
            LoadContext load;
            ASSERT_TRUE(readIntoPage(load, editorPage, std::string(TESSARY_CORPUS_DIR) + "/" + file, {}, false));
            ASSERT_NE(std::memcmp(activeFont, vgaFont8x16, sizeof activeLook.font), 0) << "a font of its own";
            showCanvas(0);
            auto r = renderer(protocol);
            test_pixels::TerminalPicture terminal(80, 25, 9, 16);
            terminal.feed(draw(*r, size));
            expectRaster(terminal, protocol, 1, 0, 0);

            // A typed character: its cell and the cursor's two.
            video::cellAt(3, 2) = Cell{'T', 0x1E};
            video::setCursorPosition(4, 2);
            const std::string typed = draw(*r, size);
            terminal.feed(typed);
            expectRaster(terminal, protocol, 1, 0, 0);
            EXPECT_LT(typed.size(), 1024u);

            showCanvas(1);  // scrolled by a line
            terminal.feed(draw(*r, size));
            expectRaster(terminal, protocol, 1, 0, 0);
            EXPECT_EQ(draw(*r, size), "") << "nothing changed";
        }
}

// The picture at the largest whole scale the terminal's pixels hold, centred
// on whole cells; eight-dot cells make it narrower.
TEST_F(PixelRendererTest, ScaledAndCentredOnWholeCells) {
    struct Case { int columns, rows, cellWidth, cellHeight; bool eightDots; int scale, left, top; };
    for (const Case c : {Case{100, 30, 18, 32, false, 2, 10, 2}, Case{80, 25, 10, 20, true, 1, 8, 2},
                         Case{110, 40, 7, 15, false, 1, 3, 6}}) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " of " + std::to_string(c.cellWidth) +
                     "x" + std::to_string(c.cellHeight));
        video::setMode(3);
        activeFont['A' * 16 + 5] ^= 0x3C;
        showCanvas(1000);  // no canvas lines: the cells above stay
        for (int i = 0; i < 80 * 25; ++i) video::cellAt(i % 80, i / 80) = Cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7)};
        if (c.eightDots) setEightDotMode();
        auto r = renderer(GraphicsProtocol::Kitty);
        test_pixels::TerminalPicture terminal(c.columns, c.rows, c.cellWidth, c.cellHeight);
        terminal.feed(draw(*r, {c.columns, c.rows, true, c.cellWidth, c.cellHeight}));
        expectRaster(terminal, GraphicsProtocol::Kitty, c.scale, c.left, c.top);
        // The mouse: the VGA dot under the middle of a terminal cell.
        const int dots = c.eightDots ? 8 : 9;
        const terminal::PointerPlace at = r->pointerAt(c.left + 9, c.top + 3);
        EXPECT_EQ(at.x, (9 * c.cellWidth + c.cellWidth / 2) / c.scale / dots);
        EXPECT_EQ(at.y, (3 * c.cellHeight + c.cellHeight / 2) / c.scale / 16);
        activeFont['A' * 16 + 5] ^= 0x3C;
        resetMachine();
    }
}

// Pixels where the picture needs them (its own font, mode 13h) or always
// when asked; cells where a terminal's glyphs show it, or where the
// terminal's pixels are too few or unknown.
TEST_F(PixelRendererTest, PixelsWhereNeededAndWhereTheyFit) {
    struct Case { const char* what; bool editedGlyph, graphics; PixelUse use; int cellWidth, cellHeight; bool pixels; };
    const Case cases[] = {
        {"standard font", false, false, PixelUse::WhenNeeded, 9, 16, false},
        {"standard font, always", false, false, PixelUse::Always, 9, 16, true},
        {"an edited glyph", true, false, PixelUse::WhenNeeded, 9, 16, true},
        {"mode 13h", false, true, PixelUse::WhenNeeded, 8, 16, true},
        {"too few pixels", true, false, PixelUse::Always, 6, 13, false},
        {"cell size unknown", true, true, PixelUse::Always, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetMachine();
        std::memcpy(activeFont, vgaFont8x16, sizeof activeLook.font);
        video::setMode(3);
        if (c.editedGlyph) activeFont['e' * 16 + 7] ^= 0x81;
        showCanvas(1000);
        video::cellAt(0, 0) = Cell{'e', 0x1F};
        if (c.graphics) {
            video::setMode(0x13);
            for (int i = 0; i < 320 * 200; ++i) vga::frame13h()[i] = static_cast<std::uint8_t>(i * 13 / 7);
            vga::noteChange();
        }
        for (const GraphicsProtocol protocol : {GraphicsProtocol::Sixel, GraphicsProtocol::Kitty}) {
            SCOPED_TRACE(name(protocol));
            auto r = renderer(protocol, c.use);
            const std::string out = draw(*r, {80, 25, true, c.cellWidth, c.cellHeight});
            const bool pictures =
                out.find(protocol == GraphicsProtocol::Kitty ? "\x1b_G" : "\x1bP") != std::string::npos;
            EXPECT_EQ(pictures, c.pixels);
            if (!c.pixels || c.cellWidth != 8) continue;
            test_pixels::TerminalPicture terminal(80, 25, 8, 16);
            terminal.feed(out);
            expectRaster(terminal, protocol, 1, 0, 0);
        }
    }
}

// A Sixel terminal draws nothing of a picture larger than its largest
// (xterm's maxGraphicSize, 1000x1000 unless set): the renderer asks for it
// and takes the largest scale whose frame it holds, or cells where none
// does. The kitty protocol has no such limit.
TEST_F(PixelRendererTest, TheTerminalsLargestSixelPictureBoundsTheScale) {
    struct Case { const char* what; bool kitty; const char* geometry; int maxWidth, maxHeight; int scale, left, top; };
    // 160x50 cells of 9x18 pixels (1440x900): mode 13h at scale 2 is a frame of 1287x810.
    const Case cases[] = {
        {"xterm's default", false, "\x1b[?2;0;1000;1000S", 1000, 1000, 1, 44, 13},
        {"no limit said", false, "", 0, 0, 2, 8, 2},
        {"no limit (zeros)", false, "\x1b[?2;0;0;0S", 0, 0, 2, 8, 2},
        {"a limit of the frame's size", false, "\x1b[?2;0;1287;810S", 1287, 810, 2, 8, 2},
        {"too small for any scale", false, "\x1b[?2;0;600;1000S", 600, 1000, 0, 0, 0},
        {"kitty", true, "\x1b[?2;0;600;600S", 0, 0, 2, 8, 2},
    };
    video::setMode(0x13);
    for (int i = 0; i < 320 * 200; ++i) vga::frame13h()[i] = static_cast<std::uint8_t>(i * 13 / 7);
    vga::noteChange();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = terminal::makePixelRenderer({}, PixelUse::WhenNeeded);
        std::string questions = r->questions().bytes;
        EXPECT_NE(questions.find("\x1b[?2;4;0S"), std::string::npos) << "the largest picture is asked";
        for (const std::string& answer : {std::string(c.geometry), std::string("\x1b[?63;4c"),
                                         std::string(c.kitty ? "\x1b_Gi=31;OK\x1b\\" : ""), std::string("\x1b[?63;4c")})
            if (!answer.empty()) r->answer(answer, questions);
        ASSERT_FALSE(r->awaitingAnswers());
        const GraphicsProtocol protocol = c.kitty ? GraphicsProtocol::Kitty : GraphicsProtocol::Sixel;
        test_pixels::TerminalPicture terminal(160, 50, 9, 18);
        terminal.sixelMaxWidth = c.maxWidth;
        terminal.sixelMaxHeight = c.maxHeight;
        const std::string out = draw(*r, {160, 50, true, 9, 18});
        terminal.feed(out);
        EXPECT_EQ(terminal.sixelRefused, 0);
        if (c.scale == 0) {
            EXPECT_EQ(out.find("\x1bP"), std::string::npos) << "cells";
            continue;
        }
        expectRaster(terminal, protocol, c.scale, c.left, c.top);
    }
}

// A kitty terminal keeps the images on top somewhere, no more: one cell
// changed again and again costs no memory there.
TEST_F(PixelRendererTest, KittyImagesCoveredWhollyAreDeleted) {
    auto r = renderer(GraphicsProtocol::Kitty, PixelUse::Always);
    test_pixels::TerminalPicture terminal(80, 25, 9, 16);
    const TerminalSize size{80, 25, true, 9, 16};
    terminal.feed(draw(*r, size));
    for (int i = 0; i < 20; ++i) {
        video::cellAt(40, 10) = Cell{static_cast<std::uint8_t>('a' + i), 0x07};
        terminal.feed(draw(*r, size));
    }
    EXPECT_EQ(terminal.kittyImages.size(), 2u);
    expectRaster(terminal, GraphicsProtocol::Kitty, 1, 0, 0);
    r->redrawAll();
    terminal.feed(draw(*r, size));
    EXPECT_EQ(terminal.kittyImages.size(), 1u);
}

}  // namespace

namespace {

// A picture under the cells (the reference to trace) or in place of the
// screen (the whole-picture overview) needs pixels even in the standard
// font, and shows as the window shows it.
TEST_F(PixelRendererTest, PicturesUnderAndInPlaceOfTheScreenShowAsTheWindowDoes) {
    const TerminalSize size{80, 25, true, 9, 16};
    useCanvas(80, 30);
    canvasCell(5, 3) = Cell{'A', 0x1E};
    showCanvas(0);
    video::UnderLayer layer;
    layer.width = 300;
    layer.height = 200;
    auto dots = std::make_shared<std::vector<std::uint32_t>>(300 * 200);
    for (std::size_t i = 0; i < dots->size(); ++i) (*dots)[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    layer.pixels = std::move(dots);
    layer.left = 20;
    layer.top = 10;
    layer.cells.assign(video::textMemory(), video::textMemory() + 80 * 24);
    video::setUnderLayer(layer);
    for (const GraphicsProtocol protocol : {GraphicsProtocol::Sixel, GraphicsProtocol::Kitty}) {
        SCOPED_TRACE(name(protocol));
        auto r = renderer(protocol);
        test_pixels::TerminalPicture terminal(80, 25, 9, 16);
        terminal.feed(draw(*r, size));
        expectRaster(terminal, protocol, 1, 0, 0);
        std::vector<std::uint32_t> picture(720 * 400);
        for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint32_t>(i % 720) << 8;
        video::showPicture({720, 400, picture});
        terminal.feed(draw(*r, size));
        expectRaster(terminal, protocol, 1, 0, 0);
        video::hidePicture();
    }
}

}  // namespace
