#include "blocks/floating_block.h"
#include <algorithm>
#include <string>
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "console/mouse_input.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "editing/character_mirror.h"
#include "editing/prompts.h"

namespace {

constexpr std::uint16_t kAlt1 = 0x7800, kAlt8 = 0x7F00;
constexpr std::uint8_t kBullet = 249;

int movePromptRow() { return layout.bottomRow + 1; }

void reverseLines(std::uint8_t (*mirror)(std::uint8_t)) {
    for (int k = 1; k <= blockRect.height; ++k) {
        Cell* line = &scratchCell(1, k);
        std::reverse(line, line + blockRect.width);
        if (mirror)
            for (Cell* cell = line; cell != line + blockRect.width; ++cell) cell->ch = mirror(cell->ch);
    }
}

// Swaps line k with its partner from the bottom, cell by cell, so no work
// area is needed however tall the block is.
void reverseColumns(std::uint8_t (*mirror)(std::uint8_t)) {
    for (int top = 1, bottom = blockRect.height; top < bottom; ++top, --bottom)
        std::swap_ranges(&scratchCell(1, top), &scratchCell(1, top) + blockRect.width, &scratchCell(1, bottom));
    if (mirror)
        for (int k = 1; k <= blockRect.height; ++k)
            for (int j = 1; j <= blockRect.width; ++j) scratchCell(j, k).ch = mirror(scratchCell(j, k).ch);
}

void writeMovePrompt() {
    std::string text = "|07Move |08(|15";
    text += blockAboveMode ? "Above" : "Below";
    text += "|08) ";
    text += std::string(2, static_cast<char>(kBullet)) + " ";
    text += "|08[|15A|08]|07Above |08[|15B|08]|07Below |08[|15Z|08/|15X|08]|07Flip-x "
            "|08[|15T|08/|15Y|08]|07Flip-y |08[|15E|08]|07Page |08[|15S|08]|07Stamp";
    writePrompt(text, 1, movePromptRow(), false);
}

void setAboveMode(bool above) {
    blockAboveMode = above;
    writeAt(7, movePromptRow(), 15, above ? "Above" : "Below");
}

// A page switch keeps the block floating. The page left behind has just been
// stored into its image, which therefore no longer holds that page as it was
// before the block command; the page that comes in is exactly its image, so
// that image is its undo copy for the block about to land on it.
bool carryBlockToPage(int page) {
    const int before = currentPage;
    switchPage(page);
    if (currentPage == before) return false;
    undoAvailable[before] = false;
    undoAvailable[currentPage] = xmsPagesActive;
    return true;
}

void switchPageWithBlock(int page) {
    carryBlockToPage(page);
    writeMovePrompt();
}

void leaveFloating() {
    blockState = Editing;
    ++layout.visibleRows;
}

// Esc: a moved block goes back to its source in the orientation it was lifted
// in (onto its own page, should the user have switched pages); a copy is dropped.
void cancelFloating() {
    if (!blockCopyMode) {
        // Back home the source page's image holds it with the hole the move
        // left, not as it was before: no undo there.
        if (currentPage != blockSourcePage && carryBlockToPage(blockSourcePage))
            undoAvailable[blockSourcePage] = false;
        restoreView(markView);
        if (blockFlips.mirrorX) mirrorBlockX();
        if (blockFlips.flipX) flipBlockX();
        if (blockFlips.mirrorY) mirrorBlockY();
        if (blockFlips.flipY) flipBlockY();
        blockAboveMode = false;
        placeBlock();
    }
    leaveFloating();
    redrawRequest = FullRedraw;
    computeLayout();
}

}  // namespace


void liftCells() {
    for (int k = 1; k <= blockRect.height; ++k)
        std::copy_n(&canvasCell(blockRect.left, blockRect.top + k - 1), blockRect.width, &scratchCell(1, k));
}

void placeCells(int column, int line) {
    const int width = std::min<int>(blockRect.width, canvasWidth - column + 1);
    const int height = std::min<int>(blockRect.height, canvasLines - line + 1);
    for (int k = 0; k < height; ++k)
        for (int j = 0; j < width; ++j) {
            Cell& target = canvasCell(column + j, line + k);
            if (floatingCellLands(target)) target = scratchCell(j + 1, k + 1);
        }
}

void flipBlockX() {
    reverseLines(nullptr);
    blockFlips.flipX = !blockFlips.flipX;
}

void mirrorBlockX() {
    reverseLines(horizontalMirror);
    blockFlips.mirrorX = !blockFlips.mirrorX;
}

void flipBlockY() {
    reverseColumns(nullptr);
    blockFlips.flipY = !blockFlips.flipY;
}

void mirrorBlockY() {
    reverseColumns(verticalMirror);
    blockFlips.mirrorY = !blockFlips.mirrorY;
}

void liftBlock(bool copyMode) {
    blockState = BlockFloating;
    blockAboveMode = true;
    blockFlips = FlipFlags{};
    blockCopyMode = copyMode;
    blockSourcePage = currentPage;
    --layout.visibleRows;
    --layout.bottomRow;
    liftCells();
    restoreView(markView);
    mouseMoveTo(viewport.cursorX + 100, viewport.cursorY + 100);
    writeMovePrompt();
}

void placeBlock() {
    placeCells(viewport.scrollX + viewport.cursorX, viewport.scrollY + viewport.cursorY);
    viewport.scrollX = static_cast<std::int16_t>(std::clamp<int>(viewport.scrollX, 0, std::max(0, canvasWidth - 80)));
    viewport.scrollY =
        static_cast<std::int16_t>(std::clamp<int>(viewport.scrollY, 0, std::max(0, canvasLines - layout.visibleRows)));
    waitLeftButtonUp();
    while (readKey()) {
    }
}

void endFloating() {
    leaveFloating();
    placeBlock();
    computeLayout();
}

void floatingBlockKey() {
    if (mainKey.keyChar == 0) {
        if (mainKey.keyCode >= kAlt1 && mainKey.keyCode <= kAlt8 && (mainKey.keyCode & 0xFF) == 0)
            switchPageWithBlock(((mainKey.keyCode - kAlt1) >> 8) + 1);
        return;
    }
    const char key = upperChar(static_cast<char>(mainKey.keyChar));
    switch (key) {
        case keys::Enter: endFloating(); break;
        case keys::Escape: cancelFloating(); break;
        case 'A': setAboveMode(true); break;
        case 'B': setAboveMode(false); break;
        case 'Z': mirrorBlockX(); break;
        case 'X': flipBlockX(); break;
        case 'T': mirrorBlockY(); break;
        case 'Y': flipBlockY(); break;
        case 'E': case 'P': switchPageWithBlock(0); break;
        case 'S':
            if (blockCopyMode)
                placeBlock();
            else
                endFloating();
            break;
        default:
            if (key >= '1' && key <= '8') switchPageWithBlock(key - '0');
            break;
    }
}

void undoBlockCommand() {
    if (xmsPagesActive && undoAvailable[currentPage]) fetchPage(currentPage, false);
}
