#pragma once
#include <string>
#include <vector>
#include "console/keyboard_input.h"

// The selectable items of a dialog (the SAUCE editor, the configuration
// dialog's pages; the editors that show a grid move in it themselves): each item
// sits at a column and row of the screen (1-based), is shown width + 1
// characters wide and holds the text it shows. A spacer keeps its place in the
// list but is drawn as nothing and never selected.
//
// A dialog (console/dialog_loop.h) hands its keys to handleKey first; what
// the list does not take (Action::None) is the dialog's own key.

struct ListItem {
    int column = 1;
    int row = 1;
    int width = 0;       // the input length; shown width + 1 wide
    std::string text;
    bool spacer = false;
};

class ItemList {
public:
    enum class Action {
        None,     // not a list key: the dialog's own
        Moved,    // Up or Down (the selection may have stayed at an end)
        Chosen,   // Enter on the selected item
        Left,     // Esc
    };

    std::vector<ListItem> items;
    int selected = 0;    // index into items; never a spacer while any item is selectable

    // Adds an item. Column 0 takes the previous item's column, row 0 the
    // previous item's row + 1 (the first item: column 1, row 1).
    void add(std::string text, int width, int column = 0, int row = 0);
    void addSpacer(int column = 0, int row = 0);
    void clear();                     // no items, selection on the first

    const ListItem& current() const { return items[static_cast<std::size_t>(selected)]; }
    void selectFirst();               // the first item that is not a spacer
    void selectLast();                // the last item that is not a spacer

    // Takes the key: Up and Down move to the previous or next item
    // that is not a spacer (nothing at either end), Enter chooses, Esc leaves.
    Action handleKey(const KeyEvent& key);

    // Every item's text cut or padded to width + 1 at its place, the selected
    // item in selectedAttr and the others in otherAttr; spacers draw nothing.
    void draw(int selectedAttr, int otherAttr) const;
};
