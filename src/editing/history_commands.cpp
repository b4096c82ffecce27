/*
 * Undo and redo share walkHistory. It runs one history step, reapplies the screen mode only when
 * the step changed the look, keeps the viewport in range, redraws, and reports either the step's
 * label or a nothing-to-do message. changeLabel maps a key to the label that names the change it
 * makes.
 */
#include "editing/history_commands.h"
#include <string>
#include "console/canvas_view.h"
#include "console/notices.h"
#include "console/pipe_text.h"
#include "core/canvas.h"
#include "editing/change_history.h"
#include "editing/screen_commands.h"

namespace {

void walkHistory(HistoryWalk (*walk)(), const char* verb, const char* nothing) {
    const HistoryWalk result = walk();
    if (result.done) {
        if (result.lookChanged) applyScreenMode(editorState.screenRows);
        keepViewportInRange();
    }
    fullRedraw();
    writeMessageLine(result.done ? std::string("|04") + verb + "|08: |15" + result.label
                                 : std::string("|04") + nothing);
    // The redraw request is cleared last, after the full redraw and the message line have been
    // written.
    redrawRequest = NoRedraw;
}

struct LabelRow {
    std::uint16_t code;   // keyCode for extended keys, else 0
    std::uint8_t ch;      // the character for character keys
    const char* label;
};

// Extended keys are matched by keyCode and character keys by their character. Both delete codes,
// 0x5300 and 0x53E0, share one label.
constexpr LabelRow kLabels[] = {
    {0x5300, 0, "delete"},          {0x53E0, 0, "delete"},         {0, 8, "backspace"},
    {0, 13, "enter"},               {0, 16, "typing"},             {0, 18, "font and palette reset"},
    {0x1500, 0, "line removal"},    {0x1700, 0, "line insertion"}, {0x9B00, 0, "column removal"},
    {0x9D00, 0, "column insertion"}, {0x2600, 0, "load"},          {0x2E00, 0, "clear"},
    {0x2100, 0, "font"},            {0x1900, 0, "palette"},        {0x1300, 0, "block undo"},
    {0x2200, 0, "global command"},  {0x8300, 0, "picture size"},
};

}  // namespace

void undoLastChange() { walkHistory(undoChange, "Undo", "Nothing to undo"); }
void redoLastChange() { walkHistory(redoChange, "Redo", "Nothing to redo"); }

const char* changeLabel(const KeyEvent& key) {
    for (const LabelRow& row : kLabels)
        if (key.keyChar == 0 ? row.code == key.keyCode : row.code == 0 && row.ch == key.keyChar) return row.label;
    return nullptr;
}
