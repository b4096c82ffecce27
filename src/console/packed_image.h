#pragma once
#include <cstdint>

// Run-length packed text-screen images built into the program, and their
// decoder. An image is a 16-bit little-endian code count followed by the codes:
//   32-255  write the character in the current attribute, advance one cell
//   0-15    foreground := code (background and bit 7 kept)
//   16-23   background := code - 16 (foreground and bit 7 kept)
//   24      new line: back to the starting column, one screen row down
//   25 n    n+1 spaces            26 n c  n+1 copies of character c
//   27      toggle bit 7 (blink)  28-31   ignored
// The attribute starts at 0 (black on black) on every call.

// Decodes image into the text memory with its top-left corner at screen
// row and column (1-based). Nothing is clipped: a row running past column 80
// continues on the next screen row. Cells beyond the text memory are dropped.
void drawPacked(const std::uint8_t* image, int row, int column);

// The catalogue (generated at build time from data/screens/*.txt).
extern const std::uint8_t titleScreen[];
extern const std::uint8_t colourDialogScreen[];
extern const std::uint8_t colourPickerScreen[];
extern const std::uint8_t helpPage1[];
extern const std::uint8_t helpPage2[];
extern const std::uint8_t browserBanner[];
extern const std::uint8_t sauceEditorScreen[];
extern const std::uint8_t configScreen[];
extern const std::uint8_t fkeyEditorFrame[];
extern const std::uint8_t paletteEditorFrame[];
extern const std::uint8_t fontEditorFrame[];
extern const std::uint8_t exitScreen[];

// Each image at its fixed place.
void drawTitleScreen();          // 1, 1: 25 x 79
void drawColourDialogScreen();   // 1, 1: 25 x 79, "Foreground:" and "Background:" on rows 8 and 9
void drawColourPickerScreen();   // 15, 19: 7 x 43
void drawHelpPage(int page);     // 1, 1: 25 x 80, page 1 or 2
void drawBrowserBanner();        // 1, 1: 5 x 80
void drawSauceEditorScreen();    // 1, 1: 24 x 80
void drawConfigScreen();         // 1, 1: 25 x 80
void drawFkeyEditorFrame();      // 2, 31: 23 x 49
void drawPaletteEditorFrame();   // 2, 43: 23 x 37
void drawFontEditorFrame();      // layout.canvasTop, 29: 24 x 51
void drawExitScreen();           // 1, 1: 25 x 80
