#pragma once
#include "core/canvas.h"

struct LoadContext;

// Draws the load's open file, text with ANSI escape sequences, onto doc (the
// current page unless another is given; cleared by the caller), starting at
// the top-left corner.
void readAnsi(LoadContext& load, Document& doc = editorPage);
