#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/hosts/sdl_library.h"
#include "platform/hosts/terminal_host.h"
#include "platform/hosts/terminal_pixel_renderer.h"
#include "platform/hosts/window_host.h"

namespace platform {
namespace {

// A display to open a window on: an X or Wayland session, or a video driver
// chosen explicitly for SDL.
bool displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

bool onTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

// How long the start waits for the terminal to say which graphics it draws:
// every terminal answers the device attributes at once, so only a silent or
// far one waits this long; answers that come later are taken all the same.
// Pixels always wanted wait longer (a slow link), and say when none came.
constexpr int kAnswerWaitMs = 500;
constexpr int kPixelsAnswerWaitMs = 3000;

// The terminal display, with the pixel renderer unless pixels are never
// wanted: it asks the terminal which graphics it draws and shows pixels once
// the terminal says.
std::unique_ptr<Host> terminalHost(bool mouse, PixelChoice pixels, ColourChoice colours) {
    std::unique_ptr<terminal::TerminalRenderer> renderer;
    if (pixels == PixelChoice::Always)
        renderer = terminal::makePixelRenderer({}, terminal::PixelUse::Always, kPixelsAnswerWaitMs);
    else if (pixels == PixelChoice::Automatic)
        renderer = terminal::makePixelRenderer({}, terminal::PixelUse::WhenNeeded, kAnswerWaitMs);
    return makeTerminalHost(STDIN_FILENO, STDOUT_FILENO, mouse, std::move(renderer), colours);
}

// Without a screen the keys and mouse come from a script on standard input
// (batch use); an interactive standard input gives none.
std::unique_ptr<Host> headlessFromStandardInput() {
    if (isatty(STDIN_FILENO)) return makeHeadlessHost({});
    return makeHeadlessHost(parseScript(std::cin));
}

// The window display loads SDL first. Without it (or with too old a version)
// there is no window: an error when the window was asked for, otherwise the
// choice goes on to the terminal as when no display opens.
std::unique_ptr<Host> openWindow(bool asked) {
    const sdl::Library* sdl = sdl::library();
    if (sdl == nullptr) {
        if (asked) throw std::runtime_error(sdl::loadError());
        return nullptr;
    }
    return WindowHost::open(*sdl);
}

}  // namespace

std::unique_ptr<Host> makeHost(HostChoice choice, bool mouse, PixelChoice pixels, ColourChoice colours) {
    switch (choice) {
    case HostChoice::Window:
        return openWindow(true);
    case HostChoice::Terminal:
        if (!onTerminal()) return nullptr;
        return terminalHost(mouse, pixels, colours);
    case HostChoice::Headless:
        return headlessFromStandardInput();
    case HostChoice::Automatic:
        break;
    }
    if (displayAvailable())
        if (std::unique_ptr<Host> window = openWindow(false)) return window;
    if (onTerminal()) return terminalHost(mouse, pixels, colours);
    return headlessFromStandardInput();
}

}  // namespace platform
