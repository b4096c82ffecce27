#pragma once
#include "core/canvas.h"
#include "saving/save_context.h"

// The picture, the palette and the font as initialised byte arrays for
// assembler, Pascal or C programs, every name prefixed with the save's
// imageId. Lines end in a single LF; no end-of-file byte.
enum class SourceDialect { Assembler, PascalSource, CSource };

// Writes to the save's open file: the header comment, then the palette, the font
// and the picture (rows 1 to region.rows of scratchCanvas with its width,
// depth and length constants) as asked for. A short write sets writeFailed
// and ends the call.
void writeSourceFile(SaveContext& save, SourceDialect dialect, bool picture, bool palette, bool font,
                     const Document& doc = editorPage);
