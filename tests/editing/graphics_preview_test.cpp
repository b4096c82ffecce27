#include "editing/graphics_preview.h"
#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <vector>
#include "console/mouse_input.h"
#include "console/vga_look.h"
#include "editing_fixture.h"
#include "platform/hosts/terminal_graphics.h"
#include "platform/raster.h"
#include "platform/standard_data.h"

namespace {

namespace vga = platform::vga;

// What the preview showed while it waited for input.
struct Shot {
    std::uint8_t mode;
    std::vector<std::uint8_t> frame;  // 320 x 200
    std::vector<std::uint8_t> dac;    // 256 x 3
    std::uint8_t pixel(int x, int y) const { return frame[static_cast<std::size_t>(y * 320 + x)]; }
    std::array<int, 3> colour(int index) const {
        return {dac[3 * static_cast<std::size_t>(index)], dac[3 * static_cast<std::size_t>(index) + 1],
                dac[3 * static_cast<std::size_t>(index) + 2]};
    }
};

// Input for the preview: one event at every wait, a picture of the screen
// before it. A key is a raw make code, released after `hold` further input
// checks (one per pass of the preview's loop once every line is rendered);
// a held key repeats its make code at the first of them, as a keyboard's
// auto-repeat does, unless it is a tap held without repeating. A click is a
// button's press and release in one check.
struct Event {
    enum Kind { Key, MouseBy, Buttons, Click } kind;
    int value;
    int hold = 0;
    bool repeats = true;
};

class PreviewFeeder : public platform::Host {
public:
    std::deque<Event> events;
    std::vector<Shot> shots;
    std::function<void()> atWait;  // looks at the displays while the preview waits

    void present() override {}
    void poll(int timeoutMs) override {
        if (held_ != 0) {
            if (repeat_) {
                platform::keyboard::keyEvent(held_, 0);
                repeat_ = false;
            }
            if (holdLeft_-- <= 0) {
                platform::keyboard::keyEvent(static_cast<std::uint8_t>(held_ | 0x80), 0);
                held_ = 0;
            }
            return;
        }
        if (timeoutMs <= 0 || events.empty()) return;
        shots.push_back({platform::video::currentMode(), std::vector<std::uint8_t>(vga::frame13h(), vga::frame13h() + 64000),
                         std::vector<std::uint8_t>(vga::dac(), vga::dac() + 768)});
        if (atWait) atWait();
        const Event e = events.front();
        events.pop_front();
        switch (e.kind) {
            case Event::Key:
                platform::keyboard::keyEvent(static_cast<std::uint8_t>(e.value), 0);
                held_ = static_cast<std::uint8_t>(e.value);
                holdLeft_ = e.hold;
                repeat_ = e.hold > 0 && e.repeats;
                break;
            case Event::MouseBy: platform::mouse::hostMoveBy(0, e.value); break;
            case Event::Buttons: platform::mouse::hostButtons(static_cast<std::uint16_t>(e.value)); break;
            case Event::Click:
                platform::mouse::hostButtons(static_cast<std::uint16_t>(e.value));
                platform::mouse::hostButtons(0);
                break;
        }
    }
    bool closed() const override { return events.empty() && held_ == 0; }

private:
    std::uint8_t held_ = 0;
    int holdLeft_ = 0;
    bool repeat_ = false;
};

constexpr int kEsc = 0x01, kUp = 0x48, kDown = 0x50, kPgUp = 0x49, kPgDn = 0x51;

// The standard palette and font, but with an upper half block (0xDF) that
// fills rows 1 to 8 exactly, in the 25-row text mode.
class GraphicsPreviewTest : public EditingTest {
protected:
    PreviewFeeder* feeder = nullptr;

    void SetUp() override {
        EditingTest::SetUp();
        vgaAvailable = true;
        std::copy_n(vgaPalette, 192, activePalette);
        std::copy_n(vgaFont8x16, 4096, activeFont);
        std::fill_n(activeFont + 16 * 0xDF, 8, std::uint8_t{0xFF});
        std::fill_n(activeFont + 16 * 0xDF + 8, 8, std::uint8_t{0x00});
        auto host = std::make_unique<PreviewFeeder>();
        feeder = host.get();
        platform::setHost(std::move(host));
    }
    void TearDown() override {
        vgaAvailable = false;
        EditingTest::TearDown();
    }

    void makeCanvas(int width, int lines) {
        start(width, lines);
        applyScreenMode(25);
    }
    void run(std::initializer_list<Event> events) {
        feeder->events.insert(feeder->events.end(), events);
        feeder->events.push_back({Event::Key, kEsc});
        runGraphicsPreview();
    }
    const Shot& last() const { return feeder->shots.back(); }

