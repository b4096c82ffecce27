#pragma once
#include "platform/video.h"

// The whole picture of the current page at once, scaled to fit, with the box
// of the part the canvas window shows. Each cell is sampled as its upper and
// lower half, each the mix of its background and foreground colours in the
// share of the glyph's dots set there (the screen's font and palette), so a
// letter shows as the shade it makes on screen.

// As dots for the displays that draw the raster: width x height dots, the
// picture centred on black, each of its cells as many dots as fit (a
// picture larger than the screen shrinks, the colours of the cells each dot
// covers averaged); the window's box in white.
platform::video::ShownPicture overviewPicture(int width, int height);

// As half blocks in columns x rows cells (the terminal's cell display): the
// same picture, each half of a cell the palette colour nearest to the
// average of what it covers, the window's box in white halves.
void overviewCells(Cell* cells, int columns, int rows);
