#include "editing/paint_input.h"
#include <optional>
#include <string>
#include <utility>
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "console/loop_hooks.h"
#include "console/menu.h"
#include "console/mouse_input.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "core/paint_state.h"
#include "editing/change_history.h"
#include "editing/paint_tools.h"
#include "platform/input_wait.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace {

constexpr std::uint8_t kPenKey = 4;          // Ctrl+D
constexpr std::uint8_t kSecondPenKey = 5;    // Ctrl+E
constexpr std::uint8_t kPickKey = 15;        // Ctrl+O
constexpr int kWaitSliceMs = 100;

// The keyboard pen: which half of the cursor's cell it is on (up and down;
// across, on left and right halves), and the stroke or shape it is drawing
// while it is down.
struct KeyboardPen {
    int half = 0;
    int side = 0;
    std::optional<PaintAction> action;
};
KeyboardPen pen;
bool (*moveCursor)() = nullptr;   // the editor's cursor movement, run under the pen

// The tools on the menu's second row, each with its key: a letter of its
// name, which the row shows bright (the row has no room for brackets).
constexpr MenuChoice kToolMenu[] = {
    {'K', "Keys"}, {'B', "Brush"}, {'S', "Shade"}, {'C', "Char"}, {'L', "Line"},
    {'R', "Rect"}, {'E', "Ellipse"}, {'F', "Fill"}, {'P', "Pick"}, {'T', "Tint"}, {'W', "Swap"},
};
constexpr PaintTool kMenuTools[] = {
    PaintTool::Keyboard, PaintTool::Brush, PaintTool::Shade, PaintTool::CharacterBrush, PaintTool::Line,
    PaintTool::Rectangle, PaintTool::Ellipse, PaintTool::Fill, PaintTool::Picker, PaintTool::Colourize,
    PaintTool::Recolour,
};

std::string toolRowText() {
    std::string text;
    for (const MenuChoice& choice : kToolMenu) {
        const std::string_view label = choice.label;
        std::size_t at = 0;
        while (at < label.size() && upperChar(label[at]) != choice.key) ++at;
        text += "|07" + std::string(label.substr(0, at)) + "|15" + std::string(label.substr(at, 1)) + "|07" +
                std::string(label.substr(std::min(at + 1, label.size()))) + "  ";
    }
    return text;
}

std::string unitsLabel() {
    return paintSettings.characters ? "Chars" : paintSettings.sideHalves ? "Pixels \xDD\xDE" : "Pixels \xDF\xDC";
}

// The choices of the tool menu's first row as they stand.
std::string optionsText() {
    const std::string shape = paintSettings.filled ? "Filled" : "Outline";
    const std::string text = paintSettings.fillKeepsText ? "Keep text" : "Over text";
    const std::string mirror = "Mirror " + paintMirrorText(), axis = "Axis " + paintAxisText();
    const std::string units = unitsLabel();   // the choices hold views of these
    const MenuChoice options[] = {{'U', units}, {'O', shape}, {'X', text}, {'M', mirror}, {'A', axis}};
    return menuText(options) + "|08[|151-9|08]|07Size " + std::to_string(paintSettings.size);
}

// The character brush's character: a function key of the current set or a
// typed character; Esc keeps the one it has.
void askBrushCharacter() {
    const auto drawRows = [] {
        writePrompt("|04Brush character|08: |07F1-F10 or a key", 1, firstPromptRow(), false);
        writePrompt("", 1, secondPromptRow(), false);
        placeCursor(18, firstPromptRow());
    };
    // Answers the character, or -1 to keep the one there is.
    const int ch = askOnPromptRow(drawRows, [](const KeyEvent& key) -> std::optional<int> {
        const std::uint8_t scan = key.keyCode >> 8;
        if (key.keyChar == keys::Escape) return -1;
        if (key.keyChar == 0 && scan >= 0x3B && scan <= 0x44) {
            const std::size_t n = scan - 0x3B;
            return n < activeFkeys.size() ? static_cast<std::uint8_t>(activeFkeys[n]) : -1;
        }
        if (key.keyChar >= 32 || enteredAsCharacter(key)) return key.keyChar;
        return std::nullopt;
    });
    if (ch >= 0) paintSettings.brushChar = static_cast<std::uint8_t>(ch);
}

PenPoint penPoint() {
    const int x = viewport.scrollX + viewport.cursorX - 1;
    const int line = viewport.scrollY + viewport.cursorY - 1;
    if (paintsSideHalves()) return PenPoint{2 * x + pen.side, 2 * line, false};
    return PenPoint{x, 2 * line + (paintsPixels() ? pen.half : 0), false};
}

bool isShape(PaintTool tool) {
    return tool == PaintTool::Line || tool == PaintTool::Rectangle || tool == PaintTool::Ellipse;
}
bool drawsStrokes(PaintTool tool) {
    return isShape(tool) || tool == PaintTool::Brush || tool == PaintTool::Shade ||
           tool == PaintTool::CharacterBrush || tool == PaintTool::Colourize || tool == PaintTool::Recolour;
}