    // Every line carries its number in binary: a block in colour 12 at
    // column k + 1 for each bit k set.
    static void numberLines() {
        for (int line = 1; line <= canvasLines; ++line)
            for (int bit = 0; bit < 10; ++bit)
                if (line & (1 << bit)) canvasCell(bit + 1, line) = Cell{0xDB, 0x0C};
    }
    // The canvas lines above the window (previewTop), read from its first line.
    static int top(const Shot& s) {
        int line = 0;
        for (int bit = 0; bit < 10; ++bit)
            if (s.pixel(120 + bit, 0) == 12) line |= 1 << bit;
        return line - 1;
    }
};

TEST_F(GraphicsPreviewTest, CellsMixForegroundAndBackgroundByCoverage) {
    makeCanvas(80, 30);
    // Glyph 1: 32 of 64 pixels set in the upper half, none in the lower.
    std::fill_n(activeFont + 16, 8, std::uint8_t{0x0F});
    std::fill_n(activeFont + 24, 8, std::uint8_t{0x00});
    canvasCell(1, 1) = Cell{0x01, 0x0F};
    canvasCell(2, 1) = Cell{0xDB, 0x4E};
    canvasCell(3, 1) = Cell{0xDF, 0x1C};
    canvasCell(4, 1) = Cell{' ', 0x9F};
    canvasCell(5, 1) = Cell{0x01, 0x0F};
    for (int x = 1; x <= 80; ++x) canvasCell(x, 5) = Cell{' ', 0x20};  // spaces after the last other character

    for (bool ice : {false, true}) {
        SCOPED_TRACE(ice ? "iCE colours" : "blinking");
        editorState.iceColors = ice;
        run({});
        const Shot& s = last();
        ASSERT_EQ(s.mode, 0x13);
        EXPECT_EQ(s.pixel(120, 0), 16) << "the first mixture gets entry 16";
        EXPECT_EQ(s.colour(16), (std::array<int, 3>{32, 32, 32}));
        EXPECT_EQ(s.pixel(120, 1), 0);
        EXPECT_EQ(s.pixel(121, 0), 14);
        EXPECT_EQ(s.pixel(121, 1), 14);
        EXPECT_EQ(s.pixel(122, 0), 12);
        EXPECT_EQ(s.pixel(122, 1), 1);
        EXPECT_EQ(s.pixel(123, 0), ice ? 9 : 1) << "0x9F";
        EXPECT_EQ(s.pixel(123, 1), ice ? 9 : 1);
        EXPECT_EQ(s.pixel(124, 0), 16) << "the same mixture finds its entry";
        EXPECT_EQ(s.pixel(125, 0), 0);
        EXPECT_EQ(s.pixel(119, 0), 0) << "the picture starts at column 120";
        EXPECT_EQ(s.pixel(150, 8), 0) << "line 5 is not rendered";
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::equal(activePalette + 3 * colourDacIndex[i], activePalette + 3 * colourDacIndex[i] + 3,
                                   s.dac.begin() + 3 * i))
                << "text colour " << i;
    }
    EXPECT_EQ(platform::video::currentMode(), 3) << "the text mode is back";
}

TEST_F(GraphicsPreviewTest, CanvasOfSpacesRendersEveryLineInItsBackground) {
    makeCanvas(80, 120);
    for (int line = 1; line <= 120; ++line)
        for (int x = 1; x <= 80; ++x) canvasCell(x, line) = Cell{' ', 0x20};
    run({});
    const Shot& s = last();
    for (int y : {0, 1, 100, 199}) {
        EXPECT_EQ(s.pixel(120, y), 2) << "row " << y;
        EXPECT_EQ(s.pixel(199, y), 2) << "row " << y;
        EXPECT_EQ(s.pixel(200, y), 0) << "row " << y;
    }
}

TEST_F(GraphicsPreviewTest, WideCanvasFromPixelColumnEighty) {
    makeCanvas(160, 10);
    canvasCell(1, 1) = Cell{0xDB, 0x0E};
    canvasCell(160, 1) = Cell{0xDB, 0x0A};
    run({});
    EXPECT_EQ(last().pixel(79, 0), 0);
    EXPECT_EQ(last().pixel(80, 0), 14);
    EXPECT_EQ(last().pixel(239, 1), 10);
    EXPECT_EQ(last().pixel(240, 1), 0);
}

TEST_F(GraphicsPreviewTest, KeysScrollWithinTheCanvas) {
    makeCanvas(80, 130);
    numberLines();
    run({{Event::Key, kDown}});
    EXPECT_EQ(top(feeder->shots[0]), 0);
    EXPECT_EQ(top(last()), 1);
    feeder->shots.clear();

    // Held far past the bottom: previewTop stops at 130 - 100.
    run({{Event::Key, kDown, 40}, {Event::Key, kPgDn, 5}});
    ASSERT_EQ(feeder->shots.size(), 3u);
    EXPECT_EQ(top(feeder->shots[1]), 30);
    EXPECT_EQ(top(last()), 30);
    feeder->shots.clear();

    run({{Event::Key, kPgDn, 10}, {Event::Key, kUp, 2}, {Event::Key, kPgUp, 1}, {Event::Key, kUp, 20}});
    ASSERT_EQ(feeder->shots.size(), 5u);
    EXPECT_EQ(top(feeder->shots[1]), 11);
    EXPECT_EQ(top(feeder->shots[2]), 8);
    EXPECT_EQ(top(feeder->shots[3]), 6);
    EXPECT_EQ(top(feeder->shots[4]), 0) << "never above line 1";
}

