#pragma once
#include "core/canvas.h"

// Draws the open load file, text with ANSI escape sequences, onto doc (the
// current page unless another is given; cleared by the caller), starting at
// the top-left corner.
void readAnsi(Document& doc = editorPage);
