#pragma once

// The mouse driver in text cells. Every call answers 0 or false and does
// nothing while mousePresent is 0. The pointer is never shown: the text cursor
// is the mouse's mark.

extern int mouseShiftX;  // bit shifts between driver units and the program's cells
extern int mouseShiftY;
void resetMouseInput();  // no shifts (mousePresent belongs to the canvas state)

void mouseInit();        // reset the driver; mousePresent and the shifts for the video mode
void mouseShow(bool on);
int mouseX();
int mouseY();
bool leftButton();
bool rightButton();
bool middleButton();
// Presses of the right button since the last call, however short: a press and
// release between two looks (a touchpad tap) counts too.
int mouseRightPresses();
void mouseMoveTo(int x, int y);
void mouseSetRange(int x1, int y1, int x2, int y2);
// Returns once the left button is up (at once without a mouse).
void waitLeftButtonUp();
// Range (90, 90)-(190, visibleRows+110), pointer at cursor+100, hidden.
void mouseResetToView();
