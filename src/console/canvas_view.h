#pragma once
#include <string>
#include "platform/cell.h"
#include "platform/video.h"

// The canvas window on screen, the status bar, the screen layout and the text mode.

// The composed window, row 1 first (index 0); rows 1 to visibleRows are used.
extern Cell screenBuffer[platform::video::kMaxRows][platform::video::kColumns];
void resetCanvasView();  // an empty screenBuffer

void fullRedraw();       // cursor shape and position, canvas, status bar
void redrawCanvas();     // compose, decorate for blockState, copy to the screen

// The status bar and the updaters that patch its fields in place. They do
// nothing while the bar is hidden, except that showColumn and showPosition
// still place the hardware cursor and showInsertMode still sets its shape.
std::string statusBarText();  // the whole bar as pipe-code text
void drawStatusBar();
void showColumn();
void showPosition();
void showColourMode();
void showInsertMode();
void showPage();
void showFkeys();
void showPictureSize();   // the picture's size ("80x25"), unless a session's field stands there
void placeEditCursor();  // hardware cursor to the cursor cell

// The two prompt rows at the bottom of the canvas window.
int firstPromptRow();
int secondPromptRow();

void computeLayout();            // ScreenLayout from EditorState, mouse range, full redraw
void applyScreenMode(int rows);  // text mode, layout, blink/iCE, VGA palette and font
int detectDisplay();             // 0 no colour display, 1 colour without VGA, 2 VGA or MCGA
void setIceColours(bool on);     // bright backgrounds instead of blinking
void waitRetrace();
