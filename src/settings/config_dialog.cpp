/*
 * Shows the settings as three pages of labelled items and changes a copy of the global settings
 * until the dialog closes. Each page is one table entry: ten label rows, which drawPage draws, and
 * a list of ItemDef values, which buildItems turns into ItemList rows whose text shownText reads
 * from the working copy. When an item is chosen or Space is pressed, handleKey looks up the
 * ItemDef at the list's selected index, changeItem alters the working copy, and buildItems
 * rebuilds the list from it. PageUp and PageDown switch pages. configDialog seeds the copy, runs
 * the dialog, stores the copy into settings and writes the settings block, and from the editor it
 * also applies the configuration first.
 */
#include "settings/config_dialog.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include "console/canvas_view.h"
#include "console/dialog_loop.h"
#include "console/item_list.h"
#include "console/keyboard_input.h"
#include "console/line_input.h"
#include "console/packed_image.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "platform/video.h"
#include "settings/config_apply.h"
#include "settings/settings_save.h"

namespace {

constexpr int kPages = 3;
// Labels fill rows 8 to 17, which is ten rows and the size of Page::labels; drawPage indexes the
// labels by row minus kFirstLabelRow.
constexpr int kLabelColumn = 3, kFirstLabelRow = 8, kLastDialogRow = 17;
constexpr int kPageNumberColumn = 7, kPageNumberRow = 25;
constexpr std::uint8_t kLabelAttr = 7, kSelectedAttr = 15, kItemAttr = 7, kInputAttr = 31;

// The kind picks both how shownText renders an item and how changeItem alters it. A Spacer takes a
// list row but shows and changes nothing.
enum class Kind { Columns, PageCount, YesNo, FileMask, Extension, ExistsAction, Name, Spacer };

// One item of a page: what it shows of the working copy and where.
struct ItemDef {
    Kind kind;
    int column = 0;   // 0: the previous item's column
    int row = 0;      // 0: the previous item's row + 1
    int width = 0;
    // Only the member pointer that matches the kind is set (flag for YesNo, extension for
    // Extension, name for Name). The others stay null, and no other kind reads them.
    std::uint8_t Settings::*flag = nullptr;
    PascalString<3> Settings::*extension = nullptr;
    PascalString<20> Settings::*name = nullptr;
};

// Three cells wide, which holds "Yes".
ItemDef yesNo(std::uint8_t Settings::*flag, int column = 0, int row = 0) {
    return {Kind::YesNo, column, row, 3, flag};
}
ItemDef extension(PascalString<3> Settings::*field, int column, int row = 0) {
    return {Kind::Extension, column, row, 3, nullptr, field};
}
// Twenty wide, the capacity of the PascalString<20> field, so editText's maxLength never exceeds
// what the field can hold.
ItemDef name(PascalString<20> Settings::*field) { return {Kind::Name, 0, 0, 20, nullptr, nullptr, field}; }
ItemDef spacer() { return {Kind::Spacer}; }

struct Page {
    std::array<const char*, 10> labels;  // rows 8 to 17
    std::vector<ItemDef> items;
};

// Built on first use as a function-local static. The extension items on page 2 give explicit
// columns and rows so they sit in the gaps of the label text on rows 15 to 17. Page 3's first
// yes/no sets column 27, and the items after it follow that column.
const std::array<Page, kPages>& pages() {
    static const std::array<Page, kPages> table = {{
        {{"Screen coloumns", "", "Allocate XMS if available", "Number of XMS pages to allocate", "",
          "Hilight character below cursor", "Delete/backspace depends on insert", "Insert characters on TAB", "",
          ""},
         {{Kind::Columns, 40, 8, 3},
          spacer(),
          yesNo(&Settings::allocateXms),
          {Kind::PageCount, 0, 0, 1},
          spacer(),
          yesNo(&Settings::highlightUnderCursor),
          yesNo(&Settings::deleteFollowsInsert),
          yesNo(&Settings::insertOnTab)}},
        {{"Default file mask", "Sort files alphabetically", "Always reset current file mask", "",
          "Show file size/attr information", "Show sauce descriptions", "",
          "Ansi    .     Ascii   .     Binary  .   ", "ArtWorx .     Palette .     Font    .   ",
          "iCEDraw .     PCBoard .     Pipec.  .   "},
         {{Kind::FileMask, 37, 8, 12},
          yesNo(&Settings::sortFiles),
          yesNo(&Settings::alwaysResetMask),
          spacer(),
          yesNo(&Settings::showFileInfo),
          yesNo(&Settings::showSauceDescriptions),
          spacer(),
          extension(&Settings::extAnsi, 12, 15),
          extension(&Settings::extAscii, 26, 15),
          extension(&Settings::extBinary, 40, 15),
          extension(&Settings::extArtworx, 12, 16),
          extension(&Settings::extPalette, 26, 16),
          extension(&Settings::extFont, 40, 16),
          extension(&Settings::extIcedraw, 12, 17),
          extension(&Settings::extPcboard, 26, 17),
          extension(&Settings::extPipecode, 40, 17)}},
        {{"Action if file exists", "Add EOF character", "", "Default author", "Default affilation",
          "Add sauce as default", "", "", "", ""},
         {{Kind::ExistsAction, 27, 8, 16},
          yesNo(&Settings::addEofChar, 27),
          spacer(),
          name(&Settings::defaultAuthor),
          name(&Settings::defaultGroup),
          yesNo(&Settings::addSauceByDefault)}},
    }};
    return table;
}

// Indexed by fileExistsAction, whose values run from 0 to 2.
constexpr const char* kExistsActions[] = {"Overwrite", "Backup file", "Seq Backup files"};

// Returns the text the list shows for an item; a Spacer gets an empty string.
std::string shownText(const Settings& working, const ItemDef& def) {
    switch (def.kind) {
        case Kind::Columns: return numberText(working.screenColumns);
        case Kind::PageCount: return numberText(working.xmsPages);
        case Kind::YesNo: return working.*def.flag ? "Yes" : "No";
        case Kind::FileMask: return working.defaultFileMask.str();
        case Kind::Extension: return (working.*def.extension).str();
        // Values above 2 show as the first entry, so an out-of-range stored value still indexes
        // inside kExistsActions.
        case Kind::ExistsAction: return kExistsActions[working.fileExistsAction <= 2 ? working.fileExistsAction : 0];
        case Kind::Name: return (working.*def.name).str();
        case Kind::Spacer: break;
    }
    return {};
}

// Rebuilds the list from the working copy after a change. The selection is saved before clear()
// and restored afterwards.
void buildItems(ItemList& list, const Settings& working, int page) {
    const int selected = list.selected;
    list.clear();
    // Pages are numbered from 1, the table from 0.
    for (const ItemDef& def : pages()[static_cast<std::size_t>(page - 1)].items) {
        if (def.kind == Kind::Spacer)
            list.addSpacer(def.column, def.row);
        else
            list.add(shownText(working, def), def.width, def.column, def.row);
    }
    // Clamps the restored index to the new item count. For example, an index of 7 on page 3, which
    // has six items, becomes 5.
    list.selected = std::clamp(selected, 0, static_cast<int>(list.items.size()) - 1);
}

// Writes all ten label rows, empty ones too, so no label of the previous page is left standing.
// Each label is fitted to the width from the label column to the screen's right edge: kColumns - 3
// + 1.
void drawPage(int page) {
    const auto& labels = pages()[static_cast<std::size_t>(page - 1)].labels;
    for (int row = kFirstLabelRow; row <= kLastDialogRow; ++row)
        writeAt(kLabelColumn, row, kLabelAttr,
                fitText(labels[static_cast<std::size_t>(row - kFirstLabelRow)], platform::video::kColumns - kLabelColumn + 1));
    // The page number goes at column 7 of row 25, in attribute 15.
    writeAt(kPageNumberColumn, kPageNumberRow, 15, numberText(page));
}

// Opens a line input over the item's own cells, limited to the item's width, and starts from its
// current text. minLength 0 allows an empty result, which the callers check before storing.
std::string editText(const ListItem& item, const std::string& allowed, CaseMode caseMode) {
    LineInputRequest request;
    request.allowed = allowed;
    request.caseMode = caseMode;
    request.insertPolicy = InsertPolicy::OverwriteToggles;
    request.minLength = 0;
    request.maxLength = static_cast<std::uint8_t>(item.width);
    request.attr = kInputAttr;
    request.column = static_cast<std::uint8_t>(item.column);
    request.row = static_cast<std::uint8_t>(item.row);
    request.initialText = item.text;
    request.escapeText = item.text;
    return lineInput(request);
}

// A mask needs at least one wildcard and no backslash, colon or slash. "*.ANS" passes; "ART" and
// "C:*.*" are rejected, which keeps the old mask.
bool acceptableMask(const std::string& mask) {
    return mask.find_first_of("*?") != std::string::npos && mask.find_first_of("\\:/") == std::string::npos;
}

// The plain name characters minus the dot, so an extension can never hold a dot.
std::string extensionChars() {
    std::string chars = plainNameChars;
    std::erase(chars, '.');
    return chars;
}

// Applies one change to the working copy. Toggles and cycles need no input, and edited fields keep
// their old value when the input is rejected.
void changeItem(Settings& working, const ItemDef& def, const ListItem& item) {
    switch (def.kind) {
        // Flips between 80 and 160; any stored value other than 80 becomes 80.
        case Kind::Columns: working.screenColumns = working.screenColumns == 80 ? 160 : 80; break;
        case Kind::PageCount: {
            // The item is one cell wide and only digits 1 to 9 are allowed, so one digit is typed.
            // A count outside 1..kMaxPages leaves xmsPages as it was.
            const int count = textNumber(editText(item, "123456789", CaseMode::AsTyped));
            if (count >= 1 && count <= kMaxPages) working.xmsPages = static_cast<std::uint8_t>(count);
            break;
        }
        // Stores strictly 0 or 1, whatever nonzero value the flag held before.
        case Kind::YesNo: working.*def.flag = working.*def.flag ? 0 : 1; break;
        case Kind::FileMask: {
            const std::string mask = editText(item, allChars, CaseMode::Upper);
            if (acceptableMask(mask)) working.defaultFileMask.set(mask);
            break;
        }
        case Kind::Extension: {
            const std::string text = editText(item, extensionChars(), CaseMode::Upper);
            // An empty entry keeps the old extension; the same rule holds for names below.
            if (!text.empty()) (working.*def.extension).set(text);
            break;
        }
        case Kind::ExistsAction:
            // Cycles 0, 1, 2 and back to 0. Any value of 2 or above wraps to 0.
            working.fileExistsAction = working.fileExistsAction >= 2 ? 0 : working.fileExistsAction + 1;
            break;
        case Kind::Name: {
            const std::string text = editText(item, allChars, CaseMode::AsTyped);
            if (!text.empty()) (working.*def.name).set(text);
            break;
        }
        case Kind::Spacer: break;
    }
}

// The pages of settings, changed in a working copy until Esc.
struct ConfigDialog : Dialog {
    // Copied from settings before runModal and copied back into settings after it returns.
    Settings working;
    // 1 to kPages.
    int page = 1;
    ItemList list;

