#pragma once
#include "core/canvas.h"

// The SAUCE record a save appends: pageSauce of the current page completed
// for the chosen save format (date, file size, data and file type, the
// picture's width and lines), after the end-of-file mark, on the open save file.
// The width is doc's, the current page's unless another is given.
void writeSauce(const Document& doc = editorPage);
