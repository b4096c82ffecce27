#pragma once
#include <string>

// Alt+': the page's reference picture (core/reference_image.h) on the prompt
// rows: L loads a PNG file, S shows or hides it, D drops it; the cursor keys
// move it by half a cell, + and - change its opacity by 10 percent, > and <
// its scale by 10 percent; Esc or Enter leave. What it does shows at once.
void chooseReference();

// The page's reference picture from a PNG file, shown at the canvas's top
// left at its own size and half opacity; false (the page's picture kept)
// with a line saying why when the file cannot be read.
bool loadReference(const std::string& path, std::string& why);
