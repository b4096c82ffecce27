#pragma once
#include "core/canvas.h"
#include "saving/save_context.h"

// The SAUCE record a save appends: doc's file's record completed
// for the chosen save format (date, file size, data and file type, the
// width of the lines written and the lines saved), after the end-of-file
// mark, on the open save file. A character or binary picture's record gets
// the iCE flag of the save (SaveChoice::iceColours) and keeps its letter
// spacing, aspect ratio and font name ("IBM VGA" when it names none); its
// title, author and group are written as they stand.
// The record is doc's, the current page's unless another is given.
void writeSauce(SaveContext& save, Document& doc = editorPage);

// The SAUCE record of a file of this format states the width of its lines
// (text streams: up to 65,535 columns; binary: even widths of 2 to 510).
bool sauceStatesWidth(SaveFormat format, int columns);