bool isPenKey(const KeyEvent& key) {
    return key.keyChar == kPenKey || key.keyChar == kSecondPenKey;
}

// The keys that move the cursor by steps, pages or to the ends of the view.
bool isCursorKey(const KeyEvent& key) {
    if (key.keyChar != 0) return false;
    switch (key.keyCode >> 8) {
        case 0x47: case 0x48: case 0x49: case 0x4B: case 0x4D: case 0x4F: case 0x50: case 0x51:
        case 0x75: case 0x76: case 0x77: case 0x84:
            return true;
        default:
            return false;
    }
}

// Up and Down move a pen on half-block pixels by one pixel: to the other
// half of the cell, or on to the next cell's nearer half; on left and right
// halves Left and Right do so across.
bool halfStep() {
    if (!paintsPixels() || mainKey.keyChar != 0) return false;
    const std::uint8_t scan = mainKey.keyScan != 0 ? mainKey.keyScan : mainKey.keyCode >> 8;
    const bool sides = paintsSideHalves();
    const bool back = scan == (sides ? keys::ScanLeft : keys::ScanUp);
    const bool on = scan == (sides ? keys::ScanRight : keys::ScanDown);
    if (!back && !on) return false;
    int& half = sides ? pen.side : pen.half;
    if ((back && half == 1) || (on && half == 0)) {
        half = back ? 0 : 1;
        return true;
    }
    const auto cell = [] {
        return std::pair{viewport.scrollX + viewport.cursorX, viewport.scrollY + viewport.cursorY};
    };
    const auto before = cell();
    if (moveCursor) moveCursor();
    if (cell() != before) half = back ? 1 : 0;
    return true;
}

void pickAt(PenPoint point, bool second) {
    const PaintTool tool = paintSettings.tool;
    paintSettings.tool = PaintTool::Picker;
    const PaintAction pick(point, second);
    paintSettings.tool = tool;
    showColourMode();
}

// The pen key: down (a brush starts, a shape takes its first corner, a fill
// or pick happens at once) or, while a stroke or shape is going, up.
void penKey(bool second) {
    if (pen.action) {
        pen.action.reset();   // the stroke ends; the shape stays as shown
        return;
    }
    if (paintSettings.tool == PaintTool::Picker) {
        pickAt(penPoint(), second);
        return;
    }
    PaintAction action(penPoint(), second);
    if (drawsStrokes(paintSettings.tool)) pen.action.emplace(std::move(action));
}

// The pointer's cell as the pen: the cursor follows the pointer (as the main
// loop moves it) and the pen takes the pointer's half, when it is known.
PenPoint pointerPen() {
    if (mouseX() - 100 != viewport.cursorX || mouseY() - 100 != viewport.cursorY) loopSteps.mouseEvent();
    const int half = platform::mouse::pointerHalf(), side = platform::mouse::pointerSide();
    if (half >= 0) pen.half = half;
    if (side >= 0) pen.side = side;
    const int x = viewport.scrollX + viewport.cursorX - 1;
    const int line = viewport.scrollY + viewport.cursorY - 1;
    if (paintsSideHalves()) return PenPoint{2 * x + (side > 0 ? 1 : 0), 2 * line, side < 0};
    return PenPoint{x, 2 * line + (half > 0 ? 1 : 0), half < 0};
}

std::uint16_t buttonState() {
    return static_cast<std::uint16_t>((leftButton() ? 1 : 0) | (rightButton() ? 2 : 0) | (middleButton() ? 4 : 0));
}

}  // namespace

void chooseTool() {
    pen.action.reset();
    constexpr std::size_t tools = std::size(kToolMenu);
    const auto drawRows = [] {
        writePrompt(optionsText(), 1, firstPromptRow(), false);
        placeCursor(1, firstPromptRow());
        writePrompt(toolRowText(), 1, secondPromptRow(), false);
    };
    // Answers the tool chosen, tools when left with Esc or Enter; the options change in place.
    const auto pick = [](const KeyEvent& event) -> std::optional<int> {
        const char key = upperChar(static_cast<char>(event.keyChar));
        if (key == keys::Escape || key == keys::Enter) return static_cast<int>(tools);
        if (key >= '1' && key <= '9') paintSettings.size = key - '0';
        if (key == 'U') {
            // upper and lower halves, left and right halves, characters
            PaintSettings& p = paintSettings;
            const bool characters = p.sideHalves, sides = !p.characters && !p.sideHalves;
            p.characters = characters;
            p.sideHalves = sides;
        }
        if (key == 'O') paintSettings.filled = !paintSettings.filled;
        if (key == 'X') paintSettings.fillKeepsText = !paintSettings.fillKeepsText;
        if (key == 'M') {
            // off, left-right, top-bottom, both
            const int next = ((paintSettings.mirrorX ? 1 : 0) + (paintSettings.mirrorY ? 2 : 0) + 1) % 4;
            paintSettings.mirrorX = (next & 1) != 0;
            paintSettings.mirrorY = (next & 2) != 0;
        }
        if (key == 'A') {
            // The axes through the cursor's cell, or back to the canvas's middle.
            if (paintSettings.axisX < 0) {
                paintSettings.axisX = 2 * (viewport.scrollX + viewport.cursorX - 1);
                paintSettings.axisY = 2 * (viewport.scrollY + viewport.cursorY - 1);
            } else {
                paintSettings.axisX = paintSettings.axisY = -1;
            }
        }
        for (std::size_t i = 0; i < tools; ++i)
            if (kToolMenu[i].key == key) return static_cast<int>(i);
        return std::nullopt;
    };
    const auto chosen = static_cast<std::size_t>(askOnPromptRow(drawRows, pick));
    if (chosen < tools) {
        paintSettings.tool = kMenuTools[chosen];
        if (paintSettings.tool == PaintTool::CharacterBrush) askBrushCharacter();
    }
    drawStatusBar();
    placeEditCursor();
}

