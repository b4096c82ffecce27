#pragma once
#include "platform/cell.h"
#include "platform/video.h"

// The grid and the guides, drawn over the composed canvas window
// (screenBuffer) as the block marks are, so that every display shows them
// and no cell of the page, and so no save, ever holds them. They show in the
// window's blank cells only (a space, character 0 or 255), the picture
// standing in front of them: the grid's lines run along the first column and
// the first line of every box of paintSettings.gridColumns x gridLines cells
// from the picture's corner, in dark grey; the guides along the first column
// and line past 80 x 25, 80 x 50 and the picture's edges, in cyan.
// window: the composed window's rows (screenBuffer), rows of them in use.
void drawGridOverlay(Cell (*window)[platform::video::kColumns], int rows);
