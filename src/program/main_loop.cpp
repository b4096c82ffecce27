#include "program/main_loop.h"
#include <algorithm>
#include <vector>
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "console/mouse_input.h"
#include "console/notices.h"
#include "console/screen_overlay.h"
#include "console/vga_look.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "core/view_bounds.h"
#include "editing/change_history.h"
#include "editing/page_operations.h"
#include "platform/host.h"
#include "platform/input_wait.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace {

// Longest sleep between two checks of the wait condition; input wakes the
// wait at once (and so does a session's message, through the host's wake),
// so this only bounds how late a host-side change is seen.
constexpr int kWaitSliceMs = 100;

// The left button is in the state that asks for a block action: pressed
// (to start, end or place a block) or, while marking with the mouse, released.
bool leftButtonActs() { return leftButton() ? blockState != MarkingWithMouse : blockState == MarkingWithMouse; }

// The mouse has moved off the cursor cell, or the left button acts.
bool mouseWantsAttention() {
    if (mouseX() - 100 != viewport.cursorX || mouseY() - 100 != viewport.cursorY) return true;
    if (keyHandlers.toolWantsMouse && keyHandlers.toolWantsMouse()) return true;
    return leftButtonActs();
}

bool eventWaiting() {
    if (keyAvailable() != 0) return true;
    return mousePresent && mouseWantsAttention();
}

// One outermost event as one change (or the next part of a run or stroke).
class ChangeScope {
public:
    explicit ChangeScope(ChangeKind kind) { beginChange(kind); }
    ~ChangeScope() { endChange(); }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;
};

// Typed characters (printable keys and the function keys that type) make a
// run; arrow keys in a drawing mode make a stroke; anything else is a command.
ChangeKind kindOfKey() {
    if (blockState != Editing) return ChangeKind::Command;
    if (keyHandlers.toolStroke && keyHandlers.toolStroke()) return ChangeKind::Stroke;
    const std::uint8_t scan = mainKey.keyCode >> 8;
    if (mainKey.keyChar >= 32 || enteredAsCharacter(mainKey) || (mainKey.keyChar == 0 && scan >= 0x3B && scan <= 0x44))
        return ChangeKind::Typing;
    const bool arrow = mainKey.keyChar == 0 &&
                       (scan == 0x48 || scan == 0x50 || scan == 0x4B || scan == 0x4D);
    return arrow && drawMode != NormalDraw ? ChangeKind::Stroke : ChangeKind::Command;
}

void call(void (*handler)()) {
    if (handler) handler();
}

void typeCharacter() {
    if (xmsPagesActive) undoAvailable[currentPage] = false;
    editorState.currentChar = typedChar;
    const int column = viewport.scrollX + viewport.cursorX;
    Cell* line = canvas.line[viewport.scrollY + viewport.cursorY];
    if (editorState.insertMode && drawMode != CharacterDraw)
        std::copy_backward(line + column - 1, line + canvasWidth - 1, line + canvasWidth);
    line[column - 1] = currentCell();
    // Typed past the picture's edge: the picture grows at once, so the
    // status bar shows it while the run goes on.
    if (currentCell() != blankCell) editorPage.growPicture(column, viewport.scrollY + viewport.cursorY);
    if (drawMode != CharacterDraw) {
        if (viewport.cursorX < 80)
            ++viewport.cursorX;
        else if (viewport.scrollX < canvasWidth - 80)
            ++viewport.scrollX;
    }
    showColumn();
}

void pointerToCursor() {
    if (mousePresent && (mouseX() != viewport.cursorX + 100 || mouseY() != viewport.cursorY + 100))
        mouseMoveTo(viewport.cursorX + 100, viewport.cursorY + 100);
}

// The cursor onto the pointer's cell: past the window's edges the view
// scrolls by as much; the pointer then goes back onto the cursor.
void followPointer(int column, int row) {
    int cursorX = column, cursorY = row;
    int scrollX = viewport.scrollX, scrollY = viewport.scrollY;
    if (cursorX < 1) {
        scrollX += 2 * cursorX - 1;
        cursorX = 1;
    } else if (cursorX > 80) {
        scrollX += cursorX - 80;
        cursorX = 80;
    }
    if (cursorY < 1) {
        scrollY += 2 * cursorY - 1;
        cursorY = 1;
    } else if (cursorY > layout.visibleRows) {
        scrollY += cursorY - layout.visibleRows;
        cursorY = layout.visibleRows;
    }
    viewport.scrollX = static_cast<std::int16_t>(std::clamp(scrollX, 0, std::max(0, canvasWidth - 80)));
    viewport.scrollY = static_cast<std::int16_t>(std::clamp(scrollY, 0, std::max(0, canvasLines - layout.visibleRows)));
    viewport.cursorX = static_cast<std::int16_t>(cursorX);
    viewport.cursorY = static_cast<std::int16_t>(cursorY);
}