bool paintKey() {
    if (paintSettings.tool == PaintTool::Keyboard) return false;
    if (isPenKey(mainKey)) {
        penKey(mainKey.keyChar == kSecondPenKey);
        return true;
    }
    if (mainKey.keyChar == kPickKey) {
        pickAt(penPoint(), false);
        return true;
    }
    if (pen.action && mainKey.keyChar == keys::Escape) {
        pen.action->cancel();
        pen.action.reset();
        return true;
    }
    // Any key but the cursor keys lifts the pen (the shape stays as shown):
    // what it does next (a page switch, typing) is no part of the stroke.
    const bool moved = mainKey.keyChar < 32 && !enteredAsCharacter(mainKey) &&
                       (halfStep() || (pen.action && moveCursor && moveCursor()));
    if (!moved) {
        pen.action.reset();
        return false;
    }
    if (pen.action) pen.action->moveTo(penPoint());
    return true;
}

bool paintStrokeKey() {
    if (!drawsStrokes(paintSettings.tool)) return false;
    if (pen.action) return isPenKey(mainKey) || mainKey.keyChar == keys::Escape || isCursorKey(mainKey);
    if (!isPenKey(mainKey)) return false;
    finishChange();   // a new stroke is a new step
    return true;
}

bool paintWantsMouse() {
    return paintSettings.tool != PaintTool::Keyboard && blockState == Editing && buttonState() != 0;
}

bool paintMouse() {
    if (paintSettings.tool == PaintTool::Keyboard || blockState != Editing) return false;
    std::uint16_t buttons = buttonState();
    if (buttons == 0) return false;
    if (pen.action) {
        pen.action.reset();
        finishChange();
    }
    const bool ctrl = (platform::keyboard::shiftFlags() & platform::keyboard::kCtrl) != 0;
    const bool picking = (buttons & 4) != 0 || ((buttons & 1) != 0 && ctrl) || paintSettings.tool == PaintTool::Picker;
    const PaintTool tool = paintSettings.tool;
    if (picking) paintSettings.tool = PaintTool::Picker;
    PaintAction action(pointerPen(), (buttons & 1) == 0 && (buttons & 2) != 0);
    paintSettings.tool = tool;
    nameChange(action.label());
    // Keys pressed while a button is held do nothing, but Esc drops the shape
    // being drawn: answers whether it came.
    const auto dropKeys = [] {
        bool escape = false;
        while (keyAvailable() != 0 && readKey()) escape = escape || keyEvent.keyChar == keys::Escape;
        return escape;
    };
    bool cancelled = false;
    while (buttons != 0) {
        redrawCanvas();
        placeEditCursor();
        const int column = mouseX(), row = mouseY(), half = platform::mouse::pointerHalf();
        const int side = platform::mouse::pointerSide();
        while (buttonState() == buttons && mouseX() == column && mouseY() == row &&
               platform::mouse::pointerHalf() == half && platform::mouse::pointerSide() == side) {
            cancelled = dropKeys();
            if (cancelled) break;
            platform::waitForInput(kWaitSliceMs);
        }
        buttons = buttonState();
        if (cancelled) {
            action.cancel();
            // Until the release, behind whatever keys come meanwhile.
            while (buttonState() != 0) {
                dropKeys();
                platform::waitForRelease(kWaitSliceMs);
            }
            break;
        }
        action.moveTo(pointerPen());
    }
    if (picking) showColourMode();
    return true;
}

void installPaintHandlers() {
    moveCursor = keyHandlers.movement;
    keyHandlers.tool = paintKey;
    keyHandlers.toolStroke = paintStrokeKey;
    keyHandlers.toolWantsMouse = paintWantsMouse;
    keyHandlers.toolMouse = paintMouse;
}

void resetPaintInput() {
    pen = KeyboardPen{};
}