TEST_F(GraphicsPreviewTest, ATapScrollsOneLineHowLongSoEverItIsDown) {
    makeCanvas(80, 300);
    numberLines();
    // Down for one check (a terminal's key) and for many (a window's key),
    // then PgDn and Up: each tap one line.
    run({{Event::Key, kDown, 0}, {Event::Key, kDown, 12, false}, {Event::Key, kPgDn, 3, false},
         {Event::Key, kUp, 5, false}});
    ASSERT_EQ(feeder->shots.size(), 5u);
    EXPECT_EQ(top(feeder->shots[1]), 1);
    EXPECT_EQ(top(feeder->shots[2]), 2);
    EXPECT_EQ(top(feeder->shots[3]), 3);
    EXPECT_EQ(top(feeder->shots[4]), 2);
}

TEST_F(GraphicsPreviewTest, ARightClickWithinOneCheckLeaves) {
    makeCanvas(80, 300);
    mouseInit();
    ASSERT_TRUE(mousePresent);
    run({{Event::Click, 1}, {Event::Key, kDown}, {Event::Click, 2}, {Event::Key, kDown}});
    EXPECT_EQ(feeder->shots.size(), 3u) << "the preview ended at the right click";
    EXPECT_EQ(feeder->events.size(), 2u);
    EXPECT_EQ(platform::video::currentMode(), 3);
}

TEST_F(GraphicsPreviewTest, MouseScrollsByLinesAndTheRightButtonLeaves) {
    makeCanvas(80, 300);
    mouseInit();
    ASSERT_TRUE(mousePresent);
    numberLines();
    constexpr int kLine = 8;  // driver units of a text line
    feeder->events = {{Event::MouseBy, 5 * kLine},   {Event::MouseBy, -10 * kLine}, {Event::MouseBy, 900 * kLine},
                      {Event::MouseBy, 900 * kLine}, {Event::MouseBy, 5 * kLine},   {Event::Buttons, 2}};
    runGraphicsPreview();
    ASSERT_EQ(feeder->shots.size(), 6u);
    EXPECT_EQ(top(feeder->shots[1]), 5);
    EXPECT_EQ(top(feeder->shots[2]), 0);
    EXPECT_EQ(top(feeder->shots[3]), 100) << "the driver's range holds a move to 100 lines";
    EXPECT_EQ(top(feeder->shots[4]), 200);
    EXPECT_EQ(top(feeder->shots[5]), 200);
    EXPECT_EQ(platform::video::currentMode(), 3);
}

TEST_F(GraphicsPreviewTest, EscapeReturnsToTheTextModeAndLookOfBefore) {
    makeCanvas(80, 100);
    applyScreenMode(50);
    feeder->events.push_back({Event::Key, kEsc});
    press(0x2F00);  // Alt+V
    EXPECT_EQ(feeder->shots.at(0).mode, 0x13);
    EXPECT_EQ(platform::video::textRows(), 50);

    editorState.artworxMode = 1;
    activePalette[3 * 7] = 9;
    activeFont[16 * 'A'] = 0x81;
    applyScreenMode(25);
    run({});
    EXPECT_EQ(platform::video::textRows(), 25);
    EXPECT_TRUE(vga::eightDotCells());
    EXPECT_EQ(vga::dac()[3 * 7], 9);
    EXPECT_EQ(vga::fontPlane()[32 * 'A'], 0x81);
    EXPECT_FALSE(platform::keyboard::rawHandlerInstalled());
}

TEST_F(GraphicsPreviewTest, DisplaysShowTheFrame) {
    makeCanvas(80, 100);
    canvasCell(1, 1) = Cell{0xDF, 0x4E};
    for (int x = 2; x <= 4; ++x) canvasCell(x, 1) = Cell{0xDB, 0x09};
    bool looked = false;
    feeder->atWait = [&] {
        looked = true;
        // The window display: the 320x200 frame, each pixel doubled.
        platform::raster::Image image;
        platform::raster::render(image, true);
        ASSERT_EQ(image.width, 640);
        EXPECT_EQ(image.pixels[2 * 120], 0xFFFF55u);
        EXPECT_EQ(image.pixels[640 * 3 + 2 * 120 + 1], 0xAA0000u);
        EXPECT_EQ(image.pixels[640 * 3 + 2 * 122], 0x5555FFu);
        EXPECT_EQ(image.pixels[640 * 3 + 2 * 124], 0u);
        // The terminal display at 80x25: a cell holds two squares of 4x4 pixels.
        const auto layout = platform::terminal::graphicsLayout(80, 25);
        ASSERT_EQ(layout.scale, 4);
        std::vector<platform::terminal::HalfBlocks> cells;
        platform::terminal::graphicsCells(layout, cells);
        // Pixel columns 120-123, rows 0-3: yellow and red over three light blue
        // columns in rows 0 and 1, black below.
        EXPECT_EQ(cells[30].upper, 0x3A3065u);
        EXPECT_EQ(cells[30].lower, 0u);
        EXPECT_EQ(cells[29].upper, 0u);
    };
    run({});
    EXPECT_TRUE(looked);
}

}  // namespace
