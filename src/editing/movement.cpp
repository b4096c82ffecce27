/*
 * Maps movement keys to cursor moves over an 80-column window on the canvas and keeps line,
 * character and attribute drawing in step with each move. handleMovementKey finds the key in
 * kMoveKeys and lets line mode join the cell being left. It then runs act, keeps the view inside
 * the canvas, paints or joins the cell arrived at, and decides whether to redraw. Every move is
 * built from the four single steps, which move the cursor inside the window before scrolling it.
 * The canvas position is the scroll value plus the cursor value.
 */
#include "editing/movement.h"
#include <algorithm>
#include <cstdint>
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "core/view_bounds.h"
#include "editing/line_drawing.h"
#include "editing/text_extent.h"

namespace {

enum class Move {
    Up, Down, Left, Right, PageUp, PageDown, Home, End, CtrlHome, CtrlEnd, CtrlPageUp,
    CtrlPageDown, TextStart, TextEnd, FirstUsedLine, LastUsedLine, Tab, ShiftTab
};

struct MoveKey {
    std::uint16_t code;
    Move move;
};

// Grey-block twins behave like their keypad keys.
constexpr MoveKey kMoveKeys[] = {
    {0x4800, Move::Up},           {0x48E0, Move::Up},
    {0x5000, Move::Down},         {0x50E0, Move::Down},
    {0x4B00, Move::Left},         {0x4BE0, Move::Left},
    {0x4D00, Move::Right},        {0x4DE0, Move::Right},
    {0x4900, Move::PageUp},       {0x49E0, Move::PageUp},
    {0x5100, Move::PageDown},     {0x51E0, Move::PageDown},
    {0x4700, Move::Home},         {0x47E0, Move::Home},
    {0x4F00, Move::End},          {0x4FE0, Move::End},
    {0x7700, Move::CtrlHome},     {0x77E0, Move::CtrlHome},
    {0x7500, Move::CtrlEnd},      {0x75E0, Move::CtrlEnd},
    {0x8400, Move::CtrlPageUp},   {0x84E0, Move::CtrlPageUp},
    {0x7600, Move::CtrlPageDown}, {0x76E0, Move::CtrlPageDown},
    {0x9700, Move::TextStart},    {0x9F00, Move::TextEnd},
    {0x9900, Move::FirstUsedLine}, {0xA100, Move::LastUsedLine},
    {0x0F09, Move::Tab},          {0x0F00, Move::ShiftTab},
};

// The window shows 80 columns and layout.visibleRows lines, so scrolling stops where its far edge
// meets the canvas edge, and stays at 0 for a canvas smaller than the window. Example: a
// 160-column canvas scrolls to at most 80.
int maxScrollX() { return std::max(0, canvasWidth - 80); }
int maxScrollY() { return std::max(0, canvasLines - layout.visibleRows); }

void setScrollX(int value) { viewport.scrollX = static_cast<std::int16_t>(value); }
void setScrollY(int value) { viewport.scrollY = static_cast<std::int16_t>(value); }

void stepUp() {
    if (viewport.cursorY >= 2) --viewport.cursorY;
    else if (viewport.scrollY > 0) --viewport.scrollY;
}
void stepDown() {
    // The cursor also stops at the canvas's last line, so on a canvas shorter than the window it
    // cannot go below that line.
    if (viewport.cursorY < layout.visibleRows && cursorLine() < canvasLines) ++viewport.cursorY;
    else if (viewport.scrollY < maxScrollY()) ++viewport.scrollY;
}
void stepLeft() {
    if (viewport.cursorX >= 2) --viewport.cursorX;
    else if (viewport.scrollX > 0) --viewport.scrollX;
}
void stepRight() {
    if (viewport.cursorX < 80) ++viewport.cursorX;
    else if (viewport.scrollX < maxScrollX()) ++viewport.scrollX;
}

// Text start and end of the cursor line; the canvas view follows at once
// while editing.
void moveToTextStart() {
    const int k = firstTextColumn(cursorLine());
    moveToColumn(k == 0 ? 1 : k);
    // The canvas is drawn at once here rather than through redrawRequest, which moveToColumn sets
    // only when the window scrolled.
    if (blockState == Editing) redrawCanvas();
}
void moveToTextEnd() {
    const int k = lastTextColumn(cursorLine());
    // The cursor goes one past the last text column, or stays on that column when it is the
    // canvas's last; a result of 0 gives column 1. Example: text ending at column 30 puts the
    // cursor on 31.
    moveToColumn(k == 0 ? 1 : k < canvasWidth ? k + 1 : canvasWidth);
    if (blockState == Editing) redrawCanvas();
}

// Tab in insert mode: the text from the cursor on moves to the next stop.
void insertTab() {
    const int c = cursorColumn();
    if (c >= canvasWidth) return;
    const int t = nextTabStop(c);
    Cell* line = canvas.line[cursorLine()];
    const int e = lastTextColumn(cursorLine());
    // The key does nothing if shifting the text would push it past the last column. Example:
    // cursor 5, next stop 9, text up to 20: cells 5-20 move to 9-24, cells 5-8 are blanked, and
    // the cursor goes to 9.
    if (e + (t - c) > canvasWidth) return;
    if (e >= c) {
        std::copy_backward(line + c - 1, line + e, line + e + (t - c));
        std::fill(line + c - 1, line + t - 1, blankCell);
    }
    moveToColumn(t);
}

// Shift+Tab in insert mode: the blanks back to the previous stop are removed.
void removeTab() {
    const int c = cursorColumn();
    if (c <= 1) return;
    const int t = previousTabStop(c);
    Cell* line = canvas.line[cursorLine()];
    if (std::any_of(line + t - 1, line + c - 1, [](Cell cell) { return isTextCharacter(cell.ch); }))
        return;
    // The rest of the line slides left by c-t, and that many blanks fill its end. Example: cursor
    // 9, stop 5: columns 9 to the end move to 5, and the last four become blank.
    std::copy(line + c - 1, line + canvasWidth, line + t - 1);
    std::fill(line + canvasWidth - (c - t), line + canvasWidth, blankCell);
    moveToColumn(t);
}

void act(Move move) {
    const int vis = layout.visibleRows;
    // Home and End treat the line as text only while editing; Tab and
    // Shift+Tab insert and remove in every state.
    const bool textKeys = editorState.insertMode && blockState == Editing;
    const bool tabInserts = editorState.insertMode && settings.insertOnTab;
    switch (move) {
        case Move::Up: stepUp(); break;
        case Move::Down: stepDown(); break;
        case Move::Left: stepLeft(); break;
        case Move::Right: stepRight(); break;
        case Move::PageUp:
            // When the window is already at the top, the cursor goes to the top row; otherwise the
            // window scrolls up one window height, stopping at 0.
            if (viewport.scrollY == 0) viewport.cursorY = 1;
            else setScrollY(viewport.scrollY < vis ? 0 : viewport.scrollY - vis);
            break;
        case Move::PageDown:
            if (viewport.scrollY == maxScrollY()) viewport.cursorY = static_cast<std::int16_t>(vis);
            else setScrollY(viewport.scrollY < canvasLines - 2 * vis ? viewport.scrollY + vis : maxScrollY());
            break;
        case Move::Home:
            if (textKeys) moveToTextStart();
            else if (viewport.scrollX == 0) viewport.cursorX = 1;
            else setScrollX(viewport.scrollX < 80 ? 0 : viewport.scrollX - 80);
            break;
        case Move::End:
            if (textKeys) moveToTextEnd();
            else if (viewport.scrollX == maxScrollX()) viewport.cursorX = 80;
            else setScrollX(viewport.scrollX < canvasWidth - 160 ? viewport.scrollX + 80 : maxScrollX());
            break;
        case Move::CtrlHome:
            setScrollX(0);
            viewport.cursorX = 1;
            break;
        case Move::CtrlEnd:
            setScrollX(maxScrollX());
            viewport.cursorX = 80;
            break;
        case Move::CtrlPageUp:
            setScrollY(0);
            viewport.cursorY = 1;
            break;
        case Move::CtrlPageDown:
            setScrollY(maxScrollY());
            viewport.cursorY = static_cast<std::int16_t>(vis);
            break;
        case Move::TextStart: moveToTextStart(); break;
        case Move::TextEnd: moveToTextEnd(); break;
        case Move::FirstUsedLine: moveToLine(firstNonSpaceLine()); break;
        case Move::LastUsedLine: moveToLine(lastNonSpaceLine()); break;
        case Move::Tab:
            if (tabInserts) insertTab();
            else moveToColumn(nextTabStop(cursorColumn()));
            break;
        case Move::ShiftTab:
            if (tabInserts) removeTab();
            else moveToColumn(previousTabStop(cursorColumn()));
            break;
    }
}

// The arm an arrow gives the cell it leaves (which is also the direction of
// the move); 0 for every other movement key.
int arrowDirection(Move move) {
    switch (move) {
        case Move::Up: return Upward;
        case Move::Down: return Downward;
        case Move::Left: return Leftward;
        case Move::Right: return Rightward;
        default: return NoDirection;
    }
}

// The arm pointing back the way the cursor came.
int oppositeOf(int direction) {
    switch (direction) {
        case Upward: return Downward;
        case Downward: return Upward;
        case Leftward: return Rightward;
        default: return Leftward;
    }
}

}  // namespace

