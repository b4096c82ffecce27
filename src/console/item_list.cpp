/*
 * Keeps a dialog's items in the order they were added, places each from the one before when no
 * place is given, and moves a selection index over them that skips spacers; draw paints every item
 * at its place from the same vector.
 */
#include "console/item_list.h"
#include <cstdint>
#include <utility>
#include "console/pipe_text.h"
#include "console/text_helpers.h"

namespace {

ListItem placed(const std::vector<ListItem>& items, int column, int row) {
    ListItem item;
    const ListItem* previous = items.empty() ? nullptr : &items.back();
    // A zero column or row is taken from the last item added, so items added with no place stack
    // down one column.
    item.column = column != 0 ? column : previous ? previous->column : 1;
    item.row = row != 0 ? row : previous ? previous->row + 1 : 1;
    return item;
}

}  // namespace

void ItemList::add(std::string text, int width, int column, int row) {
    ListItem item = placed(items, column, row);
    item.width = width;
    item.text = std::move(text);
    items.push_back(std::move(item));
}

void ItemList::addSpacer(int column, int row) {
    ListItem item = placed(items, column, row);
    item.spacer = true;
    items.push_back(std::move(item));
}

void ItemList::clear() {
    items.clear();
    selected = 0;
}

void ItemList::selectFirst() {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].spacer) {
            selected = static_cast<int>(i);
            return;
        }
}

void ItemList::selectLast() {
    for (std::size_t i = items.size(); i-- > 0;)
        if (!items[i].spacer) {
            selected = static_cast<int>(i);
            return;
        }
}

ItemList::Action ItemList::handleKey(const KeyEvent& key) {
    const std::uint8_t ch = key.keyChar;
    if (ch == keys::Escape) return Action::Left;
    if (ch == keys::Enter) return Action::Chosen;
    // Any other character key is left to the dialog; only extended keys with the Up or Down scan
    // code move.
    if (ch != 0) return Action::None;
    int step = 0;
    if (key.keyScan == keys::ScanUp) step = -1;
    if (key.keyScan == keys::ScanDown) step = 1;
    if (step == 0) return Action::None;
    // Steps from the selection toward the end and takes the first item that is not a spacer; if
    // none is left, the selection stays and Moved is still answered.
    for (int i = selected + step; i >= 0 && i < static_cast<int>(items.size()); i += step)
        if (!items[static_cast<std::size_t>(i)].spacer) {
            selected = i;
            break;
        }
    return Action::Moved;
}

void ItemList::draw(int selectedAttr, int otherAttr) const {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ListItem& item = items[i];
        if (item.spacer) continue;
        const int attr = static_cast<int>(i) == selected ? selectedAttr : otherAttr;
        writeAt(item.column, item.row, static_cast<std::uint8_t>(attr), fitText(item.text, item.width + 1));
    }
}
