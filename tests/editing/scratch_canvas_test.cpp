#include <gtest/gtest.h>
#include <vector>
#include "core/block_state.h"
#include "dialog_fixture.h"
#include "editing/prompts.h"
#include "editing/screen_commands.h"

namespace {

// The scratch canvas's owner rule: while a block floats it lives in the
// scratch canvas, and nothing the user can do meanwhile writes there.
class ScratchCanvasTest : public DialogTest {
protected:
    static std::vector<Cell> scratchCells() {
        std::vector<Cell> cells;
        for (int l = 1; l <= canvasLines; ++l) cells.insert(cells.end(), scratchCanvas[l], scratchCanvas[l] + canvasWidth);
        return cells;
    }
};

TEST_F(ScratchCanvasTest, AFloatingBlockSurvivesPageSwitchesMovesRedrawsAndTheRowSwitch) {
    makeCanvas(80, 60);
    makePages(3);
    for (int l = 1; l <= canvasLines; ++l)
        for (int c = 1; c <= canvasWidth; ++c) scratchCell(c, l) = Cell{static_cast<std::uint8_t>('a' + l % 26), 0x1E};
    blockRect = BlockRect{1, 1, 4, 3};
    blockAboveMode = true;
    blockState = BlockFloating;
    const std::vector<Cell> floating = scratchCells();

    switchPage(2);
    EXPECT_EQ(currentPage, 2);
    feed({0x0231});  // "1" at the page prompt
    switchPage(0);
    EXPECT_EQ(currentPage, 1);
    press(key::Right);
    press(key::Down);
    press(key::PgDn);
    switchResolution();
    switchResolution();
    fullRedraw();

    EXPECT_EQ(blockState, BlockFloating);
    EXPECT_TRUE(scratchCells() == floating) << "the floating block was overwritten";
    // The block shows at the cursor, from the scratch canvas.
    EXPECT_EQ(platform::video::cellAt(viewport.cursorX - 1, viewport.cursorY - 1 + layout.canvasTop - 1),
              (Cell{'b', 0x1E}));
    for (int p = 1; p <= 3; ++p) {
        fetchPage(p, false);
        EXPECT_EQ(canvasCell(1, 1).ch, '0' + p) << "page " << p;
    }
}

}  // namespace