bool handleMovementKey() {
    const auto* key = std::find_if(std::begin(kMoveKeys), std::end(kMoveKeys),
                                   [](const MoveKey& k) { return k.code == mainKey.keyCode; });
    if (key == std::end(kMoveKeys)) return false;

    // Cleared first, so the checks below can tell whether act (through moveToColumn or moveToLine)
    // already asked for a redraw.
    redrawRequest = NoRedraw;
    const int direction = arrowDirection(key->move);
    if (drawMode == LineDraw) {
        // The cell being left gains an arm in the move's direction, joined as a turn from the
        // previous move. On the first arrow press in line mode there is no previous move and the
        // cell is left as it is. A non-arrow key stores NoDirection, which breaks the line.
        if (direction != NoDirection && lastLineDirection != NoDirection)
            joinLine(direction, lastLineDirection);
        lastLineDirection = static_cast<std::uint8_t>(direction);
    }

    const Viewport before = viewport;
    act(key->move);
    keepViewInCanvas();   // a canvas shorter than the window ends above its last row
    if ((viewport.scrollX != before.scrollX || viewport.scrollY != before.scrollY) &&
        redrawRequest == NoRedraw)
        redrawRequest = CanvasRedraw;
    showPosition();

    // The cell arrived at gains the arm pointing back. Example: after Right then Down, the middle
    // cell holds a left arm from the first move plus a down arm joined as a turn, and the cell
    // below gains an up arm.
    if (drawMode == LineDraw && direction != NoDirection) joinLine(oppositeOf(direction), NoDirection);
    Cell& under = canvasCell(cursorColumn(), cursorLine());
    // Character mode overwrites the whole cell with currentCell; attribute mode changes only its
    // colour.
    if (drawMode == CharacterDraw) under = currentCell();
    else if (drawMode == AttributeDraw) under.attr = editorState.currentAttr;

    // Even without a scroll, the canvas is drawn again outside the Editing state, with
    // highlightUnderCursor set, or in any draw mode, since those modes may have just written
    // cells.
    if (redrawRequest == NoRedraw &&
        (blockState != Editing || settings.highlightUnderCursor || drawMode != NormalDraw))
        redrawRequest = CanvasRedraw;
    return true;
}

