/*
 * Drives block marking and the block and global commands. beginBlockMarking takes two prompt rows
 * from the canvas area and anchors the block at the cursor. A menu key in blockMarkingKey, or an
 * option asked for after Enter, ends in runBlockCommand. runBlockCommand gives the rows back,
 * makes a normalised rectangle from anchor and cursor, keeps an undo copy and dispatches the
 * command. Copy and Move leave the block floating, and runBlockCommand keeps the main loop passing
 * until the block is placed.
 */
#include "blocks/block_selection.h"
#include <algorithm>
#include "blocks/block_operations.h"
#include "blocks/cell_commands.h"
#include "blocks/floating_block.h"
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "console/loop_hooks.h"
#include "console/menu.h"
#include "console/mouse_input.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/block_state.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "core/view_bounds.h"
#include "editing/change_history.h"
#include "editing/movement.h"
#include "platform/video.h"
#include "saving/save_dialog.h"

namespace {

// Keys are upper case because blockMarkingKey upper-cases the pressed key before matching.
constexpr MenuChoice kBlockMenu[] = {{'S', "Save"}, {'C', "Copy"},    {'M', "Move"},    {'E', "Erase"},
                                     {'F', "Fill"}, {'R', "Replace"}, {'O', "Outline"}, {'T', "Text"}};
constexpr MenuChoice kGlobalMenu[] = {{'F', "Fill"}, {'R', "Replace"}, {'T', "Text"}};
constexpr int kOptionCursorColumn = 22;

// The column part (scrollX, cursorX) and the line part that moveToColumn and
// moveToLine give from the current viewport, which stays as it is.
SavedView viewAt(int column, int line) {
    // moveToColumn and moveToLine change the viewport and the redraw request, so both are saved
    // and put back and only the resulting view is kept.
    const Viewport before = viewport;
    const int redraw = redrawRequest;
    moveToColumn(column);
    moveToLine(line);
    const SavedView result = currentView();
    viewport = before;
    redrawRequest = redraw;
    return result;
}

void takeUndoCopy() {
    // When XMS pages are active the current page is stored first; the flag then marks the page as
    // having an undo copy.
    if (xmsPagesActive) storePage(currentPage, true);
    undoAvailable[currentPage] = true;
}

void saveBlock() {
    const SaveRegionRect block{static_cast<std::uint16_t>(blockRect.left), static_cast<std::uint16_t>(blockRect.top),
                               static_cast<std::uint16_t>(blockRect.width),
                               static_cast<std::uint16_t>(blockRect.height)};
    // Saving changes no cell, so the undo copy that runBlockCommand took is given up.
    undoAvailable[currentPage] = false;
    saveDialog(blockSaveRequest(block));
}

// Copy and Move: the block is lifted (a moved block's source erased); it then
// floats through passes of the main loop until it is put down or dropped.
void floatBlock(bool copyMode) {
    liftBlock(copyMode);
    // The block is lifted before its cells are blanked, so the floating copy holds the original
    // cells.
    if (!copyMode) eraseBlock();
}

}  // namespace

void beginBlockMarking() {
    // The two rows go to the prompts and runBlockCommand adds them back. If the cursor would sit
    // under the prompts, the view scrolls down by the overlap and the cursor moves up by the same
    // amount, keeping its canvas line: 23 visible rows and cursorY 25 give a shift of 2.
    layout.visibleRows -= 2;
    promptShift = 0;
    if (viewport.cursorY > layout.visibleRows) {
        promptShift = static_cast<std::int16_t>(viewport.cursorY - layout.visibleRows);
        viewport.scrollY = static_cast<std::int16_t>(viewport.scrollY + promptShift);
        viewport.cursorY = static_cast<std::int16_t>(viewport.cursorY - promptShift);
    }
    markView = currentView();
    // Width and height 0: only the anchor is kept; the rectangle is built when a command runs.
    blockRect = BlockRect{static_cast<std::int16_t>(cursorColumn()), static_cast<std::int16_t>(cursorLine()), 0, 0};
    placeEditCursor();
    mouseMoveTo(viewport.cursorX + 100, viewport.cursorY + 100);
    writePrompt("|04Select Block Option|08:", 1, firstPromptRow(), false);
    writePrompt(menuText(kBlockMenu), 1, secondPromptRow(), false);
    platform::video::setSpareRow(firstPromptRow() - 1);  // as the canvas redraw sets it while marking
}

