/*
 * Holds the block selection's shared state, resets all of it at once, and saves the viewport as a
 * SavedView or puts one back.
 */
#include "core/block_state.h"
#include "core/canvas.h"

BlockRect blockRect;
SavedView markView;
SavedView commandView;
std::int16_t promptShift = 0;
bool blockCopyMode = false;
bool blockAboveMode = false;
FlipFlags blockFlips;
int blockSourcePage = 1;

void resetBlockState() {
    blockRect = BlockRect{};
    markView = SavedView{};
    commandView = SavedView{};
    promptShift = 0;
    blockCopyMode = false;
    blockAboveMode = false;
    blockFlips = FlipFlags{};
    blockSourcePage = 1;
}

SavedView currentView() {
    return SavedView{viewport.scrollX, viewport.scrollY, viewport.cursorX, viewport.cursorY};
}

void restoreView(const SavedView& view) {
    viewport = Viewport{view.scrollX, view.scrollY, view.cursorX, view.cursorY};
    // A view saved in a taller window is moved down: cursorY 30 with 24 visible rows gives 6 more
    // lines of scroll and cursorY 24.
    while (viewport.cursorY > layout.visibleRows && viewport.cursorY > 1) {
        ++viewport.scrollY;
        --viewport.cursorY;
    }
}
