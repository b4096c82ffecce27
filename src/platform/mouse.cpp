/*
 * Keeps the emulated INT 33h driver's state in one file-local record. Driver functions act on it
 * only while the driver is installed, while the host calls feed position and buttons into it
 * regardless. The position is clamped to the ranges after setPosition, each range setter and each
 * host move.
 */
#include "platform/mouse.h"
#include <algorithm>
#include <utility>
#include "platform/host.h"
#include "platform/video.h"

namespace platform::mouse {
namespace {

struct State {
    bool installed = true;
    int x = 0, y = 0;
    int minX = 0, maxX = 639, minY = 0, maxY = 199;
    // The pointer shows while this counter is 0; it starts at -1, hidden, and each hide lowers it
    // further.
    int showCounter = -1;
    std::uint16_t buttons = 0;
    int presses[3] = {};
    int half = -1;
    int side = -1;
};

State state;

void clampPosition() {
    state.x = std::clamp(state.x, state.minX, state.maxX);
    state.y = std::clamp(state.y, state.minY, state.maxY);
}

int fullWidth() { return 640; }
// Text heights follow the row count: 25 rows give 25 * 8 = 200 units, 50 rows give 400.
int fullHeight() {
    if (video::currentMode() == 0x13) return 200;
    return video::textRows() * unitsPerRow();
}

}  // namespace

void reset() { state = State{}; }
void setInstalled(bool installed) { state.installed = installed; }

std::uint16_t driverReset() {
    if (!state.installed) return 0;
    state.minX = 0;
    state.maxX = fullWidth() - 1;
    state.minY = 0;
    state.maxY = fullHeight() - 1;
    state.x = fullWidth() / 2;
    state.y = fullHeight() / 2;
    state.showCounter = -1;
    state.buttons = 0;
    for (int& count : state.presses) count = 0;
    return 0xFFFF;
}

void showPointer() {
    // Capped at 0: extra shows do not bank against later hides, and from -3 three shows are
    // needed.
    if (state.installed && state.showCounter < 0) ++state.showCounter;
}

void hidePointer() {
    if (state.installed) --state.showCounter;
}

Status status() {
    pump();
    if (!state.installed) return {0, 0, 0};
    return {state.x, state.y, state.buttons};
}

int takePresses(int button) {
    pump();
    if (!state.installed || button < 0 || button > 2) return 0;
    // Returns the count and clears it, so each press is reported once.
    return std::exchange(state.presses[button], 0);
}

void setPosition(int x, int y) {
    if (!state.installed) return;
    state.x = x;
    state.y = y;
    clampPosition();
}

void setHorizontalRange(int min, int max) {
    if (!state.installed) return;
    if (min > max) std::swap(min, max);
    state.minX = min;
    state.maxX = max;
    clampPosition();
}

void setVerticalRange(int min, int max) {
    if (!state.installed) return;
    if (min > max) std::swap(min, max);
    state.minY = min;
    state.maxY = max;
    clampPosition();
}

bool pointerVisible() { return state.installed && state.showCounter >= 0; }

// Host moves apply even when the driver is not installed; only the clamp limits them.
void hostMoveTo(int x, int y) {
    state.x = x;
    state.y = y;
    clampPosition();
}

void hostMoveBy(int dx, int dy) { hostMoveTo(state.x + dx, state.y + dy); }

void hostButtons(std::uint16_t buttons) {
    // Only bits that are down now but were not before count as presses; old 0x01 and new 0x03 give
    // 0x02, one right press.
    const std::uint16_t pressed = buttons & ~state.buttons & 0x07;
    for (int button = 0; button < 3; ++button)
        if (pressed & (1 << button)) ++state.presses[button];
    state.buttons = buttons & 0x07;
}

void hostPointerHalf(int half) { state.half = half < 0 ? -1 : half > 0 ? 1 : 0; }
int pointerHalf() { return state.installed ? state.half : -1; }
void hostPointerSide(int side) { state.side = side < 0 ? -1 : side > 0 ? 1 : 0; }
int pointerSide() { return state.installed ? state.side : -1; }

Status hostStatus() { return {state.x, state.y, state.buttons}; }

int unitsPerColumn() { return video::currentMode() == 0x13 ? 2 : 8; }
int unitsPerRow() { return video::currentMode() == 0x13 ? 1 : 8; }

}  // namespace platform::mouse
