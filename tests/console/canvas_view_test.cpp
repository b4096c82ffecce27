/*
 * Drives the console's status bar, screen layout, display setup and canvas window through the
 * ConsoleTest fixture, then reads the emulated text screen back. screenText and attrAt take
 * 1-based positions, while platform::video::cellAt and the cursor queries are 0-based. Each test
 * sets editor, viewport or paint state directly and calls a drawing or layout entry point. It then
 * compares characters, attributes and the hardware cursor. Layout has to be computed before the
 * canvas is drawn, because the window's rows depend on where the status bar sits; the CanvasView
 * fixture does this after filling a 160 x 100 canvas with a pattern.
 */
#include <gtest/gtest.h>
#include <string>
#include "console/canvas_view.h"
#include "console/pipe_text.h"
#include "console_fixture.h"
#include "core/paint_state.h"

using StatusBar = ConsoleTest;

TEST_F(StatusBar, ShowsEveryFieldInItsColours) {
    editorPage.file.picture = {80, 25};
    drawStatusBar();
    // With the picture at 80 x 25 and the fixture's key labels a to j, the bar's text is shorter
    // than the row, so the check pads it with spaces to all 80 columns of row 25.
    const std::string expected = "::(  1,   1)   Color  ovr % #1 80x25    1=a 2=b 3=c 4=d 5=e 6=f 7=g 8=h 9=i 10=j";
    EXPECT_EQ(screenText(1, 25, 80), expected + std::string(80 - expected.size(), ' '));
    // Each pair is a 1-based column and the attribute expected there; the columns between them are
    // not checked.
    const std::pair<int, int> colours[] = {
        {1, 8}, {4, 3}, {7, 8}, {8, 3}, {12, 8}, {14, 8}, {15, 7}, {21, 7}, {22, 1}, {23, 1}, {26, 8},
        {27, 8}, {29, 8}, {30, 7}, {31, 7}, {32, 3}, {39, 3}, {40, 0x47}, {41, 0x47}, {42, 0x48}, {43, 0x4F},
        {76, 0x4F}, {77, 0x47}, {78, 0x47}, {79, 0x48}, {80, 0x4F},
    };
    for (const auto& [column, attr] : colours) EXPECT_EQ(attrAt(column, 25), attr) << "column " << column;
}

TEST_F(StatusBar, PositionFieldsAreRightAligned) {
    // A 160-column canvas keeps the last case's scroll of 80 columns inside the canvas.
    canvasWidth = 160;
    struct Case { int scrollX, cursorX, scrollY, cursorY; const char* text; };
    // The shown position is scroll plus cursor: the last case gives 80 + 80 = 160 and 976 + 24 =
    // 1000, each right-aligned in its three- or four-character field.
    const Case cases[] = {
        {0, 1, 0, 1, "  1,   1"},
        {0, 80, 0, 1, " 80,   1"},
        {80, 80, 976, 24, "160,1000"},
    };
    for (const Case& c : cases) {
        viewport = Viewport{static_cast<std::int16_t>(c.scrollX), static_cast<std::int16_t>(c.scrollY),
                            static_cast<std::int16_t>(c.cursorX), static_cast<std::int16_t>(c.cursorY)};
        drawStatusBar();
        EXPECT_EQ(screenText(4, 25, 8), c.text);
        // An empty prompt over row 25 blanks the bar, so the next check shows which cells
        // showPosition rewrites; index 3 of the text is column 7, the comma, which stays blank.
        writePrompt("", 1, 25, false);
        showPosition();
        EXPECT_EQ(screenText(4, 25, 8), std::string(c.text).replace(3, 1, " "));  // only 4-6 and 8-11 patched
        // The hardware cursor goes 0-based to the window cursor, whatever the scroll is.
        EXPECT_EQ(platform::video::cursorColumn(), c.cursorX - 1);
        EXPECT_EQ(platform::video::cursorRow(), c.cursorY - 1);
    }
}

TEST_F(StatusBar, UpdatersPatchTheirFields) {
    drawStatusBar();
    // Sets iCE colours, an attribute of 0x9E, insert mode, page 3 and keys with a bar in the first
    // and last place; each is then shown by its own updater without a full redraw of the bar.
    editorState.iceColors = 1;
    editorState.currentAttr = 0x9E;
    editorState.insertMode = 1;
    currentPage = 3;
    activeFkeys = "|bcdefghi|";
    showColourMode();
    showInsertMode();
    showPage();
    showFkeys();
    // From column 15 the colour-mode field is drawn in the current attribute, followed by the
    // insert field; insert mode also sets the cursor's last scan line to 14.
    EXPECT_EQ(screenText(15, 25, 11), " -iCE-  ins");
    EXPECT_EQ(attrAt(15, 25), 0x9E);
    EXPECT_EQ(platform::video::cursorEnd(), 14);
    EXPECT_EQ(screenText(30, 25, 1), "3");
    // A bar among the keys shows as itself and the fields stay in place.
    // A bar among the keys, the last one included, shows as itself and the
    // fields stay in place.
    EXPECT_EQ(screenText(41, 25, 40), "1=| 2=b 3=c 4=d 5=e 6=f 7=g 8=h 9=i 10=|");
    // A full redraw gives the same key text as showFkeys patched in.
    drawStatusBar();
    EXPECT_EQ(screenText(41, 25, 40), "1=| 2=b 3=c 4=d 5=e 6=f 7=g 8=h 9=i 10=|");
}

