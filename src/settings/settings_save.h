#pragma once

// Writing the settings block when a settings dialog is left.

// Writes the settings block. When it cannot be written, a line on screen
// row `row` says why (a long reason on that row, the words before it on the
// row above) and stays until a key is pressed; the settings stay in
// effect for the rest of the run. True when the block was written (or had
// not changed). A write that took place is told after the editor's next
// redraw: where the settings went (the program file, or the user's own file
// with its path).
bool storeSettings(int row);
