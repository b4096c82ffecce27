#pragma once

// Writing the settings block when a settings dialog is left.

// Writes the settings block. When it cannot be written, one line on screen
// row `row` says why and stays until a key is pressed; the settings stay in
// effect for the rest of the run. True when the block was written (or had
// not changed). A write that took place is told after the editor's next
// redraw: where the settings went (the program file, or the user's own file
// with its path).
bool storeSettings(int row);
