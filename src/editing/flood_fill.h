#pragma once
#include "platform/cell.h"

// Flood fill of the current page: the region of equal neighbours (left,
// right, up, down) around a start point takes a new colour or cell. The
// region is found first, on the page as it was, then written; the search
// keeps its own list of spans, so a region as large as the canvas needs no
// recursion. A fill stays inside the page's picture (core/page_file.h) and
// does nothing from a point outside it. Both answer how many pixels or
// cells changed.

// Half-block pixels (0-based, see half_block.h) of the colour at (x, y).
int fillPixels(int x, int y, int colour);
// Cells (column and line from 1) equal to the one at (column, line).
int fillCells(int column, int line, Cell with);
