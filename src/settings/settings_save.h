#pragma once

// Writing the settings block when a settings dialog is left.

// Writes the settings block. When it cannot be written, one line on screen
// row `row` says why and stays until a key is pressed; the settings stay in
// effect for the rest of the run. True when the block was written.
bool storeSettings(int row);
