#pragma once
#include "core/canvas.h"

// Cursor movement over the canvas window, scrolling, tab stops, and the
// painting of the draw modes while the cursor moves.

// The cursor's canvas column and line.
inline int cursorColumn() { return viewport.scrollX + viewport.cursorX; }
inline int cursorLine() { return viewport.scrollY + viewport.cursorY; }

// Takes a movement key from mainKey (in every blockState); true when it did.
bool handleMovementKey();

// Put the cursor on canvas column c (1..canvasWidth) or line l
// (1..canvasLines): the cursor travels inside the window first and the window
// scrolls only by as much as needed. Targets outside the canvas are clamped.
void moveToColumn(int c);
void moveToLine(int l);

int nextTabStop(int c);      // the next stop after c, or the last column
int previousTabStop(int c);  // the stop before c, or column 1

int firstNonSpaceLine();     // first line holding a character other than 0x20; 1 if none
int lastNonSpaceLine();      // last such line; canvasLines if none
