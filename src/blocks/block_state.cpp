/*
 * Defines the block-command state shared across files; resetBlockState returns each of these
 * globals to its starting value, with page 1 as source.
 */
#include "blocks/block_state.h"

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
