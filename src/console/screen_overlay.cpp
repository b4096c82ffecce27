#include "console/screen_overlay.h"
#include <utility>

ScreenOverlay screenOverlay;

namespace {
bool overlayRedrawAsked = false;
}  // namespace

void requestOverlayRedraw() { overlayRedrawAsked = true; }
bool takeOverlayRedraw() { return std::exchange(overlayRedrawAsked, false); }
void resetScreenOverlay() { overlayRedrawAsked = false; }
