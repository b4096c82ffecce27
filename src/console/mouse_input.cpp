/*
 * Reads and steers the mouse driver in text cells. mouseInit resets the driver, sets mousePresent
 * from its answer and picks per-axis shifts from the current video mode. Positions from the driver
 * are shifted right by those shifts, and positions sent to it are shifted left. While mousePresent
 * is false, every call answers 0 or false or does nothing.
 */
#include "console/mouse_input.h"
#include "core/canvas.h"
#include "platform/input_wait.h"
#include "platform/mouse.h"
#include "platform/video.h"

int mouseShiftX = 0;
int mouseShiftY = 0;

namespace {
constexpr int kWaitSliceMs = 100;
// Bit 0 is the left button, bit 1 the right and bit 2 the middle, as the three button calls test
// them.
std::uint16_t buttons() { return mousePresent ? platform::mouse::status().buttons : 0; }
}  // namespace

void mouseInit() {
    // mousePresent is true only when the reset answers 0xFFFF.
    mousePresent = platform::mouse::driverReset() == 0xFFFF;
    switch (platform::video::currentMode()) {
        // With shift 3, a driver x of 632 reads as cell 79; the second group halves x and leaves y
        // as it is.
        case 0x00: case 0x01: case 0x02: case 0x03: case 0x07:
            mouseShiftX = 3;
            mouseShiftY = 3;
            break;
        case 0x04: case 0x05: case 0x0D: case 0x13:
            mouseShiftX = 1;
            mouseShiftY = 0;
            break;
        default:
            mouseShiftX = 0;
            mouseShiftY = 0;
            break;
    }
}

void mouseShow(bool on) {
    if (!mousePresent) return;
    if (on)
        platform::mouse::showPointer();
    else
        platform::mouse::hidePointer();
}

int mouseX() { return mousePresent ? platform::mouse::status().x >> mouseShiftX : 0; }
int mouseY() { return mousePresent ? platform::mouse::status().y >> mouseShiftY : 0; }
bool leftButton() { return buttons() & 1; }
bool rightButton() { return buttons() & 2; }
bool middleButton() { return buttons() & 4; }
int mouseRightPresses() { return mousePresent ? platform::mouse::takePresses(1) : 0; }

void mouseMoveTo(int x, int y) {
    if (mousePresent) platform::mouse::setPosition(x << mouseShiftX, y << mouseShiftY);
}

void mouseSetRange(int x1, int y1, int x2, int y2) {
    if (!mousePresent) return;
    platform::mouse::setHorizontalRange(x1 << mouseShiftX, x2 << mouseShiftX);
    platform::mouse::setVerticalRange(y1 << mouseShiftY, y2 << mouseShiftY);
}

void waitLeftButtonUp() {
    while (leftButton()) platform::waitForRelease(kWaitSliceMs);
}

void mouseResetToView() {
    mouseSetRange(90, 90, 190, layout.visibleRows + 110);
    // Both the range and the position pass through the shifts, so they are in cells; the pointer
    // minus 100 gives the viewport cursor.
    mouseMoveTo(viewport.cursorX + 100, viewport.cursorY + 100);
    mouseShow(false);
}

void resetMouseInput() {
    mouseShiftX = 0;
    mouseShiftY = 0;
}
