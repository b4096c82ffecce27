#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/hosts/scoped_environment.h"
#include "platform/hosts/sdl_library.h"
#include "platform/hosts/window_host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/raster.h"
#include "platform/vga.h"
#include "platform/video.h"

using namespace platform;

namespace {

class WindowHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        setHost(nullptr);
        resetMachine();
        // No display in the test: SDL draws into memory.
        environment.set("SDL_VIDEODRIVER", "dummy");
        lib = sdl::library();
        ASSERT_NE(lib, nullptr) << sdl::loadError();
        window = WindowHost::open(*lib);
        ASSERT_NE(window, nullptr) << lib->GetError();
    }
    void TearDown() override {
        window.reset();
        resetMachine();
    }

    // Presents once the frame after the last drawing is due.
    void presentFrame() {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / 70 + 2));
        window->present();
    }

    void resize(int width, int height) {
        lib->SetWindowSize(window->window(), width, height);
        window->poll(0);
    }

    std::vector<std::uint32_t> readWindow(int& width, int& height) {
        lib->GetRendererOutputSize(window->renderer(), &width, &height);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        EXPECT_EQ(lib->RenderReadPixels(window->renderer(), nullptr, SDL_PIXELFORMAT_RGB888,
                                        pixels.data(), width * 4),
                  0)
            << lib->GetError();
        return pixels;
    }

    // The window shows the raster image at the host's scale, centred on black.
    void expectWindowShowsRaster() {
        raster::Image expected;
        raster::render(expected, window->characterPhase(), window->cursorPhase());
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = readWindow(width, height);
        const SDL_Rect area = window->screenArea();
        const int scale = window->scale();
        ASSERT_EQ(area.w, expected.width * scale);
        ASSERT_EQ(area.h, expected.height * scale);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool inside = x >= area.x && x < area.x + area.w && y >= area.y &&
                                    y < area.y + area.h;
                const std::uint32_t want =
                    inside ? expected.pixels[static_cast<std::size_t>((y - area.y) / scale) *
                                                 expected.width +
                                             (x - area.x) / scale]
                           : 0;
                const std::uint32_t got = pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
                if (got != want && ++wrong <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got
                                  << " instead of " << want;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    void push(SDL_Event event) { ASSERT_EQ(lib->PushEvent(&event), 1) << lib->GetError(); }

    void pushMotion(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = lib->GetWindowID(window->window());
        event.motion.x = x;
        event.motion.y = y;
        push(event);
    }

    void pushButton(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = lib->GetWindowID(window->window());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        push(event);
    }

    // Window position of the middle of a text cell.
    SDL_Point cellCentre(int column, int row) {
        const SDL_Rect area = window->screenArea();
        const int cellWidth = area.w / video::kColumns, cellHeight = area.h / video::textRows();
        return {area.x + column * cellWidth + cellWidth / 2,
                area.y + row * cellHeight + cellHeight / 2};
    }

    ScopedEnvironment environment;
    const sdl::Library* lib = nullptr;
    std::unique_ptr<WindowHost> window;
};

}  // namespace

TEST_F(WindowHostTest, ShowsTheRasterScaledAndCentred) {
    video::cellAt(0, 0) = {'A', 0x1E};
    video::cellAt(79, 24) = {0xC4, 0x4F};   // line graphics reach into the ninth column
    video::cellAt(40, 12) = {0xDB, 0x0C};
    video::setCursorPosition(5, 3);

    struct Size { int width, height; };
    for (const Size size : {Size{720, 400}, Size{1500, 900}, Size{2200, 1250}}) {
        resize(size.width, size.height);
        presentFrame();
        SCOPED_TRACE(size.width);
        expectWindowShowsRaster();
    }
    EXPECT_EQ(window->scale(), 3);

    // The 50-row mode with 8-dot cells, and the 640x400 graphics mode.
    video::loadFont8x8();
    vga::outWord(0x3C4, 0x0101);   // sequencer clocking mode: 8-dot cells
    video::cellAt(3, 49) = {'Z', 0x70};
    presentFrame();
    expectWindowShowsRaster();
    video::setMode(0x13);
    vga::frame13h()[100 * 320 + 160] = 4;
    presentFrame();
    expectWindowShowsRaster();
}

