#pragma once

// The commands that change how the screen is set up rather than what the
// canvas holds, and the frames the font, palette and function-key editors
// run in.

void switchResolution();        // 25 <-> 50 rows, the cursor's canvas line kept
void toggleArtworxInterface();  // custom palette and 8x16 font on or off (25 rows)
void toggleStatusBar();         // full-screen editing on or off
void moveStatusBar();           // status bar to the top or bottom row
void toggleIceColors();         // bright backgrounds instead of blinking
void resetFontAndPalette();     // the page's palette and font back to the start-up copies
void centreView();              // scroll so the cursor sits mid-window, as the edges allow
void showHelp();                // the two help pages, PgUp/PgDn, Esc leaves
void clearScreens();            // asks, then clears the current page or every page
void showAttributeInfo();       // the current attribute as numbers, top left

// Runs an editor in 25 rows with the custom palette and font showing, then
// puts the previous display back.
void runWithArtworx(void (*editor)());
// Runs an editor in 25 rows, then puts the previous row count back.
void runInTwentyFiveRows(void (*editor)());

// Brings the viewport back into its ranges after the window changed size
// (scrollX 0..canvasWidth-80, scrollY 0..canvasLines-visibleRows, cursorX
// 1..80, cursorY 1..visibleRows), keeping the cursor on its canvas line and
// column: the window moves, the cursor's canvas position does not.
void keepViewportInRange();
