/*
 * Runs the full-screen dialog that edits a record's title, author and group and the current page's
 * add-sauce flag. editSauce switches to text mode 3, draws the fixed screen and registers one list
 * place per item, then runs SauceEditor modally. handleKey turns ItemList actions into selection
 * jumps, field edits through lineInput, or a toggle of the flag, and every turn redraws the
 * values. Afterwards the editor's screen mode is restored and a full redraw is requested.
 */
#include "loading/sauce_editor.h"
#include <algorithm>
#include <span>
#include <string>
#include "console/canvas_view.h"
#include "console/dialog_loop.h"
#include "console/item_list.h"
#include "console/keyboard_input.h"
#include "console/line_input.h"
#include "console/packed_image.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "loading/sauce.h"
#include "platform/video.h"

namespace {

// This is the index of the flag item; items below it are text fields and go through fieldOf.
constexpr int kAddSauceItem = 3;
constexpr int kValueColumn = 5;

struct SauceItem {
    const char* label;
    int labelRow;
    int markerColumn;
};
// Labels are drawn at column 3, so each marker sits one blank column after its label: "title" ends
// at column 7, and its marker is at column 9. Each value goes on the row below its label, at
// kValueColumn.
constexpr SauceItem kItems[] = {{"title", 3, 9}, {"author", 6, 10}, {"group", 9, 9}, {"add sauce", 12, 13}};

// The text field of item 0 to 2 inside the record.
std::span<char> fieldOf(SauceRecord& record, int item) {
    // Any item other than 0 or 1 maps to group, so callers must keep the flag item away from this
    // function.
    switch (item) {
        case 0: return record.title;
        case 1: return record.author;
        default: return record.group;
    }
}

void drawValues(SauceRecord& record, int selected) {
    for (int item = 0; item < kAddSauceItem; ++item) {
        const std::span<char> field = fieldOf(record, item);
        writeAt(kValueColumn, kItems[item].labelRow + 1, 7,
                fitText(std::string_view(field.data(), field.size()), static_cast<int>(field.size())));
    }
    // The string "no " carries a trailing space so that it fully covers an earlier "yes".
    writeAt(kValueColumn, kItems[kAddSauceItem].labelRow + 1, 7, editorPage.file.addSauce ? "yes" : "no ");
    for (int item = 0; item <= kAddSauceItem; ++item)
        writeAt(kItems[item].markerColumn, kItems[item].labelRow, 8, item == selected ? "\xAE" : " ");
    showCursor(false);
}

void editField(SauceRecord& record, int item, const ListItem& place, const std::string& startText) {
    const std::span<char> field = fieldOf(record, item);
    LineInputRequest request;
    request.allowed = allChars;
    request.caseMode = CaseMode::AsTyped;
    request.insertPolicy = InsertPolicy::InsertToggles;
    request.minLength = 0;
    request.maxLength = static_cast<std::uint8_t>(field.size());
    request.attr = 3;
    request.column = static_cast<std::uint8_t>(place.column);
    request.row = static_cast<std::uint8_t>(place.row);
    // The field's trimmed text is given as escapeText; whatever lineInput answers is written back
    // below.
    request.escapeText = sauceFieldText(field);
    request.initialText = startText;
    const std::string entered = lineInput(request);
    // The field is filled with spaces first and then the entry is copied in, cut to the field's
    // size, so a shorter entry leaves space padding rather than old text.
    std::fill(field.begin(), field.end(), ' ');
    std::copy_n(entered.begin(), std::min(entered.size(), field.size()), field.begin());
}

void drawLabels() {
    for (const SauceItem& item : kItems) writeAt(3, item.labelRow, 15, item.label);
}

struct SauceEditor : Dialog {
    explicit SauceEditor(SauceRecord& edited) : record(edited) {}
    SauceRecord& record;
    ItemList list;

    void draw() override { drawValues(record, list.selected); }
    void redraw() override {
        platform::video::clearScreen(7);
        drawSauceEditorScreen();
        drawLabels();
        draw();
    }
    Turn handleKey(KeyEvent key) override;
};

Dialog::Turn SauceEditor::handleKey(KeyEvent key) {
    const std::uint8_t ch = key.keyChar;
    // The list handles movement first: Left closes the dialog, and Moved only needs a redraw.
    const ItemList::Action action = list.handleKey(key);
    const int selected = list.selected;
    if (action == ItemList::Action::Left) return Turn::Close;
    if (action == ItemList::Action::Moved) return Turn::Redraw;
    // A key with no character is an extended key; Home and PgUp jump to the first item, End and
    // PgDn to the last.
    if (ch == 0) {
        switch (key.keyScan) {
            case keys::ScanHome: case keys::ScanPageUp: list.selectFirst(); break;
            case keys::ScanEnd: case keys::ScanPageDown: list.selectLast(); break;
            default: break;
        }
    } else if (selected == kAddSauceItem) {
        // This toggles the page's flag, not anything in the record being edited.
        if (ch == keys::Enter || ch == ' ') editorPage.file.addSauce = !editorPage.file.addSauce;
    } else if (action == ItemList::Action::Chosen) {
        // Choosing a text field starts the edit from its trimmed text, while a printable character
        // (33 or above) starts it over with just that character.
        editField(record, selected, list.current(), sauceFieldText(fieldOf(record, selected)));
    } else if (ch >= 33) {
        editField(record, selected, list.current(), std::string(1, static_cast<char>(ch)));
    }
    return Turn::Redraw;
}

}  // namespace

void editSauce(SauceRecord& record) {
    platform::video::setMode(3);
    platform::video::clearScreen(7);
    showCursor(false);
    drawSauceEditorScreen();
    platform::video::setSpareRow(24);  // empty below the picture
    drawLabels();

    // The values' places; the editor draws them itself, with a marker beside the label.
    SauceEditor editor(record);
    // Places are added in item order, so a list index is also an index into kItems. The second
    // value is the field size minus one for text fields, and 2 for the yes/no value.
    for (int item = 0; item < kAddSauceItem; ++item)
        editor.list.add("", static_cast<int>(fieldOf(record, item).size()) - 1, kValueColumn, kItems[item].labelRow + 1);
    editor.list.add("", 2, kValueColumn, kItems[kAddSauceItem].labelRow + 1);
    runModal(editor);
    // Mode 3 and the dialog replaced the editor's screen, so its row mode is set again and
    // everything is redrawn.
    applyScreenMode(editorState.screenRows);
    redrawRequest = FullRedraw;
}