// While a drawing tool is chosen, its size, mirror and axes stand where the
// function keys stand, in the same cells; with the keyboard tools back, the
// keys come back.
TEST_F(StatusBar, ADrawingToolShowsItsSizeMirrorAndAxes) {
    // "160x1000 " fills the nine characters that held "80x25" and four spaces, so the fields after
    // it do not move.
    editorPage.file.picture = {160, 1000};
    paintSettings.tool = PaintTool::Brush;
    paintSettings.size = 9;
    paintSettings.mirrorX = paintSettings.mirrorY = true;
    // Axes are kept at twice a 0-based position: 2 * 159 = 318 shows as 318 / 2 + 1 = 160.
    paintSettings.axisX = 2 * 159;
    paintSettings.axisY = 2 * 999;
    drawStatusBar();
    const std::string expected = "::(  1,   1)   Color  ovr B #1 160x1000 Size 9  Mirror both  Axis 160,1000";
    EXPECT_EQ(screenText(1, 25, 80), expected + std::string(80 - expected.size(), ' '));
    EXPECT_EQ(attrAt(46, 25), 0x4F) << "the size";
    EXPECT_EQ(attrAt(80, 25), 0x47) << "as far as the keys went";
    paintSettings.mirrorX = paintSettings.mirrorY = false;
    // With both mirrors off and the axes at -1, the field reads "off" and "middle" and is padded
    // across the 40 key cells.
    paintSettings.axisX = paintSettings.axisY = -1;
    showFkeys();
    EXPECT_EQ(screenText(41, 25, 40), "Size 9  Mirror off  Axis middle         ");
    // Back on the keyboard tool, showFkeys alone brings the labels back, with no full redraw of
    // the bar.
    paintSettings.tool = PaintTool::Keyboard;
    showFkeys();
    EXPECT_EQ(screenText(41, 25, 40), "1=a 2=b 3=c 4=d 5=e 6=f 7=g 8=h 9=i 10=j");
}

TEST_F(StatusBar, HiddenBarIsNotWrittenButTheCursorStillMoves) {
    // With the bar hidden, computeLayout gives the canvas all 25 rows, so a cursor on row 25 lies
    // in the window, and every updater must leave row 25 as clearScreen left it.
    editorState.statusBarHidden = 1;
    computeLayout();
    platform::video::clearScreen(0x4E);
    viewport.cursorX = 7;
    viewport.cursorY = 25;
    drawStatusBar();
    showPosition();
    showColourMode();
    showInsertMode();
    showPage();
    showFkeys();
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(attrAt(column, 25), 0x4E);
    // The cursor still moves to 0-based (6, 24), and with insert off its last scan line is 12.
    EXPECT_EQ(platform::video::cursorColumn(), 6);
    EXPECT_EQ(platform::video::cursorRow(), 24);
    EXPECT_EQ(platform::video::cursorEnd(), 12);
}

using Layout = ConsoleTest;

TEST_F(Layout, FollowsTheStatusBarPlacement) {
    // A shown bar takes one row: at the bottom the canvas spans rows 1 to rows - 1, and on top it
    // starts at row 2 and ends on the last row. A hidden bar leaves statusRow as it was, which is
    // why it is preset to 7.
    struct Case { int rows; bool hidden, onTop; int visibleRows, canvasTop, statusRow, bottomRow; };
    const Case cases[] = {
        {25, false, false, 24, 1, 25, 24}, {25, false, true, 24, 2, 1, 25}, {25, true, false, 25, 1, 7, 25},
        {50, false, false, 49, 1, 50, 49}, {50, false, true, 49, 2, 1, 50}, {50, true, true, 50, 1, 7, 50},
    };
    for (const Case& c : cases) {
        editorState.screenRows = static_cast<std::uint8_t>(c.rows);
        editorState.statusBarHidden = c.hidden;
        editorState.statusBarOnTop = c.onTop;
        layout.statusRow = 7;
        // Cleared first, so each case shows that computeLayout itself asks for a full redraw.
        redrawRequest = NoRedraw;
        computeLayout();
        EXPECT_EQ(layout.screenRows, c.rows);
        EXPECT_EQ(layout.visibleRows, c.visibleRows);
        EXPECT_EQ(layout.canvasTop, c.canvasTop);
        EXPECT_EQ(layout.statusRow, c.statusRow);
        EXPECT_EQ(layout.bottomRow, c.bottomRow);
        EXPECT_EQ(redrawRequest, FullRedraw);
    }
}

