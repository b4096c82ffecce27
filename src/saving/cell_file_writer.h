#pragma once
#include "core/canvas.h"
#include "saving/save_context.h"

// Writes the cell formats to the save's open file: kind Binary (rows 1 to
// region.rows of scratchCanvas, canvasWidth cells each, character then
// attribute), Artworx (version byte 1, activePalette, activeFont, then the
// rows as Binary), ArtworxPalette (version byte and palette, 193 bytes) or
// ArtworxFont (version byte and font, 4,097 bytes). The header goes out in one
// write, the rows in writes of whole rows up to 10,240 bytes (exactly that at
// 80 and 160 columns); rows wider than that, in writes of 10,240 bytes. A
// short write sets writeFailed and ends the call.
void writeCellFile(SaveContext& save, SaveFormat kind, const Document& doc = editorPage);
