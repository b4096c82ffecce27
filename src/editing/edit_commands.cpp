/*
 * Carries out the dispatcher's small editing commands directly on the shared canvas, viewport and
 * editor state. Four helpers shift cells within a line or shift whole lines; the joins and the
 * split of Delete, Backspace and Enter build on them and then place the cursor through the
 * movement functions. Lines are indexed from 1, but the cells of a line from 0, so column c is
 * element c-1.
 */
#include "editing/edit_commands.h"
#include <algorithm>
#include "console/canvas_view.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "editing/change_history.h"
#include "editing/line_drawing.h"
#include "editing/movement.h"

namespace {


void blankLine(int l) { std::fill_n(canvas.line[l], canvasWidth, blankCell); }

// Lines l+1 to N move up one line; line N becomes blank.
void removeLine(int l) {
    for (int k = l; k < canvasLines; ++k) std::copy_n(canvas.line[k + 1], canvasWidth, canvas.line[k]);
    blankLine(canvasLines);
}

// Lines l to N-1 move down one line (line N is lost); line l becomes blank.
void insertLine(int l) {
    for (int k = canvasLines; k > l; --k) std::copy_n(canvas.line[k - 1], canvasWidth, canvas.line[k]);
    blankLine(l);
}

// Cells c+1 to W of a line move one column left; cell W becomes blank.
void removeCell(int l, int c) {
    Cell* line = canvas.line[l];
    // A forward copy works here because the destination starts before the source: for c=3, columns
    // 4..W land on 3..W-1.
    std::copy(line + c, line + canvasWidth, line + c - 1);
    line[canvasWidth - 1] = blankCell;
}

// Cells c to W-1 move one column right (cell W is lost); cell c becomes blank.
void insertCell(int l, int c) {
    Cell* line = canvas.line[l];
    // copy_backward is needed because the destination overlaps the source on its right.
    std::copy_backward(line + c - 1, line + canvasWidth - 1, line + canvasWidth);
    line[c - 1] = blankCell;
}

// Delete at the end of a line's text pulls the next line up to the cursor.
bool forwardJoin() {
    const int l = cursorLine(), c = cursorColumn();
    if (l == canvasLines) return false;
    const int n = lastTextColumn(l + 1);
    // The n cells must fit from the cursor column on: with width 80 and the cursor at 70, 11 cells
    // end at column 80, but 12 refuse the join.
    if (c + n > canvasWidth + 1) return false;
    // The join happens only when the cursor is past the line's last text; otherwise false lets
    // deleteKey remove a cell instead.
    if (lastTextColumn(l) >= c) return false;
    std::copy_n(canvas.line[l + 1], n, canvas.line[l] + c - 1);
    removeLine(l + 1);
    return true;
}

// Backspace in column 1 appends the line to the end of the text above.
void backwardJoin() {
    const int l = cursorLine();
    if (l == 1) return;
    const int p = lastTextColumn(l - 1), n = lastTextColumn(l);
    // The text goes right after the text above, from column p+1, so p+n must stay within the
    // width.
    if (p + n > canvasWidth || p >= canvasWidth) return;
    std::copy_n(canvas.line[l], n, canvas.line[l - 1] + p);
    removeLine(l);
    moveToColumn(p + 1);
    moveToLine(l - 1);
    showPosition();
}

void splitLine() {
    const int l = cursorLine(), c = cursorColumn();
    if (l >= canvasLines) {
        viewport.scrollX = 0;
        viewport.cursorX = 1;
        showPosition();
        return;
    }
    int k = firstTextColumn(l);
    // k keeps the line's indent: text starting at column 5 with the cursor at 20 moves the rest to
    // column 5; a k of 0, or one at or past the cursor, keeps the cursor column.
    if (k == 0 || k >= c) k = c;
    insertLine(l + 1);
    Cell* line = canvas.line[l];
    // Since k <= c, the W-c+1 moved cells end at column W+k-c, never past the width.
    std::copy(line + c - 1, line + canvasWidth, canvas.line[l + 1] + k - 1);
    std::fill(line + c - 1, line + canvasWidth, blankCell);
    moveToColumn(k);
    moveToLine(l + 1);
    showPosition();
}

void newLine() {
    redrawRequest = NoRedraw;
    viewport.cursorX = 1;
    // Moves down a screen row, or scrolls on the last visible row; only scrolling needs the canvas
    // redrawn.
    if (viewport.cursorY < layout.visibleRows) {
        ++viewport.cursorY;
    } else if (viewport.scrollY < canvasLines - layout.visibleRows) {
        ++viewport.scrollY;
        redrawRequest = CanvasRedraw;
    }
    // The highlighted cell under the cursor has to follow it.
    if (settings.highlightUnderCursor) redrawRequest = CanvasRedraw;
    showPosition();
}

int foreground(std::uint8_t attr) { return attr & 0x0F; }
int background(std::uint8_t attr) { return editorState.iceColors ? attr >> 4 : (attr & 0x7F) >> 4; }
std::uint8_t byteOf(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

std::uint8_t foregroundDown(std::uint8_t attr) {
    if (foreground(attr) > 0) return byteOf(attr - 1);
    if (!editorState.iceColors) attr ^= 0x80;
    // Wrapping from 0 to 15: without iCE colours the blink bit flips first, so 0x10 becomes 0x9F,
    // while with them it becomes 0x1F.
    return byteOf(attr + 15);
}

std::uint8_t foregroundUp(std::uint8_t attr) {
    if (foreground(attr) < 15) return byteOf(attr + 1);
    if (!editorState.iceColors) attr ^= 0x80;
    return byteOf(attr - 15);
}

std::uint8_t backgroundDown(std::uint8_t attr) {
    if (background(attr) > 0) return byteOf(attr - 16);
    // A background of 0 wraps to maxBackground by adding 16 for each step, leaving the foreground
    // nibble as it is.
    return byteOf(attr + 16 * maxBackground);
}

std::uint8_t backgroundUp(std::uint8_t attr) {
    if (background(attr) < maxBackground) return byteOf(attr + 16);
    return byteOf(attr - 16 * maxBackground);
}

void selectFunctionKeySet(int set) {
    editorState.fkeySet = static_cast<std::uint8_t>(set);
    reloadActiveFkeys();
    showFkeys();
}

void toggleAttributeDraw() {
    drawMode = drawMode == AttributeDraw ? NormalDraw : AttributeDraw;
    drawStatusBar();
}

void toggleCharacterDraw() {
    drawMode = drawMode == CharacterDraw ? NormalDraw : CharacterDraw;
    editorState.currentChar = canvasCell(cursorColumn(), cursorLine()).ch;
    drawStatusBar();
}

void toggleLineDraw() {
    drawMode = drawMode == LineDraw ? NormalDraw : LineDraw;
    lastLineDirection = NoDirection;
    drawStatusBar();
}

void toggleInsertMode() {
    editorState.insertMode = !editorState.insertMode;
    showInsertMode();
}

void pickUpCell() {
    const Cell cell = canvasCell(cursorColumn(), cursorLine());
    editorState.currentChar = cell.ch;
    editorState.currentAttr = cell.attr;
    showColourMode();
}

void deleteKey() {
    if (editorState.insertMode && forwardJoin()) return;
    // Insert mode, or overwrite mode without deleteFollowsInsert, pulls the rest of the line left;
    // otherwise only the cell is blanked.
    if (editorState.insertMode || !settings.deleteFollowsInsert)
        removeCell(cursorLine(), cursorColumn());
    else
        canvasCell(cursorColumn(), cursorLine()) = blankCell;
}

void backspaceKey() {
    if (editorState.insertMode && cursorColumn() == 1) {
        backwardJoin();
        return;
    }
    if (cursorColumn() == 1) return;
    // The cursor steps left first, by screen column or by scroll, and the cell it lands on is the
    // one removed.
    if (viewport.cursorX > 1) --viewport.cursorX;
    else --viewport.scrollX;
    if (editorState.insertMode || !settings.deleteFollowsInsert)
        removeCell(cursorLine(), cursorColumn());
    else
        canvasCell(cursorColumn(), cursorLine()) = blankCell;
    showColumn();
}

void enterKey() {
    // l is taken before splitLine moves the cursor to the next line.
    const int l = cursorLine();
    if (editorState.insertMode) {
        splitLine();
        changeOnlyLines(l, canvasLines);   // the lines from the cursor's down move
    } else {
        newLine();
        changeOnlyLines(l, l - 1);   // only the cursor moves
    }
}

void removeCurrentLine() { removeLine(cursorLine()); }
void insertLineAtCursor() { insertLine(cursorLine()); }

void removeCurrentColumn() {
    for (int l = 1; l <= canvasLines; ++l) removeCell(l, cursorColumn());
}

void insertColumnAtCursor() {
    for (int l = 1; l <= canvasLines; ++l) insertCell(l, cursorColumn());
}
