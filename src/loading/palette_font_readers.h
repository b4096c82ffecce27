#pragma once
#include "core/canvas.h"

struct LoadContext;

// Palette and font files, into doc (the current page unless another is
// given). Its cells, the page's SAUCE record and name stay.

// 192 bytes of palette, or 193 whose first byte (the version) is skipped;
// a shorter file fills only the start of the palette.
void readPaletteFile(LoadContext& load, Document& doc = editorPage);

// 4,096 bytes of font, or 4,097 whose first byte is skipped; a shorter file
// fills only the start of the font.
void readFontFile(LoadContext& load, Document& doc = editorPage);
