/*
 * Offers a show/hide toggle, a guides-only choice and six grid sizes, applies the chosen key to
 * paintSettings, and then redraws the whole screen whatever was picked.
 */
#include "editing/grid_menu.h"
#include <vector>
#include "console/canvas_view.h"
#include "console/menu.h"
#include "core/paint_state.h"

namespace {

struct GridChoice {
    MenuChoice choice;
    int columns, lines;
};

// Keys 1 to 6 set a grid; for example, '3' gives 8 columns and 16 lines.
constexpr GridChoice kGrids[] = {
    {{'1', "2x4"}, 2, 4},   {{'2', "4x8"}, 4, 8},   {{'3', "8x16"}, 8, 16},
    {{'4', "4x2"}, 4, 2},   {{'5', "8x4"}, 8, 4},   {{'6', "16x8"}, 16, 8},
};

}  // namespace

void chooseGridAndGuides() {
    PaintSettings& p = paintSettings;
    // The first entry's label shows the opposite of the current aidsShown.
    std::vector<MenuChoice> choices = {{'S', p.aidsShown ? "Hide" : "Show"}, {'G', "Guides only"}};
    for (const GridChoice& grid : kGrids) choices.push_back(grid.choice);
    const char key = askMenu("|03Grid and guides|08: |07a grid of columns x lines, or Enter", choices, 0);
    if (key == 'S') {
        p.aidsShown = !p.aidsShown;
    } else if (key == 'G') {
        p.aidsShown = p.guides = true;
        // Guides only means guides switched on with 0 columns and 0 lines.
        p.gridColumns = p.gridLines = 0;
    } else {
        // A key that matches no entry leaves the settings as they were.
        for (const GridChoice& grid : kGrids)
            if (grid.choice.key == key) {
                p.aidsShown = p.guides = true;
                p.gridColumns = grid.columns;
                p.gridLines = grid.lines;
            }
    }
    fullRedraw();
}