TEST_F(Layout, ScreenModeNeedsVgaForFiftyRows) {
    // Without VGA, a 50-row request falls back to 25 rows, and both the screen and the layout
    // follow.
    vgaAvailable = false;
    editorState.artworxMode = 1;
    applyScreenMode(50);
    EXPECT_EQ(editorState.screenRows, 25);
    EXPECT_EQ(platform::video::textRows(), 25);
    EXPECT_EQ(layout.visibleRows, 24);

    // With VGA the 50-row mode is taken; artworxMode is switched off, and with iceColors set,
    // blinking is off and the cursor is hidden.
    vgaAvailable = true;
    editorState.iceColors = 1;
    applyScreenMode(50);
    EXPECT_EQ(editorState.screenRows, 50);
    EXPECT_EQ(platform::video::textRows(), 50);
    EXPECT_EQ(layout.statusRow, 50);
    EXPECT_EQ(editorState.artworxMode, 0);
    EXPECT_FALSE(platform::video::blinkEnabled());
    EXPECT_FALSE(platform::video::cursorVisible());

    // A 43-row request is not kept: it ends in 25 rows.
    applyScreenMode(43);
    EXPECT_EQ(editorState.screenRows, 25);
}

// In artworx mode the setup switches to 8-dot cells and copies activePalette into the DAC and
// activeFont into the font plane, which holds 32 bytes per character, so 65 * 32 + 3 is row 3 of
// character 65.
TEST_F(Layout, ArtworxModeLoadsThePagePaletteAndFont) {
    editorState.artworxMode = 1;
    std::fill_n(activePalette, 192, 0);
    activePalette[7 * 3] = 63;
    std::fill_n(activeFont, 4096, 0x5A);
    applyScreenMode(25);
    EXPECT_TRUE(platform::vga::eightDotCells());
    EXPECT_EQ(platform::vga::dac()[7 * 3], 63);
    EXPECT_EQ(platform::vga::dac()[1 * 3 + 2], 0);
    EXPECT_EQ(platform::vga::fontPlane()[65 * 32 + 3], 0x5A);
}

TEST_F(Layout, DisplayDetection) {
    // detectDisplay returns 2 for the power-on adapter, 1 for CGA and 0 with no adapter.
    EXPECT_EQ(detectDisplay(), 2);
    platform::video::setAdapter(platform::video::Adapter::Cga);
    EXPECT_EQ(detectDisplay(), 1);
    platform::video::setAdapter(platform::video::Adapter::None);
    EXPECT_EQ(detectDisplay(), 0);
}

class CanvasView : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        allocateCanvas(160, 100);
        // Each cell's letter comes from its column and its attribute from its line, so a window
        // shifted by one column or line shows cells other than the ones expected.
        for (int line = 1; line <= canvasLines; ++line)
            for (int column = 1; column <= canvasWidth; ++column)
                canvasCell(column, line) = Cell{static_cast<std::uint8_t>('A' + column % 26),
                                                static_cast<std::uint8_t>(line % 16)};
        // Layout must come after allocation and before any redrawCanvas, which places canvas rows
        // by it.
        computeLayout();
    }
};

TEST_F(CanvasView, ComposesTheWindowFromTheScrolledCanvas) {
    viewport.scrollX = 80;
    viewport.scrollY = 10;
    redrawCanvas();
    // With the scroll at (80, 10), window cell (0, 0) is canvas (81, 11), and the last cell of the
    // 24-row window is (160, 34).
    EXPECT_EQ(platform::video::cellAt(0, 0), canvasCell(81, 11));
    EXPECT_EQ(platform::video::cellAt(79, 23), canvasCell(160, 34));
    EXPECT_EQ(platform::video::cellAt(0, 24).ch, ' ');  // the status row is not the canvas's

    editorState.statusBarOnTop = 1;
    computeLayout();
    redrawCanvas();
    EXPECT_EQ(platform::video::cellAt(0, 1), canvasCell(81, 11));
    EXPECT_EQ(platform::video::cellAt(0, 24), canvasCell(81, 34));
}

TEST_F(CanvasView, GreyscaleShowsCurrentAttrWithoutChangingTheCanvas) {
    editorState.greyscaleView = 1;
    editorState.currentAttr = 0x1E;
    redrawCanvas();
    for (int row = 0; row < 24; ++row)
        for (int column = 0; column < 80; ++column) ASSERT_EQ(platform::video::cellAt(column, row).attr, 0x1E);
    EXPECT_EQ(canvasCell(1, 3).attr, 3);
}

