#pragma once
#include "core/canvas.h"

struct LoadContext;

// Text with BBS colour codes, read by the shared stream loop: ESC is dropped,
// and a code sets the attribute instead of being drawn. They draw onto doc
// (the current page unless another is given).

// "@X" and two upper-case hexadecimal digits: background nibble, foreground nibble.
void readPcboard(LoadContext& load, Document& doc = editorPage);

// "|" and two characters: 00-15 set the foreground, 16-31 the background (with
// the blink bit); "B" or "b" and a digit d stand for 16 + d.
void readPipeCode(LoadContext& load, Document& doc = editorPage);
