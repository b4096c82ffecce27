#pragma once
#include "core/canvas.h"
#include "saving/save_context.h"

// ANSI for today's terminals: every cell of doc's lines 1..rows (the current
// page's unless another document is given), columns
// 1..columns, its code page 437 glyph in UTF-8 and its colours as SGR codes:
// 30-37 and 90-97 for the 16 foregrounds, 40-47 for backgrounds, with bright
// backgrounds as 100-107 in iCE pictures and as blinking (5) otherwise; or,
// when the picture's 16 colours are not the standard VGA ones, 24-bit colours
// (38;2 and 48;2). Every line ends with a reset (ESC [0m) and a newline, so
// `cat` shows the picture in any terminal at least as wide as it.
void writeUtf8Ansi(SaveContext& save, int columns, int rows, bool brightBackgrounds,
                   const Document& doc = editorPage);