void moveToColumn(int c) {
    // The cursor moves one step at a time, so it travels within the window before the window
    // scrolls. Clamping gives the loops a target they can reach.
    c = std::clamp(c, 1, canvasWidth);
    const int scrollBefore = viewport.scrollX;
    while (cursorColumn() < c) stepRight();
    while (cursorColumn() > c) stepLeft();
    if (viewport.scrollX != scrollBefore && redrawRequest == NoRedraw) redrawRequest = CanvasRedraw;
}

void moveToLine(int l) {
    l = std::clamp(l, 1, canvasLines);
    const int scrollBefore = viewport.scrollY;
    while (cursorLine() < l) stepDown();
    while (cursorLine() > l) stepUp();
    if (viewport.scrollY != scrollBefore && redrawRequest == NoRedraw) redrawRequest = CanvasRedraw;
}

int nextTabStop(int c) {
    // tabStops is indexed by column minus one, and a nonzero entry marks a stop. Example: with
    // stops at 9 and 17, the stop after 9 is 17; after 17, with none later, it is canvasWidth.
    if (c >= canvasWidth) return c;
    for (int t = c + 1; t <= canvasWidth; ++t)
        if (tabStops[t - 1] != 0) return t;
    return canvasWidth;
}

int previousTabStop(int c) {
    if (c <= 1) return c;
    for (int t = c - 1; t >= 1; --t)
        if (tabStops[t - 1] != 0) return t;
    return 1;
}

namespace {
bool lineHoldsNonSpace(int l) {
    const Cell* line = canvas.line[l];
    return std::any_of(line, line + canvasWidth, [](Cell cell) { return cell.ch != 0x20; });
}
}  // namespace

int firstNonSpaceLine() {
    for (int l = 1; l <= canvasLines; ++l)
        if (lineHoldsNonSpace(l)) return l;
    return 1;
}

int lastNonSpaceLine() {
    for (int l = canvasLines; l >= 1; --l)
        if (lineHoldsNonSpace(l)) return l;
    return canvasLines;
}
