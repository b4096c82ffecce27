#pragma once
#include <atomic>
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cell.h"
#include "platform/host.h"
#include "platform/hosts/pointer_cells.h"
#include "platform/hosts/screen_watch.h"
#include "platform/hosts/sdl_library.h"
#include "platform/hosts/window_keys.h"
#include "platform/raster.h"
#include "platform/video.h"

// The window host: a resizable SDL window showing the emulated VGA screen at
// the largest whole-number scale that fits, centred on black, with keys,
// text input and the mouse fed to the emulated PC.
namespace platform {

class WindowHost final : public Host {
public:
    // Opens the window through the loaded SDL functions; nullptr when SDL has
    // no display, cannot open one, or has only a driver that shows nothing
    // (offscreen, dummy) which SDL_VIDEODRIVER does not name.
    static std::unique_ptr<WindowHost> open(const sdl::Library& sdl);
    ~WindowHost() override;

    void present() override;
    void poll(int timeoutMs) override;
    void suspend() override;
    void resume() override;
    bool childShownHere() const override { return false; }
    void shutdown() override;
    void wake() override;

    // The part of the window's drawable area the emulated screen fills.
    SDL_Rect screenArea() const;
    int scale() const;
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // Blink phases of the last presented frame: characters with the blink
    // attribute are shown, the cursor is shown.
    bool characterPhase() const { return screen_.characterPhase(); }
    bool cursorPhase() const { return screen_.cursorPhase(); }

    // One SDL event, as poll hands it on (tests feed events through SDL's queue).
    void handleEvent(const SDL_Event& event);

private:
    explicit WindowHost(const sdl::Library& sdl) : sdl_(sdl) {}

    void draw();
    void pointerMoved(int x, int y);
    void updateCapture();

    const sdl::Library& sdl_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    ScreenWatch screen_;  // times in SDL ticks
    window::KeyboardFeed keys_;
    std::uint16_t buttons_ = 0;
    PointerCells pointer_;
    bool captured_ = false;
    bool suspended_ = false;
    std::atomic<bool> open_{false};  // read by wake on any thread
};

}  // namespace platform
