/*
 * Scans one canvas line from the left or from the right for the first text cell and returns its
 * column from 1, or 0 when there is none.
 */
#include "editing/text_extent.h"
#include "core/canvas.h"

int firstTextColumn(int l) {
    const Cell* line = canvas.line[l];
    for (int c = 1; c <= canvasWidth; ++c)
        if (isTextCharacter(line[c - 1].ch)) return c;
    return 0;
}

int lastTextColumn(int l) {
    const Cell* line = canvas.line[l];
    for (int c = canvasWidth; c >= 1; --c)
        if (isTextCharacter(line[c - 1].ch)) return c;
    return 0;
}
