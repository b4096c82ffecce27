/*
 * Holds a redraw flag that the main loop takes once and a change counter that only grows, so a
 * dialog can compare counts without consuming the flag; a reset clears the flag only.
 */
#include "console/screen_overlay.h"
#include <utility>

ScreenOverlay screenOverlay;

namespace {
bool overlayRedrawAsked = false;
std::uint64_t overlayChanges = 0;
}  // namespace

void requestOverlayRedraw() {
    overlayRedrawAsked = true;
    ++overlayChanges;
}
std::uint64_t overlayChangeCount() { return overlayChanges; }
bool takeOverlayRedraw() { return std::exchange(overlayRedrawAsked, false); }
void resetScreenOverlay() { overlayRedrawAsked = false; }
