/*
 * Keeps one static LetterTool that turns typed keys into block letters on the canvas while
 * paintSettings.letters is on. installLetterHandlers puts letterKey and letterStroke in front of
 * the drawing tools' hooks and keeps those hooks, to call them for every key the letters leave.
 * startLetters records the font and starts at the cursor. Each letter, space or new row pushes a
 * Taken step so that Backspace can restore cells and cursor. moveCursor records nextColumn and
 * nextLine, so that after other keys move the cursor the next key restarts there.
 */
#include "letters/letter_tool.h"
#include <algorithm>
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "console/loop_hooks.h"
#include "console/notices.h"
#include "core/canvas.h"
#include "core/paint_state.h"
#include "editing/change_history.h"
#include "editing/movement.h"

namespace {

// One step the letters took, for Backspace: where the cursor was before it
// and, for a letter, the cells it covered as they were.
struct Taken {
    int column = 1, line = 1;
    // Width and height are clipped to the canvas; they are 0 for a space or new row, whose step
    // then restores no cells.
    int left = 0, top = 0, width = 0, height = 0;   // the letter's cells inside the canvas
    std::vector<Cell> before;
};

class LetterTool {
public:
    LetterChoice choice;
    int rowColumn = 1;           // where a new row of letters starts
    int nextColumn = 0, nextLine = 0;   // where the cursor was left; elsewhere starts afresh
    std::vector<Taken> taken;
    ChooserMemory memory;
    // The drawing tools' hooks, called for the keys the letters leave.
    bool (*otherTool)() = nullptr;
    bool (*otherStroke)() = nullptr;

    void start(LetterChoice chosen) {
        choice = std::move(chosen);
        paintSettings.letters = true;
        restartHere();
    }
    void restartHere() {
        // The row start is the cursor's column, where Enter later returns.
        rowColumn = cursorColumn();
        nextColumn = cursorColumn();
        nextLine = cursorLine();
        taken.clear();
    }
    void moveCursor(int column, int line) {
        moveToColumn(std::clamp(column, 1, canvasWidth));
        moveToLine(std::clamp(line, 1, canvasLines));
        showPosition();
        nextColumn = cursorColumn();
        nextLine = cursorLine();
    }

    void setLetter(const LetterGlyph& glyph) {
        const SetLetters set = ::setLetter(choice.font, glyph, editorState.currentAttr, choice.style);
        Taken step{cursorColumn(), cursorLine(), cursorColumn(), cursorLine(), 0, 0, {}};
        // Clipped to the canvas: a 3-wide letter at column 79 of an 80-column canvas keeps width
        // 2.
        step.width = std::min(set.width, canvasWidth - step.left + 1);
        step.height = std::min(set.height, canvasLines - step.top + 1);
        for (int y = 0; y < step.height; ++y)
            for (int x = 0; x < step.width; ++x) {
                Cell& cell = canvasCell(step.left + x, step.top + y);
                // Every covered cell is saved, drawn or not, so before lines up with takeBack's
                // width-by-height loop.
                step.before.push_back(cell);
                const SetCell& put = set.at(x, y);
                if (!put.drawn) continue;
                cell = put.cell;
                // Past the picture's edge: the picture grows at once, as typing does.
                if (cell != blankCell) editorPage.growPicture(step.left + x, step.top + y);
            }
        taken.push_back(std::move(step));
        // Advances by the glyph's full width, not the clipped width; moveCursor clamps the result
        // to the canvas.
        moveCursor(cursorColumn() + glyph.width + choice.font.spacing, cursorLine());
    }

    void takeBack() {
        if (taken.empty()) return;
        const Taken step = std::move(taken.back());
        taken.pop_back();
        std::size_t i = 0;
        for (int y = 0; y < step.height; ++y)
            for (int x = 0; x < step.width; ++x) canvasCell(step.left + x, step.top + y) = step.before[i++];
        // Taking back a letter may pull the row start left to where that letter began; zero-size
        // steps leave it alone.
        if (step.width > 0 && step.height > 0) rowColumn = std::min(rowColumn, step.column);
        moveCursor(step.column, step.line);
    }

    bool key() {
        // With the letters off or a block being marked, every key goes to the drawing tool's own
        // hook, if any.
        if (!paintSettings.letters || blockState != Editing) return otherTool && otherTool();
        const std::uint8_t ch = mainKey.keyChar;
        // Checked before any key is handled, so Esc and Backspace after a cursor move also start
        // afresh, and their earlier steps are dropped.
        if (cursorColumn() != nextColumn || cursorLine() != nextLine) restartHere();
        if (ch == 27) {
            paintSettings.letters = false;
            taken.clear();
            drawStatusBar();
            noticeAfterRedraw("Block letters ended");
            return true;
        }
        if (ch == 8) {
            // Backspace and letters both name the change "letters", and stroke counts both as part
            // of the word under way.
            nameChange("letters");
            takeBack();
            return true;
        }
        if (ch == 13) {
            // A new row is a zero-size step, so Backspace returns the cursor to the end of the row
            // above.
            taken.push_back({cursorColumn(), cursorLine(), 0, 0, 0, 0, {}});
            moveCursor(rowColumn, cursorLine() + choice.font.height());
            return true;
        }
        if (ch == ' ') {
            taken.push_back({cursorColumn(), cursorLine(), 0, 0, 0, 0, {}});
            moveCursor(cursorColumn() + spaceAdvance(choice.font), cursorLine());
            return true;
        }
        if (ch > 32) {
            nameChange("letters");
            // A character the font has no letter for is swallowed without effect.
            if (const LetterGlyph* glyph = choice.font.glyph(ch)) setLetter(*glyph);
            return true;
        }
        return otherTool && otherTool();
    }

    // A letter (or taking one back) goes on the word under way.
    bool stroke() {
        if (!paintSettings.letters || blockState != Editing) return otherStroke && otherStroke();
        // Space and Enter give false here, so they end the word under way.
        return mainKey.keyChar > 32 || mainKey.keyChar == 8;
    }
};

LetterTool& tool() {
    // A function-local static, created on first use and shared by every entry point below.
    static LetterTool state;
    return state;
}

bool letterKey() { return tool().key(); }
bool letterStroke() { return tool().stroke(); }

}  // namespace

void startLetters(LetterChoice choice) { tool().start(std::move(choice)); }
bool lettersActive() { return paintSettings.letters; }
const LetterChoice& letterChoice() { return tool().choice; }
ChooserMemory& chooserMemory() { return tool().memory; }

void installLetterHandlers() {
    LetterTool& letters = tool();
    // Saving is skipped when the handlers are already installed, so a second call cannot make
    // letterKey its own fallback.
    if (keyHandlers.tool != letterKey) {
        letters.otherTool = keyHandlers.tool;
        letters.otherStroke = keyHandlers.toolStroke;
    }
    keyHandlers.tool = letterKey;
    keyHandlers.toolStroke = letterStroke;
}

void resetLetterTool() {
    LetterTool& letters = tool();
    letters.choice = {};
    letters.taken.clear();
    // The memory goes back to its defaults, so the chooser reopens with "Tessary", the first font
    // and the single-line style.
    letters.memory = {};
}
