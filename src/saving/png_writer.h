#pragma once
#include "core/canvas.h"
#include "saving/save_context.h"
#include "saving/png_lines.h"

// Pictures as PNG files, drawn dot for dot as the VGA text mode shows them
// (platform::raster's cell drawing): the 16 text colours of activePalette as
// an indexed, 4-bit palette, glyphs of 8 or 9 dots a line with the 9th column
// rule for the line-drawing characters 0xC0-0xDF, and either blinking
// (attribute bit 7 blinks, shown in its visible phase; 8 backgrounds) or
// bright backgrounds (iCE colours). The font is the XBin font of the picture
// as the file stores it when it brought one (any height, 256 or 512 glyphs),
// else activeFont (8x16).

// Writes the first columns cells of lines 1..rows of doc (the current page
// unless another is given) to the save's open file: columns x 9 (or 8) dots by rows x the font's height.
// A short write sets writeFailed, as every writer does.
void writePng(SaveContext& save, int columns, int rows, const PngLook& look, const Document& doc = editorPage);

// As writePng, streamed through zlib a scan line at a time: how a picture too
// large to compress whole is written (writePng chooses).
void writePngStreamed(SaveContext& save, int columns, int rows, const PngLook& look, const Document& doc = editorPage);