TEST_F(CanvasView, HighlightFlipsTheForegroundIntensityUnderTheCursor) {
    settings.highlightUnderCursor = 1;
    viewport.cursorX = 5;
    viewport.cursorY = 2;
    struct Case { Cell cell; std::uint8_t shown; };
    // The shown attribute flips bit 0x08 of the foreground: 0x07 becomes 0x0F, 0x1F becomes 0x17
    // and 0x99 becomes 0x91, while a space on background 0 is left as it is.
    const Case cases[] = {
        {{'A', 0x07}, 0x0F}, {{'A', 0x1F}, 0x17}, {{' ', 0x07}, 0x07}, {{' ', 0x17}, 0x1F},
        {{'A', 0x99}, 0x91}, {{'A', 0x80}, 0x80},  // 0x88 would hide the character: skipped
    };
    for (const Case& c : cases) {
        canvasCell(5, 2) = c.cell;
        redrawCanvas();
        EXPECT_EQ(platform::video::cellAt(4, 1).attr, c.shown) << int(c.cell.ch) << " " << int(c.cell.attr);
        EXPECT_EQ(canvasCell(5, 2), c.cell);
    }
    blockState = BlockFloating;
    canvasCell(5, 2) = Cell{'A', 0x07};
    redrawCanvas();
    EXPECT_EQ(platform::video::cellAt(4, 1).attr, 0x07);  // only while editing
}

TEST_F(CanvasView, MarkingIsClippedToTheWindow) {
    blockState = MarkingWithMouse;
    // Marking spans from blockRect's corner (100, 3) to the cursor (20, 5); column 100 lies past
    // the window, so only columns 20 to 80 of rows 3 to 5 carry attribute 112.
    blockRect.left = 100;
    blockRect.top = 3;
    viewport.cursorX = 20;
    viewport.cursorY = 5;
    redrawCanvas();
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column) {
            const bool marked = row >= 3 && row <= 5 && column >= 20;
            ASSERT_EQ(platform::video::cellAt(column - 1, row - 1).attr == 112, marked) << column << "," << row;
        }
}

// Below, the block shows on every space, whatever its colour, because placing
// it writes there.
TEST_F(CanvasView, FloatingBlockBelowShowsWherePlacingWrites) {
    // A 4 x 2 block placed at the window cursor (78, 24) runs past the right edge and into the
    // status row, so only three cells of its first line can show.
    blockState = BlockFloating;
    blockRect.width = 4;
    blockRect.height = 2;
    for (int column = 1; column <= 4; ++column)
        for (int line = 1; line <= 2; ++line) scratchCell(column, line) = Cell{'X', 0x4E};
    viewport.cursorX = 78;
    viewport.cursorY = 24;
    canvasCell(78, 24) = Cell{' ', 0x07};
    canvasCell(79, 24) = Cell{' ', 0x17};
    canvasCell(80, 24) = Cell{'Q', 0x07};

    // Below the canvas, 'Q' stays in front in the third cell.
    blockAboveMode = false;
    redrawCanvas();
    EXPECT_EQ(platform::video::cellAt(77, 23), (Cell{'X', 0x4E}));
    EXPECT_EQ(platform::video::cellAt(78, 23), (Cell{'X', 0x4E}));
    EXPECT_EQ(platform::video::cellAt(79, 23), (Cell{'Q', 0x07}));

    // Above the canvas, the block covers 'Q' on screen, yet the canvas keeps 'Q'.
    blockAboveMode = true;
    redrawCanvas();
    for (int column = 77; column <= 79; ++column)
        EXPECT_EQ(platform::video::cellAt(column, 23), (Cell{'X', 0x4E}));
    EXPECT_EQ(platform::video::cellAt(0, 24).ch, ' ');  // clipped at the window's edges
    EXPECT_EQ(canvasCell(80, 24), (Cell{'Q', 0x07}));
}

TEST_F(CanvasView, FullRedrawSetsCursorAndDrawsTheBar) {
    editorState.insertMode = 1;
    viewport.cursorX = 3;
    viewport.cursorY = 4;
    fullRedraw();
    EXPECT_EQ(platform::video::cursorStart(), 10);
    EXPECT_EQ(platform::video::cursorEnd(), 14);
    EXPECT_EQ(platform::video::cursorColumn(), 2);
    EXPECT_EQ(platform::video::cursorRow(), 3);
    EXPECT_EQ(platform::video::cellAt(0, 0), canvasCell(1, 1));
    EXPECT_EQ(screenText(1, 25, 3), "::(");
}
