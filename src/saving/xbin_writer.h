#pragma once
#include <cstddef>
#include "core/canvas.h"
#include "saving/save_context.h"

// Writes the first columns cells of lines 1..rows of cells (the canvas, or
// the save dialog's scratch canvas, or a conversion's document) to the save's
// open file as an XBin
// picture: the 16 text colours when they are not the standard VGA ones, the
// font when it is not the standard 8x16 one (stored, an XBin font as a
// file stored it, when there is one, else the font of look; glyphs 7-9 of
// that font may be the program's own), the non-blink flag for bright
// backgrounds, and the cells run-length compressed row by row (runs never
// cross a line end) or raw. A short write sets writeFailed.
void writeXbin(SaveContext& save, int columns, int rows, bool brightBackgrounds, bool compressed = true,
               const LineTable& cells = canvas, const StoredFont& stored = editorPage.file.xbinFont,
               const PaletteAndFont& look = activeLook);

// The bytes the cells take compressed (raw they take 2 x columns x rows).
std::size_t xbinCompressedCellBytes(int columns, int rows, const LineTable& cells);
