#pragma once
#include <cstdint>

// Mouse driver (INT 33h) of the emulated PC. Positions are in driver units:
// 8 per text cell in text modes (640 x 200 for 80 x 25, 640 x 400 for 80 x 50),
// 2 per pixel horizontally and 1 vertically in mode 13h (640 x 200).
namespace platform::mouse {

void reset();                          // emulator state: present, hidden, no buttons
void setInstalled(bool installed);     // whether a driver answers function 0

// Driver functions.
std::uint16_t driverReset();           // 0: 0xFFFF when installed, else 0; full range, centred, hidden
void showPointer();                    // 1
void hidePointer();                    // 2
struct Status { int x; int y; std::uint16_t buttons; };
Status status();                       // 3 (pumps the host first)
// 5: how often the button (0 left, 1 right, 2 middle) went down since the
// last call for it, however short each press (pumps the host first).
int takePresses(int button);
void setPosition(int x, int y);        // 4, clamped to the ranges
void setHorizontalRange(int min, int max);  // 7 (swapped when min > max)
void setVerticalRange(int min, int max);    // 8
bool pointerVisible();

// Host side: absolute position and relative motion in driver units, buttons
// (bit 0 left, 1 right, 2 middle). Positions are clamped to the ranges.
void hostMoveTo(int x, int y);
void hostMoveBy(int dx, int dy);
void hostButtons(std::uint16_t buttons);
// Which half of its text cell the pointer is over, for hosts that know the
// pointer finer than cells: 0 upper, 1 lower, -1 not known (the default; a
// host that reports whole cells never sets it).
void hostPointerHalf(int half);
int pointerHalf();
// The same across: 0 the left half of its cell, 1 the right, -1 not known.
void hostPointerSide(int side);
int pointerSide();
// Position and buttons as they stand, without pumping the host (for hosts).
Status hostStatus();
// Units per text cell or pixel for the current video mode.
int unitsPerColumn();
int unitsPerRow();

}  // namespace platform::mouse