    // Places the cursor just past the current item's text, capped at the screen's last column.
    void draw() override {
        list.draw(kSelectedAttr, kItemAttr);
        const ListItem& current = list.current();
        showCursor(true);
        placeCursor(std::min<int>(current.column + static_cast<int>(current.text.size()), platform::video::kColumns),
                    current.row);
    }
    void redraw() override {
        drawConfigScreen();
        drawPage(page);
        draw();
    }
    Turn handleKey(KeyEvent key) override;
};

// A Left action from the list closes the dialog. Every other key that reaches the end asks for a
// redraw, even when it changed nothing.
Dialog::Turn ConfigDialog::handleKey(KeyEvent key) {
    const ItemList::Action action = list.handleKey(key);
    if (action == ItemList::Action::Left) return Turn::Close;
    // Space also changes the item when the list itself did nothing with it.
    if (action == ItemList::Action::Chosen || (action == ItemList::Action::None && key.keyChar == ' ')) {
        const ItemDef& def = pages()[static_cast<std::size_t>(page - 1)].items[static_cast<std::size_t>(list.selected)];
        changeItem(working, def, list.current());
        buildItems(list, working, page);
    } else if (action == ItemList::Action::None && key.keyChar == 0) {
        const int next = key.keyScan == keys::ScanPageUp ? std::max(page - 1, 1)
                         : key.keyScan == keys::ScanPageDown ? std::min(page + 1, kPages)
                                                              : page;
        if (next != page) {
            page = next;
            drawPage(page);
            // Resets the selection before buildItems, so its clamp starts at the top rather than
            // carrying the old page's index; selectFirst then chooses the first selectable item.
            list.selected = 0;
            buildItems(list, working, page);
            list.selectFirst();
        }
    }
    return Turn::Redraw;
}

}  // namespace

