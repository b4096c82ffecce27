#include "platform/hosts/window_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/vga.h"

namespace platform {
namespace {

constexpr int kStandardWidth = 720, kStandardHeight = 400;
constexpr std::uint16_t kQuitKey = 0x2D00;  // Alt+X: the editor asks before it quits

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

std::uint16_t buttonBit(std::uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

// When no display opens, SDL falls back to video drivers that show nothing
// (offscreen, dummy): a window there would leave the program running unseen.
// They serve only when SDL_VIDEODRIVER names a driver on purpose (the tests
// draw into memory that way).
bool showsOnScreen(const sdl::Library& sdl) {
    const char* driver = sdl.GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* named = std::getenv("SDL_VIDEODRIVER");
    return named != nullptr && *named != '\0';
}

}  // namespace

std::unique_ptr<WindowHost> WindowHost::open(const sdl::Library& sdl) {
    // The program has its own crash handler and Ctrl+Break handling.
    sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    if (!showsOnScreen(sdl)) {
        sdl.QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<WindowHost> host(new WindowHost(sdl));
    host->open_ = true;  // from here shutdown undoes the initialisation

    int scale = 2;
    SDL_Rect usable;
    if (sdl.GetDisplayUsableBounds(0, &usable) == 0)
        scale = std::clamp(std::min(usable.w * 9 / 10 / kStandardWidth,
                                    usable.h * 9 / 10 / kStandardHeight), 1, 3);
    host->window_ = sdl.CreateWindow("Tessary", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     kStandardWidth * scale, kStandardHeight * scale,
                                     SDL_WINDOW_RESIZABLE);
    if (host->window_ == nullptr) return nullptr;
    sdl.SetWindowMinimumSize(host->window_, kStandardWidth, kStandardHeight);
    host->renderer_ = sdl.CreateRenderer(host->window_, -1, SDL_RENDERER_ACCELERATED);
    if (host->renderer_ == nullptr) host->renderer_ = sdl.CreateRenderer(host->window_, -1, 0);
    if (host->renderer_ == nullptr) return nullptr;
    sdl.StartTextInput();
    return host;
}

WindowHost::~WindowHost() { shutdown(); }

void WindowHost::shutdown() {
    if (!open_) return;
    open_ = false;
    if (captured_) sdl_.CaptureMouse(SDL_FALSE);
    if (texture_) sdl_.DestroyTexture(texture_);
    if (renderer_) sdl_.DestroyRenderer(renderer_);
    if (window_) sdl_.DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    sdl_.QuitSubSystem(SDL_INIT_VIDEO);
}

// SDL takes events pushed from any thread; the wait in poll ends on it.
void WindowHost::wake() {
    if (!open_) return;
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    sdl_.PushEvent(&event);
}

// The window stays up while a child program runs in the launching terminal,
// showing the screen as the program left it (the line that says where the
// child runs), drawn now rather than when the next frame is due.
void WindowHost::suspend() {
    if (!open_ || suspended_) return;
    screen_.drawNow(sdl_.GetTicks64());
    draw();
    suspended_ = true;
    sdl_.StopTextInput();
}

void WindowHost::resume() {
    if (!open_ || !suspended_) return;
    suspended_ = false;
    sdl_.RaiseWindow(window_);
    sdl_.StartTextInput();
    keys_.reset();
    screen_.invalidate();
    present();
}

int WindowHost::scale() const {
    int width = 0, height = 0;
    if (renderer_ == nullptr || sdl_.GetRendererOutputSize(renderer_, &width, &height) != 0)
        return 1;
    const int imageWidth = screen_.image().width > 0 ? screen_.image().width : kStandardWidth;
    const int imageHeight = screen_.image().height > 0 ? screen_.image().height : kStandardHeight;
    return std::max(1, std::min(width / imageWidth, height / imageHeight));
}

SDL_Rect WindowHost::screenArea() const {
    int width = 0, height = 0;
    if (renderer_ != nullptr) sdl_.GetRendererOutputSize(renderer_, &width, &height);
    const int imageWidth = screen_.image().width > 0 ? screen_.image().width : kStandardWidth;
    const int imageHeight = screen_.image().height > 0 ? screen_.image().height : kStandardHeight;
    const int s = scale();
    return {(width - imageWidth * s) / 2, (height - imageHeight * s) / 2, imageWidth * s,
            imageHeight * s};
}

// Draws at most once per VGA frame (ScreenWatch holds changes back until
// the frame is due; poll wakes for it).
void WindowHost::present() {
    if (!open_ || suspended_) return;
    if (screen_.frameDue(sdl_.GetTicks64())) draw();
}

void WindowHost::draw() {
    const raster::Image& image = screen_.image();
    if (texture_ == nullptr || textureWidth_ != image.width || textureHeight_ != image.height) {
        if (texture_) sdl_.DestroyTexture(texture_);
        texture_ = sdl_.CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, image.width, image.height);
        if (texture_ == nullptr) return;
        textureWidth_ = image.width;
        textureHeight_ = image.height;
    }
    sdl_.UpdateTexture(texture_, nullptr, image.pixels.data(),
                       image.width * static_cast<int>(sizeof(std::uint32_t)));
    const SDL_Rect area = screenArea();
    sdl_.SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl_.RenderClear(renderer_);
    sdl_.RenderCopy(renderer_, texture_, nullptr, &area);
    sdl_.RenderPresent(renderer_);
}

void WindowHost::poll(int timeoutMs) {
    if (!open_) return;
    SDL_Event event;
    bool got = false;
    if (timeoutMs > 0) {
        // Wake no later than a deferred drawing or the next blink flip that shows.
        const int wait = suspended_ ? timeoutMs : screen_.waitLimit(sdl_.GetTicks64(), timeoutMs);
        got = sdl_.WaitEventTimeout(&event, std::max(wait, 1)) == 1;
    } else {
        got = sdl_.PollEvent(&event) == 1;
    }
    while (got) {
        handleEvent(event);
        got = sdl_.PollEvent(&event) == 1;
    }
    present();
}

void WindowHost::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        keys_.keyDown(event.key.keysym, event.key.keysym.mod);
        break;
    case SDL_KEYUP:
        keys_.keyUp(event.key.keysym, event.key.keysym.mod);
        break;
    case SDL_TEXTINPUT:
        keys_.text(event.text.text);
        break;
    case SDL_MOUSEMOTION:
        pointerMoved(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        pointerMoved(event.button.x, event.button.y);
        if (event.type == SDL_MOUSEBUTTONDOWN) buttons_ |= buttonBit(event.button.button);
        else buttons_ &= static_cast<std::uint16_t>(~buttonBit(event.button.button));
        mouse::hostButtons(buttons_);
        updateCapture();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys and buttons released elsewhere never reach the window.
            keys_.reset();
            keyboard::setShiftFlags(0);
            buttons_ = 0;
            mouse::hostButtons(0);
            updateCapture();
            break;
        case SDL_WINDOWEVENT_LEAVE:
            if (!captured_) pointer_.forget();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            screen_.invalidate();
            break;
        default:
            break;
        }
        break;
    case SDL_QUIT:
        keyboard::push(kQuitKey);
        break;
    default:
        break;
    }
}

// Window positions become dots of the screen image; outside the screen area
// the grid continues beyond its edges.
void WindowHost::pointerMoved(int x, int y) {
    const SDL_Rect area = screenArea();
    const int s = scale();
    const int imageWidth = screen_.image().width > 0 ? screen_.image().width : kStandardWidth;
    const int imageHeight = screen_.image().height > 0 ? screen_.image().height : kStandardHeight;
    pointer_.movedToDot(floorDiv(x - area.x, s), floorDiv(y - area.y, s), imageWidth, imageHeight,
                        {area.x, area.y, area.w, area.h});
}

void WindowHost::updateCapture() {
    const bool want = buttons_ != 0;
    if (want == captured_) return;
    sdl_.CaptureMouse(want ? SDL_TRUE : SDL_FALSE);
    captured_ = want;
}

}  // namespace platform
