#pragma once
#include "core/canvas.h"
#include "saving/save_context.h"

// The SAUCE record a save appends: doc's file's record completed
// for the chosen save format (date, file size, data and file type, the
// picture's width and lines), after the end-of-file mark, on the open save file.
// The record and width are doc's, the current page's unless another is given.
void writeSauce(SaveContext& save, Document& doc = editorPage);
