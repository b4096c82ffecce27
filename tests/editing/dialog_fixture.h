#pragma once
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "console/canvas_view.h"
#include "core/page_store.h"
#include "editing_fixture.h"
#include "loading/sauce.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/xms.h"

// Feeds keys one at a time, each only when the program waits for input with
// an empty key buffer, and keeps a copy of the text screen as it was at every
// such wait: what a dialog showed while it waited for its next key.
class KeyFeeder : public platform::Host {
public:
    std::deque<std::uint16_t> keys;
    std::vector<std::vector<Cell>> screens;

    void present() override {}
    void poll(int timeoutMs) override {
        if (timeoutMs <= 0 || keys.empty() || platform::keyboard::buffered() > 0) return;
        const Cell* memory = platform::video::textMemory();
        screens.emplace_back(memory, memory + platform::video::kColumns * platform::video::kMaxRows);
        platform::keyboard::push(keys.front());
        keys.pop_front();
    }
    bool closed() const override { return keys.empty(); }
};

inline constexpr std::uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08, kUp = 0x4800,
                               kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00, kPgUp = 0x4900,
                               kPgDn = 0x5100, kGreyUp = 0x48E0, kCtrlDown = 0x9100, kCtrlLeft = 0x7300;

// The editor's dialogs and screen commands: a VGA, a canvas on a 25- or
// 50-row screen, pages in extended memory, and keys fed through KeyFeeder.
class DialogTest : public EditingTest {
protected:
    KeyFeeder* feeder = nullptr;

    void SetUp() override {
        EditingTest::SetUp();
        vgaAvailable = true;
        auto host = std::make_unique<KeyFeeder>();
        feeder = host.get();
        platform::setHost(std::move(host));
    }
    void TearDown() override {
        freePages(kMaxPages);
        vgaAvailable = false;
        EditingTest::TearDown();
    }

    // A blank canvas, the screen in 25 rows (or 50), the cursor at the top left.
    void makeCanvas(int width, int lines, int rows = 25) {
        allocateCanvas(width, lines);
        applyScreenMode(rows);
        viewport = Viewport{};
    }

    // Three (or `pages`) pages in extended memory; page p holds character '0' + p
    // at the top left; page 1 is current.
    void makePages(int pages) {
        settings.xmsPages = static_cast<std::uint8_t>(pages);
        ASSERT_TRUE(allocatePages(pages));
        xmsPagesActive = true;
        for (int p = 1; p <= pages; ++p) {
            clearCanvas();
            canvasCell(1, 1).ch = static_cast<std::uint8_t>('0' + p);
            storePage(p, true);
        }
        fetchPage(1, true);
    }

    // The real main loop on the headless host, fed a script until it is used up.
    static void runScript(const std::string& script) {
        std::istringstream in(script);
        platform::setHost(platform::makeHeadlessHost(platform::parseScript(in)));
        try {
            for (;;) mainLoopPass();
        } catch (const platform::HostClosed&) {
        }
    }
    // Every cell of the canvas, line by line.
    static std::vector<Cell> page() {
        std::vector<Cell> cells;
        for (int l = 1; l <= canvasLines; ++l) cells.insert(cells.end(), canvas[l], canvas[l] + canvasWidth);
        return cells;
    }

    void feed(std::initializer_list<std::uint16_t> codes) { feeder->keys.insert(feeder->keys.end(), codes); }
    void feedText(const std::string& text) {
        for (char c : text) feeder->keys.push_back(platform::keyCodeForCharacter(static_cast<std::uint8_t>(c)));
    }

    // Text on the screen now, and text and attribute of a saved screen; 1-based positions.
    static std::string screenText(int x, int y, int count) {
        const Cell* memory = platform::video::textMemory();
        return savedText(std::vector<Cell>(memory, memory + 80 * 50), x, y, count);
    }
    static std::string savedText(const std::vector<Cell>& screen, int x, int y, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += static_cast<char>(screen[static_cast<std::size_t>((y - 1) * 80 + x - 1 + i)].ch);
        return text;
    }
    static int savedAttr(const std::vector<Cell>& screen, int x, int y) {
        return screen[static_cast<std::size_t>((y - 1) * 80 + x - 1)].attr;
    }

    // The viewport inside its ranges for the current window and canvas.
    static void expectViewportInRange() {
        EXPECT_GE(viewport.scrollX, 0);
        EXPECT_LE(viewport.scrollX, canvasWidth - 80);
        EXPECT_GE(viewport.scrollY, 0);
        EXPECT_LE(viewport.scrollY, canvasLines - layout.visibleRows);
        EXPECT_GE(viewport.cursorX, 1);
        EXPECT_LE(viewport.cursorX, 80);
        EXPECT_GE(viewport.cursorY, 1);
        EXPECT_LE(viewport.cursorY, layout.visibleRows);
    }
};
