#pragma once

// Palette and font files. The canvas, the page's SAUCE record and name stay.

// 192 bytes of palette, or 193 whose first byte (the version) is skipped;
// a shorter file fills only the start of activePalette.
void readPaletteFile();

// 4,096 bytes of font, or 4,097 whose first byte is skipped; a shorter file
// fills only the start of activeFont.
void readFontFile();
