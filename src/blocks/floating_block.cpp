#include "blocks/floating_block.h"
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "console/mouse_input.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "editing/prompts.h"

namespace {

using MirrorPair = std::pair<std::uint8_t, std::uint8_t>;

constexpr MirrorPair kHorizontalPairs[] = {
    {40, 41},   {39, 96},   {47, 92},   {60, 62},   {91, 93},   {123, 125}, {130, 138},
    {161, 141}, {162, 149}, {163, 151}, {169, 170}, {174, 175}, {180, 195}, {181, 198},
    {182, 199}, {183, 214}, {184, 213}, {185, 204}, {187, 201}, {188, 200}, {189, 211},
    {190, 212}, {191, 218}, {192, 217}, {221, 222}, {242, 243},
};
constexpr MirrorPair kVerticalPairs[] = {
    {47, 92},   {63, 168},  {33, 173},  {183, 189}, {184, 190}, {187, 188}, {191, 217}, {192, 218},
    {193, 194}, {200, 201}, {202, 203}, {207, 209}, {208, 210}, {211, 214}, {212, 213}, {220, 223},
};
static_assert(std::size(kHorizontalPairs) == 26 && std::size(kVerticalPairs) == 16);

template <std::size_t N>
constexpr std::array<std::uint8_t, 256> mirrorTable(const MirrorPair (&pairs)[N]) {
    std::array<std::uint8_t, 256> table{};
    for (int ch = 0; ch < 256; ++ch) table[ch] = static_cast<std::uint8_t>(ch);
    for (const auto& [a, b] : pairs) {
        table[a] = b;
        table[b] = a;
    }
    return table;
}

constexpr auto kHorizontalMirror = mirrorTable(kHorizontalPairs);
constexpr auto kVerticalMirror = mirrorTable(kVerticalPairs);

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
        if (blockFlips.mirrorX) MirrorX();
        if (blockFlips.flipX) FlipX();
        if (blockFlips.mirrorY) MirrorY();
        if (blockFlips.flipY) FlipY();
        blockAboveMode = false;
        PlaceBlock();
    }
    leaveFloating();
    redrawRequest = FullRedraw;
    computeLayout();
}

}  // namespace

std::uint8_t horizontalMirror(std::uint8_t ch) { return kHorizontalMirror[ch]; }
std::uint8_t verticalMirror(std::uint8_t ch) { return kVerticalMirror[ch]; }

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

void FlipX() {
    reverseLines(nullptr);
    blockFlips.flipX = !blockFlips.flipX;
}

void MirrorX() {
    reverseLines(horizontalMirror);
    blockFlips.mirrorX = !blockFlips.mirrorX;
}

void FlipY() {
    reverseColumns(nullptr);
    blockFlips.flipY = !blockFlips.flipY;
}

void MirrorY() {
    reverseColumns(verticalMirror);
    blockFlips.mirrorY = !blockFlips.mirrorY;
}

void LiftBlock(bool copyMode) {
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

void PlaceBlock() {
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
    PlaceBlock();
    computeLayout();
}

void FloatingBlockKey() {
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
        case 'Z': MirrorX(); break;
        case 'X': FlipX(); break;
        case 'T': MirrorY(); break;
        case 'Y': FlipY(); break;
        case 'E': case 'P': switchPageWithBlock(0); break;
        case 'S':
            if (blockCopyMode)
                PlaceBlock();
            else
                endFloating();
            break;
        default:
            if (key >= '1' && key <= '8') switchPageWithBlock(key - '0');
            break;
    }
}

void UndoBlockCommand() {
    if (xmsPagesActive && undoAvailable[currentPage]) fetchPage(currentPage, false);
}
