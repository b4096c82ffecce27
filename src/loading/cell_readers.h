#pragma once
#include "core/canvas.h"

struct LoadContext;

// Readers of the cell formats. Each finds the load's file open at offset 0 and
// the page prepared by loadFile (doc cleared, its file's data size set), and draw onto
// doc (the current page unless another is given).

// Binary cells (character, attribute) in lines of the document's width, with or without
// the ArtWorx header (version byte, 192-byte palette, 4,096-byte font) in
// front. The number of lines comes from the file's data size, so an end-of-file mark
// and SAUCE record after the picture are not drawn. Lines beyond the canvas
// are not read.
void readBinary(LoadContext& load, bool artworxHeader, Document& doc = editorPage);

// An iCEDraw file: a 12-byte header, a run-length cell stream filling an
// 80-column grid up to 15,919 cells, the font and the 16-colour palette (into
// the DAC registers the text colours show). A stream that ends early leaves the
// rest of the grid blank and the font and palette as they were; cells beyond
// the last canvas line are not drawn.
void readIcedraw(LoadContext& load, Document& doc = editorPage);

// Characters a cell format cannot show as such (0, 7, 8, 9, 10, 13, 26)
// become spaces in lines firstLine..lastLine; attributes stay.
void cleanUpCharacters(int firstLine, int lastLine, Document& doc = editorPage);