// Mouse motion moves the cursor (scrolling past the window's edges); the
// left button starts, ends or places a block. A press or release that comes
// with the motion (one report of a terminal, one frame of the window) acts
// where the window showed the pointer: on the prompt rows or past an edge
// it takes the window's nearest cell and scrolls nothing, so a block lands
// where its preview was and a marked block is the highlighted one.
void handleMouse() {
    const int column = mouseX() - 100;
    const int row = mouseY() - 100;
    if (column != viewport.cursorX || row != viewport.cursorY) {
        // A drawing tool follows the pointer as it moves, past the edges too.
        const bool toolTakes = keyHandlers.toolWantsMouse && keyHandlers.toolWantsMouse();
        const bool buttonActs = leftButtonActs() && !toolTakes;
        if (buttonActs) {
            viewport.cursorX = static_cast<std::int16_t>(std::clamp(column, 1, 80));
            viewport.cursorY = static_cast<std::int16_t>(std::clamp(row, 1, std::max(1, layout.visibleRows)));
            keepViewInCanvas();
        } else {
            followPointer(column, row);
        }
        mouseMoveTo(viewport.cursorX + 100, viewport.cursorY + 100);
        showPosition();
        if (!buttonActs) return;   // else the same pass acts on the button
    }
    if (blockState == Editing && keyHandlers.toolMouse && keyHandlers.toolMouse()) return;
    const bool left = leftButton();
    if (left && blockState == Editing) {
        blockState = MarkingWithMouse;
        call(keyHandlers.startBlockSelection);
    } else if ((left && blockState == MarkingWithKeys) || (!left && blockState == MarkingWithMouse)) {
        if (keyHandlers.waitBlockCommand)
            keyHandlers.waitBlockCommand();
        else
            blockState = Editing;   // nothing can act on the marked block
    } else if (left && blockState == BlockFloating) {
        blockState = Editing;
        ++layout.visibleRows;
        call(keyHandlers.placeBlock);
        computeLayout();
    }
}

}  // namespace

void handleKeyEvent() {
    typedChar = 0;
    mainKey = keyEvent;
    const ChangeScope change(kindOfKey());
    if (blockState == Editing && keyHandlers.tool && keyHandlers.tool()) {
        // taken by the drawing tool
    } else if (blockState == Editing && (mainKey.keyChar >= 32 || enteredAsCharacter(mainKey))) {
        typedChar = mainKey.keyChar;
    } else if (!(keyHandlers.movement && keyHandlers.movement())) {
        switch (blockState) {
            case Editing: call(keyHandlers.editing); break;
            case BlockFloating: call(keyHandlers.floating); break;
            default: call(keyHandlers.marking); break;
        }
    }
    keepViewInCanvas();
    if (isTypeable(typedChar)) typeCharacter();
    pointerToCursor();
}

void handleMouseEvent() {
    const ChangeScope change(ChangeKind::Command);
    handleMouse();
    if (keepViewInCanvas()) pointerToCursor();
}

// A character typed ahead (a paste, fast typing) that this pass will only
// put on the canvas: the window is drawn again after the last of them, as the
// screen shows only once the loop waits.
bool characterTypedAhead() {
    if (blockState != Editing || redrawRequest != CanvasRedraw) return false;
    const std::uint16_t key = platform::keyboard::peek();
    const std::uint8_t ch = key & 0xFF;
    return (ch >= 0x20 && ch < 0x7F) || ((key >> 8) == 0 && ch >= 0x20);
}

namespace {

// The canvas window drawn again for a change from outside. A line left for
// the user on the bottom prompt row stays: only the user's own actions take
// it away, and in a session the others' changes come all the time.
void redrawCanvasUnderMessage() {
    const int row = platform::video::messageRow();
    if (row < 0) {
        redrawCanvas();
        return;
    }
    Cell* const shown = platform::video::textMemory() + row * platform::video::kColumns;
    const std::vector<Cell> message(shown, shown + platform::video::kColumns);
    redrawCanvas();
    std::copy(message.begin(), message.end(), shown);
    platform::video::setMessageRow(row);
}

}  // namespace

// A change the page operations made to the page shown (a remote one,
// arriving while the loop waits) is drawn at once, the look loaded first.
void showOutsideChanges() {
    if (sessionStep) sessionStep();
    switch (takeShownPageChange()) {
        case ShownPageChange::Look:
            if (editorState.artworxMode) {
                loadPalette(activePalette);
                loadFont(activeFont);
            }
            redrawCanvasUnderMessage();
            break;
        case ShownPageChange::Cells: redrawCanvasUnderMessage(); break;
        case ShownPageChange::None: break;
    }
    // The others' cursors moved or who is in changed: drawn over the canvas.
    const bool overlayChanged = takeOverlayRedraw();
    if (overlayChanged) {
        redrawCanvasUnderMessage();
        drawStatusBar();
    }
    // What happened to the session (someone joined, the connection was lost,
    // a retry): said when it happens, the latest in place of the last.
    const std::string line = screenOverlay.takeMessageLine ? screenOverlay.takeMessageLine() : std::string();
    if (!line.empty()) writeMessageLine(line);
    if (overlayChanged || !line.empty()) placeEditCursor();
}

void (*sessionStep)() = nullptr;

bool sessionStepInDialog() {
    if (!sessionStep) return false;
    const std::uint64_t marked = shownPageChangeCount(), overlayMarked = overlayChangeCount();
    sessionStep();
    const bool overlayChanged = overlayChangeCount() != overlayMarked;  // the cursors, chat or who is in
    if (shownPageChangeCount() == marked) return overlayChanged;
    // The look goes to the screen at once; the mark stays for the main loop.
    if (editorState.artworxMode) {
        loadPalette(activePalette);
        loadFont(activeFont);
    }
    return true;
}

void mainLoopPass() {
    if (!characterTypedAhead()) {
        if (redrawRequest == FullRedraw)
            fullRedraw();
        else if (redrawRequest == CanvasRedraw)
            redrawCanvas();
        // A handler that left its own line on the prompt row (NoRedraw) keeps it.
        if (redrawRequest != NoRedraw) showWaitingNotice();
        showPictureSize();
        redrawRequest = CanvasRedraw;
    }
    showOutsideChanges();
    while (!eventWaiting()) {
        platform::waitForInput(kWaitSliceMs);
        showOutsideChanges();
    }
    if (readKey())
        handleKeyEvent();
    else
        handleMouseEvent();
}

void mainLoop() {
    while (!quitRequested) mainLoopPass();
}

void installLoopSteps() { loopSteps = LoopSteps{mainLoopPass, handleMouseEvent}; }
