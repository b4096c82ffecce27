#pragma once

// Draws the open load file, text with ANSI escape sequences, onto the canvas
// of the current page (cleared by the caller), starting at the top-left corner.
void readAnsi();