TEST_F(WindowHostTest, PresentsOnlyWhatChanged) {
    video::setCursorShape(0x20, 0x00);   // no cursor and no blinking cell: nothing blinks
    window->present();
    const std::vector<std::function<void()>> changes = {
        [] { video::cellAt(10, 10) = {'x', 0x07}; },
        [] { vga::out(0x3C8, 0); vga::out(0x3C9, 63); vga::out(0x3C9, 0); vga::out(0x3C9, 0); },
        [] { video::setBlink(false); video::cellAt(1, 1) = {'b', 0xC7}; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // Paint the window red behind the host's back: an unchanged screen is not drawn again.
        lib->SetRenderDrawColor(window->renderer(), 255, 0, 0, 255);
        lib->RenderClear(window->renderer());
        lib->RenderPresent(window->renderer());
        presentFrame();
        int width = 0, height = 0;
        EXPECT_EQ(readWindow(width, height)[0] & 0xFFFFFF, 0xFF0000u) << i;
        changes[i]();
        presentFrame();
        SCOPED_TRACE(i);
        expectWindowShowsRaster();
    }
    // A change right after a drawing shows when the next frame is due, without input.
    window->poll(0);   // the window's own events from its creation
    video::cellAt(0, 0) = {'!', 0x4F};
    window->present();
    video::cellAt(0, 0) = {'?', 0x2F};
    window->present();
    window->poll(200);
    expectWindowShowsRaster();
}

TEST_F(WindowHostTest, KeysTextAndCloseReachTheKeyboard) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_UP;
    key.key.keysym.sym = SDLK_UP;
    push(key);
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    push(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "\xC3\xA9");
    push(text);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    window->poll(0);
    EXPECT_EQ(keyboard::read(), 0x48E0);
    EXPECT_EQ(keyboard::read(), 0x0082);
    EXPECT_EQ(keyboard::read(), 0x2D00);
    EXPECT_FALSE(window->closed());
}

// The window knows the pointer to the pixel: the drawing tools learn which
// half of its cell it is on.
TEST_F(WindowHostTest, PointerHalfOfItsCell) {
    resize(1440, 800);   // scale 2: cells of 18 x 32 pixels
    mouse::driverReset();
    EXPECT_EQ(mouse::pointerHalf(), -1) << "not known before the first report";
    const SDL_Point centre = cellCentre(10, 5);
    for (const auto& [dy, half] : {std::pair{-15, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{15, 1}}) {
        pushMotion(centre.x, centre.y + dy);
        window->poll(0);
        EXPECT_EQ(mouse::pointerHalf(), half) << dy;
    }
}

TEST_F(WindowHostTest, PointerMovesTheDriverByCells) {
    resize(1440, 800);   // scale 2
    mouse::driverReset();   // 640x200 range, centred at 320,100
    video::setCursorPosition(4, 2);
    // The first report counts from the text cursor, the next from the pointer's last cell.
    const SDL_Point first = cellCentre(10, 5), second = cellCentre(12, 8);
    pushMotion(first.x, first.y);
    window->poll(0);
    mouse::Status status = mouse::hostStatus();
    EXPECT_EQ(status.x, 320 + 6 * 8);
    EXPECT_EQ(status.y, 100 + 3 * 8);
    pushMotion(second.x, second.y);
    window->poll(0);
    status = mouse::hostStatus();
    EXPECT_EQ(status.x, 320 + 8 * 8);
    EXPECT_EQ(status.y, 100 + 6 * 8);
    // A key moved the cursor: the cursor comes to the cell under the pointer.
    video::setCursorPosition(30, 20);
    const int xBefore = mouse::hostStatus().x, yBefore = mouse::hostStatus().y;
    pushMotion(second.x + 18, second.y);
    window->poll(0);
    EXPECT_EQ(mouse::hostStatus().x, xBefore + (13 - 30) * 8);
    EXPECT_EQ(mouse::hostStatus().y, yBefore + (8 - 20) * 8);

    // A drag past the window's right edge keeps moving the driver.
    mouse::setHorizontalRange(0, 2000);
    mouse::setVerticalRange(0, 2000);
    const SDL_Point edge = cellCentre(79, 8);
    pushMotion(edge.x, edge.y);
    pushButton(SDL_MOUSEBUTTONDOWN, edge.x, edge.y);
    window->poll(0);
    EXPECT_EQ(mouse::hostStatus().buttons, 1);
    const int atEdge = mouse::hostStatus().x;
    pushMotion(edge.x + 5 * 18, edge.y);   // five cells (18 pixels each at scale 2) beyond
    window->poll(0);
    EXPECT_EQ(mouse::hostStatus().x, atEdge + 5 * 8);
    pushButton(SDL_MOUSEBUTTONUP, edge.x + 5 * 18, edge.y);
    window->poll(0);
    EXPECT_EQ(mouse::hostStatus().buttons, 0);

    // In mode 13h a step is one pixel: two driver units across, one down.
    video::setMode(0x13);
    mouse::driverReset();
    window->present();
    const SDL_Rect area = window->screenArea();
    pushMotion(area.x + 2 * 2 * 100, area.y + 2 * 2 * 50);
    pushMotion(area.x + 2 * 2 * 103, area.y + 2 * 2 * 46);
    window->poll(0);
    status = mouse::hostStatus();
    EXPECT_EQ(status.x, 320 + 3 * 2);
    EXPECT_EQ(status.y, 100 - 4);
}