// Sets text mode, draws the frame and the first page, and shows the dialog modally. The working
// copy is saved when the dialog returns.
void configDialog(bool fromEditor) {
    platform::video::setMode(3);
    setIceColours(true);
    drawConfigScreen();
    platform::video::setSpareRow(23);  // the empty row above the page bar
    ConfigDialog dialog;
    dialog.working = settings;
    drawPage(dialog.page);
    buildItems(dialog.list, dialog.working, dialog.page);
    dialog.list.selectFirst();
    runModal(dialog);
    Settings& working = dialog.working;

    // The page count is passed through validPageCount before being kept, in both forms.
    working.xmsPages = static_cast<std::uint8_t>(validPageCount(working.xmsPages));
    if (!fromEditor) {
        // At start-up the settings are only stored, and any write error is reported on row 25.
        settings = working;
        storeSettings(kPageNumberRow);
        return;
    }
    // From the editor the configuration is applied before settings is replaced. The screen is then
    // reset and redrawn, and a write error is reported on the editor's bottom row.
    applyConfiguration(working);
    settings = working;
    applyScreenMode(editorState.screenRows);
    fullRedraw();
    storeSettings(layout.bottomRow);
    redrawRequest = FullRedraw;
}

void startupConfigDialog() { configDialog(false); }
