#pragma once
#include "editing/half_block.h"
#include "platform/cell.h"

// Flood fill of the current page: the region of equal neighbours (left,
// right, up, down) around a start point takes a new colour or cell. The
// region is found first, on the page as it was, then written; the search
// keeps its own list of spans, so a region as large as the canvas needs no
// recursion. A fill stays inside the page's picture (core/page_file.h) and
// does nothing from a point outside it. Both answer how many pixels or
// cells changed.

// Half-block pixels (0-based, see half_block.h: upper and lower halves, or
// left and right) of the colour at (x, y).
// keepText: the region ends at cells that hold other characters than
// spaces and blocks (letters, shades, line drawing), which keep what they
// hold; a fill from such a cell does nothing. Otherwise every cell counts as
// its colours (a letter painted over becomes a pixel cell).
int fillPixels(int x, int y, int colour, bool keepText = false, Halves halves = Halves::UpperLower);
// Cells (column and line from 1) equal to the one at (column, line).
int fillCells(int column, int line, Cell with);
