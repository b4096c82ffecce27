#include <gtest/gtest.h>
#include <vector>
#include "editing/dialog_fixture.h"
#include "platform/raster.h"
#include "view/picture_overview.h"

namespace {

class PictureOverview : public DialogTest {
protected:
    // A picture of 160 x 1000: its upper half red full blocks, its lower half blue.
    void SetUp() override {
        DialogTest::SetUp();
        platform::heap::reset(10'000'000);
        start(160, 1000);
        editorPage.file.picture = {160, 1000};
        for (int line = 1; line <= 1000; ++line)
            for (int column = 1; column <= 160; ++column)
                canvasCell(column, line) = Cell{219, static_cast<std::uint8_t>(line <= 500 ? 4 : 1)};
    }
    static std::uint32_t colour(int c) {
        return platform::raster::dacColour(platform::vga::attributePalette(c) & 0x3F);
    }
};

// 160 x 2000 half cells of 9 x 8 dots into 720 x 400: a 40th, 36 dots
// across in the middle; the window's 80 columns and 24 lines a white box at
// the top left of it.
TEST_F(PictureOverview, TheWholePictureAsDotsWithTheWindowsBox) {
    const platform::video::ShownPicture shown = overviewPicture(720, 400);
    ASSERT_EQ(shown.pixels.size(), 720u * 400u);
    const auto at = [&](int x, int y) { return shown.pixels[static_cast<std::size_t>(y) * 720 + static_cast<std::size_t>(x)]; };
    EXPECT_EQ(at(341, 100), 0u) << "black beside the picture";
    EXPECT_EQ(at(342, 100), colour(4));
    EXPECT_EQ(at(377, 100), colour(4));
    EXPECT_EQ(at(378, 100), 0u);
    EXPECT_EQ(at(360, 199), colour(4));
    EXPECT_EQ(at(360, 200), colour(1));
    EXPECT_EQ(at(360, 399), colour(1));
    for (const auto& [x, y] : {std::pair{342, 0}, {359, 0}, {342, 8}, {359, 8}, {350, 0}, {350, 8}, {342, 4}, {359, 4}})
        EXPECT_EQ(at(x, y), 0xFFFFFFu) << x << "," << y;
    EXPECT_EQ(at(350, 4), colour(4)) << "inside the box";
    EXPECT_EQ(at(360, 4), colour(4)) << "right of it";
    EXPECT_EQ(at(350, 9), colour(4)) << "below it";
}

// As half blocks in 80 x 24 cells: three columns of cells in the middle,
// red above, blue below, the box a white half at the top.
TEST_F(PictureOverview, TheWholePictureAsHalfBlocks) {
    std::vector<Cell> cells(80 * 24);
    overviewCells(cells.data(), 80, 24);
    const auto at = [&](int column, int row) { return cells[static_cast<std::size_t>(row) * 80 + static_cast<std::size_t>(column)]; };
    EXPECT_EQ(at(39, 0), (Cell{219, 0x04}));
    EXPECT_EQ(at(40, 11), (Cell{219, 0x04}));
    EXPECT_EQ(at(40, 12), (Cell{219, 0x01}));
    EXPECT_EQ(at(39, 23), (Cell{219, 0x01}));
    EXPECT_EQ(at(38, 0), (Cell{223, 0x4F})) << "the box's white above red";
    EXPECT_EQ(at(37, 5), (Cell{219, 0x00}));
    EXPECT_EQ(at(41, 5), (Cell{219, 0x00}));
}

// The keys: Alt+] zooms in to 3x at most, Alt+[ out, and at 1x shows the
// whole picture until Enter; its keys move the window's box.
TEST_F(PictureOverview, KeysZoomAndMoveTheBox) {
    runScript("key alt-rbracket\nkey alt-rbracket\nkey alt-rbracket\n");
    EXPECT_EQ(platform::video::zoom(), 3);
    runScript("key alt-lbracket\nkey alt-lbracket\n");
    EXPECT_EQ(platform::video::zoom(), 1);
    EXPECT_TRUE(platform::video::shownPicture().pixels.empty());
    runScript(R"(
        key alt-lbracket
        key pgdn
        key pgdn
        key right
        key down
        key enter
    )");
    EXPECT_EQ(viewport.scrollY, 2 * 24 + 4);
    EXPECT_EQ(viewport.scrollX, 8);
    EXPECT_TRUE(platform::video::shownPicture().pixels.empty()) << "hidden again";
    EXPECT_EQ(platform::video::zoom(), 1);
    runScript("key alt-lbracket\nkey end\nkey right\nkey right\nkey esc\n");
    EXPECT_EQ(viewport.scrollY, 1000 - 24);
    EXPECT_EQ(viewport.scrollX, 8 + 2 * 8);
}

}  // namespace
