#pragma once
#include <cstdint>
#include <string>

// What a drawing session shows over the editor's own screen, drawn as the
// editor draws its decorations: marks over the composed canvas window (the
// others' cursors; screenBuffer, after the block and cursor decorations,
// before it is copied to the screen) and a field on the status bar in place
// of the function keys (who is in). Never written into the cells, so the page
// and every save are without them. Unset (nullptr) without a session.
struct ScreenOverlay {
    void (*drawOverCanvas)() = nullptr;
    // Pipe-code text of width cells for the status bar after the page
    // number, where the function keys stand; empty keeps them.
    std::string (*statusField)(int width) = nullptr;
    // The latest line the session has for the user (pipe-code text), taken
    // once; the main loop shows it on the prompt row as soon as it waits,
    // in place of the one before. Empty: none new.
    std::string (*takeMessageLine)() = nullptr;
};
extern ScreenOverlay screenOverlay;

// Asks the main loop to draw the canvas window and the status bar again at
// its next look (the overlay changed, not the picture); taken once.
void requestOverlayRedraw();
bool takeOverlayRedraw();
// How many times the overlay changed (requestOverlayRedraw) so far: a
// dialog's step tells by it whether to draw again, leaving the main loop's
// request in place.
std::uint64_t overlayChangeCount();
// Nothing asked. Part of resetAll (the hooks are installed, not state).
void resetScreenOverlay();
