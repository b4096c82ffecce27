#include <gtest/gtest.h>
#include "console/canvas_view.h"
#include "console/grid_overlay.h"
#include "console_fixture.h"
#include "core/paint_state.h"

namespace {

class GridOverlay : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        allocateCanvas(160, 100);
        clearCanvas();
        computeLayout();
        editorPage.file.picture = {100, 30};
        paintSettings.aidsShown = true;
        paintSettings.gridColumns = 4;
        paintSettings.gridLines = 8;
    }
    // The composed window's cell for canvas column and line (scrolled as viewport says).
    static Cell shown(int column, int line) {
        return screenBuffer[line - viewport.scrollY - 1][column - viewport.scrollX - 1];
    }
};

// The grid runs along the first column and line of every 4 x 8 box from the
// picture's corner, the guides along the first column and line past 80 x 25,
// 80 x 50 and the picture's 100 x 30; both only in blank cells, over their
// background, and never in the canvas.
TEST_F(GridOverlay, GridAndGuidesInTheBlankCellsOfTheWindow) {
    canvasCell(85, 33) = Cell{'A', 0x1E};
    canvasCell(86, 33) = Cell{' ', 0x40};
    canvasCell(81, 33) = Cell{' ', 0x30};
    viewport = Viewport{60, 20, 1, 1};
    redrawCanvas();
    struct Case { int column, line; Cell cell; };
    const Case cases[] = {
        {61, 21, {179, 0x08}},          // a grid column
        {62, 25, {196, 0x08}},          // a grid line
        {65, 33, {197, 0x08}},          // both
        {62, 22, {32, 0x07}},           // inside a box
        {81, 22, {179, 0x03}},          // past column 80
        {101, 22, {179, 0x03}},         // past the picture's width
        {62, 26, {196, 0x03}},          // past line 25
        {62, 31, {196, 0x03}},          // past the picture's height
        {81, 26, {197, 0x03}},          // two guides cross
        {85, 33, {'A', 0x1E}},          // the picture stands in front
        {86, 33, {196, 0x48}},          // over its background
        {81, 33, {179, 0x37}},          // a background of the line's colour: light grey
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.column, c.line), c.cell) << c.column << "," << c.line;
    viewport = Viewport{0, 40, 1, 1};
    redrawCanvas();
    EXPECT_EQ(shown(2, 51), (Cell{196, 0x03})) << "past line 50";
    for (int line = 1; line <= canvasLines; ++line)
        for (int column = 1; column <= canvasWidth; ++column)
            if (line != 33) {
                ASSERT_EQ(canvasCell(column, line), blankCell) << column << "," << line;
            }
    paintSettings.aidsShown = false;
    redrawCanvas();
    EXPECT_EQ(shown(2, 51), blankCell);
    paintSettings.aidsShown = true;
    paintSettings.guides = false;
    paintSettings.gridColumns = paintSettings.gridLines = 0;
    redrawCanvas();
    EXPECT_EQ(shown(2, 51), blankCell);
}

}  // namespace