void blockMarkingKey() {
    const char key = upperChar(static_cast<char>(mainKey.keyChar));
    // Escape also reaches runBlockCommand, where the default case gives up the undo copy and
    // marking ends.
    if (key == keys::Escape || std::any_of(std::begin(kBlockMenu), std::end(kBlockMenu),
                                           [key](const MenuChoice& choice) { return choice.key == key; }))
        runBlockCommand(key);
    else if (key == keys::Enter)
        askBlockOption();
}

void askBlockOption() {
    // The cursor goes onto the title row: a short display keeps the choices
    // below it in view instead.
    platform::video::setSpareRow(-1);
    platform::video::setMessageRow(secondPromptRow() - 1);
    placeCursor(kOptionCursorColumn, firstPromptRow());
    runBlockCommand(menuKey(kBlockMenu, secondPromptRow()));
}

void runBlockCommand(char key) {
    platform::video::setSpareRow(-1);
    layout.visibleRows += 2;
    viewport.scrollY = static_cast<std::int16_t>(viewport.scrollY - promptShift);
    viewport.cursorY = static_cast<std::int16_t>(viewport.cursorY + promptShift);
    commandView = currentView();
    blockState = Editing;

    const int ax = blockRect.left, ay = blockRect.top;
    const int cx = cursorColumn(), cy = cursorLine();
    // Example: anchor (10,5) and cursor (4,8) give left 4, right 10, top 5, bottom 8, so width 7
    // and height 4.
    const int left = std::min(ax, cx), right = std::max(ax, cx);
    const int top = std::min(ay, cy), bottom = std::max(ay, cy);
    blockRect = BlockRect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                          static_cast<std::int16_t>(right - left + 1), static_cast<std::int16_t>(bottom - top + 1)};

    moveToColumn(right);
    moveToLine(bottom);
    keepViewInCanvas();
    // The mark view ends on the block's top-left corner.
    const SavedView corner = viewAt(left, top);
    // The mark view sits on the anchor; if the anchor was on the right or bottom edge, that
    // coordinate moves to the top-left corner.
    if (markView.scrollX + markView.cursorX == right) {
        markView.scrollX = corner.scrollX;
        markView.cursorX = corner.cursorX;
    }
    if (markView.scrollY + markView.cursorY == bottom) {
        markView.scrollY = corner.scrollY;
        markView.cursorY = corner.cursorY;
    }
    placeEditCursor();
    redrawRequest = FullRedraw;

    // The undo copy is taken for every key, Escape included; the default case drops it again.
    takeUndoCopy();
    for (const MenuChoice& choice : kBlockMenu)
        if (choice.key == key) nameChange(choice.label);
    switch (key) {
        case 'S': saveBlock(); break;
        case 'C': floatBlock(true); break;
        case 'M': floatBlock(false); break;
        case 'E': eraseBlock(); break;
        case 'F': fillMenu(); break;
        case 'R': replaceMenu(); break;
        case 'O': outlineBlock(); break;
        case 'T': textMenu(); break;
        default: undoAvailable[currentPage] = false; break;
    }
    // Only a command that leaves nothing floating returns to commandView. Otherwise the main loop
    // keeps passing here, so this call returns only once the block is put down or dropped.
    const bool floating = blockState == BlockFloating;
    if (!floating) restoreView(commandView);
    keepViewInCanvas();
    waitLeftButtonUp();
    while (blockState == BlockFloating) loopSteps.pass();
}

void beginGlobalCommand() {
    const SavedView before = currentView();
    markView = before;
    // The anchor on the first cell and the cursor on the last one: the
    // rectangle is the whole canvas.
    blockRect = BlockRect{1, 1, 0, 0};
    const int lastScrollY = std::max(0, canvasLines - layout.visibleRows);
    viewport = Viewport{static_cast<std::int16_t>(canvasWidth - 80), static_cast<std::int16_t>(lastScrollY), 80,
                        static_cast<std::int16_t>(canvasLines - lastScrollY)};
    promptShift = 0;
    // Nothing was scrolled for the prompts; the rows are taken so that runBlockCommand's restore
    // balances.
    layout.visibleRows -= 2;
    runBlockCommand(askMenu("|04Select Global Option|08: ", kGlobalMenu));
    // Goes back to the view from before the global command, over the one runBlockCommand restored.
    restoreView(before);
}

void eraseBlock() { eraseRect(blockRect); }

void installBlockHandlers() {
    keyHandlers.marking = blockMarkingKey;
    keyHandlers.floating = floatingBlockKey;
    keyHandlers.startBlockSelection = beginBlockMarking;
    keyHandlers.waitBlockCommand = askBlockOption;
    keyHandlers.placeBlock = placeBlock;
}
