#pragma once

// Writes the first columns cells of canvas lines 1..rows to the open save
// file as an XBin picture: the 16 text colours when they are not the
// standard VGA ones, the font when it is not the standard 8x16 one (the
// XBin font the picture was read with, as stored, else activeFont), the
// non-blink flag for bright backgrounds, and the cells run-length compressed
// row by row (runs never cross a line end) or raw. A short write sets
// writeFailed.
void writeXbin(int columns, int rows, bool brightBackgrounds, bool compressed = true);
