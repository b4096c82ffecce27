/*
 * Exercises the editor's screen commands through the dialog fixture: row and ArtWorx switching,
 * the status bar, iCE colours, centring, clearing pages, help, the 25-row editor frames, font and
 * palette reset, and attribute info. Most tests build a canvas with makeCanvas, place the view
 * with setView, call one command, then check editorState, layout, viewport and redrawRequest. Keys
 * come from feed or the feeder, which also saves a screen at each key read, so screen checks index
 * feeder->screens. Loops that build a canvas per case free it with freeCanvas before the next.
 */
#include "editing/screen_commands.h"
#include <algorithm>
#include <cstring>
#include "console/packed_image.h"
#include "dialog_fixture.h"
#include "platform/host.h"
#include "platform/vga.h"
#include "core/page_store.h"

namespace {

using ScreenCommandsTest = DialogTest;

void setView(int scrollX, int cursorX, int scrollY, int cursorY) {
    viewport = Viewport{static_cast<std::int16_t>(scrollX), static_cast<std::int16_t>(scrollY),
                        static_cast<std::int16_t>(cursorX), static_cast<std::int16_t>(cursorY)};
}

TEST_F(ScreenCommandsTest, SwitchingRowsKeepsTheCursorsLineInsideTheWindow) {
    makeCanvas(80, 1000);
    editorState.artworxMode = 1;
    setView(0, 5, 590, 10);  // line 600

    switchResolution();
    EXPECT_EQ(editorState.screenRows, 50);
    EXPECT_EQ(editorState.artworxMode, 0);
    EXPECT_EQ(viewport.cursorY, 49) << "a line below the first screenful ends on the last row";
    EXPECT_EQ(line(), 600);
    EXPECT_EQ(redrawRequest, FullRedraw);
    expectViewportInRange();

    switchResolution();
    EXPECT_EQ(editorState.screenRows, 25);
    EXPECT_EQ(viewport.cursorY, 24);
    EXPECT_EQ(line(), 600);
    expectViewportInRange();

    setView(0, 5, 976, 24);  // the last line
    switchResolution();
    EXPECT_EQ(line(), 1000);
    expectViewportInRange();
}

TEST_F(ScreenCommandsTest, SwitchingRowsNeedsAVga) {
    makeCanvas(80, 100);
    vgaAvailable = false;
    setView(0, 1, 20, 10);
    switchResolution();
    EXPECT_EQ(editorState.screenRows, 25);
    EXPECT_EQ(redrawRequest, NoRedraw);
    EXPECT_EQ(line(), 30);
}

TEST_F(ScreenCommandsTest, ArtworxInterfaceFromFiftyRowsKeepsTheViewportInRange) {
    const struct {
        int scrollY, cursorY;
        int line, cursorYAfter;
    } cases[] = {
        {100, 40, 140, 24},
        {151, 49, 200, 24},  // the canvas's last line
        {0, 10, 10, 10},
    };
    for (const auto& c : cases) {
        makeCanvas(80, 200, 50);
        setView(0, 1, c.scrollY, c.cursorY);
        toggleArtworxInterface();
        EXPECT_EQ(editorState.screenRows, 25);
        EXPECT_EQ(editorState.artworxMode, 1);
        EXPECT_TRUE(platform::vga::eightDotCells());
        EXPECT_EQ(line(), c.line);
        EXPECT_EQ(viewport.cursorY, c.cursorYAfter);
        expectViewportInRange();

        // Turning it off again stays at 25 rows rather than returning to 50.
        toggleArtworxInterface();
        EXPECT_EQ(editorState.screenRows, 25);
        EXPECT_EQ(editorState.artworxMode, 0);
        EXPECT_FALSE(platform::vga::eightDotCells());
        freeCanvas();
    }
}

TEST_F(ScreenCommandsTest, StatusBarToggleAndMoveChangeTheLayout) {
    makeCanvas(80, 100);
    setView(0, 1, 76, 24);  // the last line on the last row

    toggleStatusBar();
    EXPECT_EQ(layout.visibleRows, 25);
    EXPECT_EQ(layout.bottomRow, 25);
    EXPECT_EQ(line(), 100);
    EXPECT_EQ(viewport.scrollY, 75) << "the window may not show a line past the canvas";
    expectViewportInRange();

    moveStatusBar();  // hidden: nothing
    EXPECT_EQ(editorState.statusBarOnTop, 0);

    // Showing the bar again takes back row 25, and the cursor moves up to row 24.
    toggleStatusBar();
    EXPECT_EQ(layout.visibleRows, 24);
    EXPECT_EQ(viewport.cursorY, 24) << "the cursor stays on the last row";
    expectViewportInRange();

    // Each move flips the bar between the bottom and the top row: on top the canvas runs rows 2 to
    // 25, at the bottom rows 1 to 24, and every move asks for a full redraw.
    const struct {
        int statusRow, canvasTop, bottomRow;
    } moves[] = {{1, 2, 25}, {25, 1, 24}};
    for (const auto& m : moves) {
        moveStatusBar();
        EXPECT_EQ(layout.statusRow, m.statusRow);
        EXPECT_EQ(layout.canvasTop, m.canvasTop);
        EXPECT_EQ(layout.bottomRow, m.bottomRow);
        EXPECT_EQ(redrawRequest, FullRedraw);
    }
}

TEST_F(ScreenCommandsTest, IceColoursToggle) {
    makeCanvas(80, 30);
    drawStatusBar();
    const struct {
        bool iceBefore;
        std::uint8_t attr, attrAfter;
        int maxBackground;
        const char* label;
    } cases[] = {
        {true, 0x9E, 0x1E, 7, " Color "},   // the high background bit is dropped
        {false, 0x9E, 0x9E, 15, " -iCE- "},
        {true, 0x1E, 0x1E, 7, " Color "},
    };
    // Each case sets the iCE flag itself, so cases don't depend on one another. Turning iCE off
    // turns blink back on, drops bit 0x80 so 0x9E becomes 0x1E, and caps backgrounds at 7; turning
    // it on keeps the attribute and allows backgrounds up to 15. The label is read back from row
    // 25, columns 15 to 21.
    for (const auto& c : cases) {
        editorState.iceColors = c.iceBefore;
        editorState.currentAttr = c.attr;
        toggleIceColors();
        EXPECT_EQ(editorState.iceColors, !c.iceBefore);
        EXPECT_EQ(editorState.currentAttr, c.attrAfter);
        EXPECT_EQ(maxBackground, c.maxBackground);
        EXPECT_EQ(platform::video::blinkEnabled(), c.iceBefore);
        EXPECT_EQ(screenText(15, 25, 7), c.label);
    }
}

TEST_F(ScreenCommandsTest, CentringMovesTheWindowAsFarAsTheCanvasAllows) {
    const struct {
        int width, lines, column, line;
        int scrollX, cursorX, scrollY, cursorY;
    } cases[] = {
        {80, 1000, 10, 5, 0, 10, 0, 5},
        {160, 600, 100, 500, 60, 40, 488, 12},
        {160, 600, 155, 599, 80, 75, 576, 23},
        {80, 1000, 70, 30, 0, 70, 18, 12},
    };
    for (const auto& c : cases) {
        makeCanvas(c.width, c.lines);
        const int scrollX = std::min(c.column - 1, c.width - 80);
        const int scrollY = std::min(c.line - 1, c.lines - 24);
        setView(scrollX, c.column - scrollX, scrollY, c.line - scrollY);
        centreView();
        EXPECT_EQ(viewport.scrollX, c.scrollX) << c.column << "," << c.line;
        EXPECT_EQ(viewport.cursorX, c.cursorX);
        EXPECT_EQ(viewport.scrollY, c.scrollY);
        EXPECT_EQ(viewport.cursorY, c.cursorY);
        EXPECT_EQ(column(), c.column);
        EXPECT_EQ(line(), c.line);
        freeCanvas();
    }
}

TEST_F(ScreenCommandsTest, ClearScreensAnswers) {
    SauceRecord blankSauce;
    defaultSauce(blankSauce);
    const struct {
        std::vector<std::uint16_t> keys;
        bool currentCleared, othersCleared;
    } cases[] = {
        {{0x314E}, false, false},                // N
        {{kEsc}, false, false},
        {{0x2D78, kEnter}, true, false},         // x ignored, Enter
        {{0x1579}, true, false},                 // y
        {{0x1E61}, true, true},                  // a
    };
    // Each case starts from three named pages with SAUCE titles and undo. N and Esc clear nothing;
    // an unknown key such as x is skipped, and Enter clears the current page as y does; a clears
    // every page. A cleared page gets a blank cell, no name, no SAUCE flag and a default record,
    // and undo is dropped on all pages only for a.
    for (const auto& c : cases) {
        makeCanvas(80, 40);
        makePages(3);
        for (int p = 1; p <= 3; ++p) {
            pageFile(p).fileName = "PAGE";
            pageFile(p).addSauce = true;
            std::memcpy(pageFile(p).sauce.title, "Title", 5);
            undoAvailable[p] = true;
        }
        feeder->keys.assign(c.keys.begin(), c.keys.end());
        clearScreens();
        // Every queued key must be consumed, the ignored x included.
        EXPECT_TRUE(feeder->keys.empty());
        for (int p = 1; p <= 3; ++p) {
            const bool cleared = p == 1 ? c.currentCleared : c.othersCleared;
            // Page 1 is current and read in place; the others are fetched from the store first.
            if (p != 1) fetchPage(p, false);
            EXPECT_EQ(canvasCell(1, 1).ch, cleared ? ' ' : '0' + p) << "page " << p;
            EXPECT_EQ(pageFile(p).fileName.empty(), cleared);
            EXPECT_EQ(pageFile(p).addSauce, !cleared);
            EXPECT_EQ(std::memcmp(&pageFile(p).sauce, &blankSauce, sizeof blankSauce) == 0, cleared);
            EXPECT_EQ(undoAvailable[p], !c.othersCleared);
        }
        // The page store is freed and reset so the next case starts from fresh pages.
        freePages(3);
        resetPageStore();
        freeCanvas();
    }
    EXPECT_EQ(savedText(feeder->screens.back(), 1, 24, 22), "Clear Screen (Y/n/a): ");
}

TEST_F(ScreenCommandsTest, HelpPagesTurnWithPageKeysUntilEsc) {
    makeCanvas(80, 30, 50);
    // Draws one help page into a fresh 80 x 25 text screen of 2000 cells and returns a copy as the
    // expected image; zeroing first clears what the previous render left.
    const auto render = [](int page, bool zeroed) {
        platform::video::setMode(0x03);
        if (zeroed) std::fill_n(platform::video::textMemory(), 2000, Cell{0, 0});
        drawHelpPage(page);
        return std::vector<Cell>(platform::video::textMemory(), platform::video::textMemory() + 2000);
    };
    const auto first = render(1, false), second = render(2, true), firstAgain = render(1, true);
    applyScreenMode(50);

    // A key typed before help appears is dropped. Then two PgDn reach page 2, where another PgDn
    // and the stray x leave it; two PgUp return to page 1, the second having no effect, and Esc
    // ends: one saved screen per key read, six in all.
    platform::keyboard::push(kPgDn);  // typed before the help shows: dropped
    feed({kPgDn, kPgDn, 0x2D78, kPgUp, kPgUp, kEsc});
    showHelp();
    const std::vector<const std::vector<Cell>*> expected = {&first, &second, &second, &second, &firstAgain, &firstAgain};
    ASSERT_EQ(feeder->screens.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(std::equal(expected[i]->begin(), expected[i]->end(), feeder->screens[i].begin(),
                               [](Cell a, Cell b) { return a.ch == b.ch && a.attr == b.attr; }))
            << "screen " << i;
    EXPECT_EQ(editorState.screenRows, 50);
    EXPECT_EQ(platform::video::textRows(), 50);
    EXPECT_EQ(redrawRequest, FullRedraw);
}

// What the editor run inside a frame saw.
struct EditorView {
    int rows = 0;
    int artworx = 0;
    bool eightDot = false;
    bool customFont = false;
    bool inRange = false;
};
EditorView seen;

void recordView() {
    seen.rows = platform::video::textRows();
    seen.artworx = editorState.artworxMode;
    seen.eightDot = platform::vga::eightDotCells();
    // Compares glyph 65 of activeFont, 16 bytes a glyph, with the same glyph in the VGA font
    // plane, whose glyphs are 32 bytes apart, to tell whether the frame loaded activeFont.
    seen.customFont = std::equal(activeFont + 65 * 16, activeFont + 66 * 16, platform::vga::fontPlane() + 65 * 32);
    // True when the cursor row is on the canvas part of the screen and the window does not scroll
    // past the canvas's last line.
    seen.inRange = viewport.cursorY <= layout.visibleRows &&
                   viewport.scrollY <= canvasLines - layout.visibleRows;
}

TEST_F(ScreenCommandsTest, EditorFramesShowTwentyFiveRowsAndPutTheDisplayBack) {
    // Glyph 65 gets a pattern so customFont shows whether activeFont was loaded. runWithArtworx
    // always gives 25 rows, ArtWorx, eight-dot cells and that font; runInTwentyFiveRows from 50
    // rows gives plain 25 rows, but from 25 rows with ArtWorx on keeps that look.
    std::fill_n(activeFont + 65 * 16, 16, std::uint8_t{0xAA});
    const struct {
        bool withArtworx;
        int rows, artworx;
        EditorView during;
    } cases[] = {
        {true, 50, 0, {25, 1, true, true, true}},
        {true, 25, 0, {25, 1, true, true, true}},
        {true, 25, 1, {25, 1, true, true, true}},
        {false, 50, 0, {25, 0, false, false, true}},
        {false, 25, 1, {25, 1, true, true, true}},
    };
    for (const auto& c : cases) {
        editorState.artworxMode = static_cast<std::uint8_t>(c.artworx);
        makeCanvas(80, 100, c.rows);
        setView(0, 7, 51, 49 * c.rows / 50);
        const Viewport before = viewport;
        seen = EditorView{};
        if (c.withArtworx)
            runWithArtworx(recordView);
        else
            runInTwentyFiveRows(recordView);
        EXPECT_EQ(seen.rows, c.during.rows);
        EXPECT_EQ(seen.artworx, c.during.artworx);
        EXPECT_EQ(seen.eightDot, c.during.eightDot);
        EXPECT_EQ(seen.customFont, c.during.customFont);
        EXPECT_EQ(seen.inRange, c.during.inRange);
        EXPECT_EQ(editorState.screenRows, c.rows);
        EXPECT_EQ(platform::video::textRows(), c.rows);
        EXPECT_EQ(editorState.artworxMode, c.artworx);
        // After the frame, rows, ArtWorx mode and the viewport must be byte for byte as before.
        EXPECT_EQ(std::memcmp(&viewport, &before, sizeof before), 0);
        freeCanvas();
    }
}

// The terminal closing (or SIGTERM) while an editor borrows the screen ends
// the run from inside the editor: the look written into the settings at that
// exit is the user's, not the editor's 25 rows and ArtWorx look.
TEST_F(ScreenCommandsTest, AnEditorEndedByTheHostLeavesTheUsersLook) {
    const struct {
        bool withArtworx;
        int rows, artworx;
    } cases[] = {{true, 50, 0}, {true, 25, 0}, {false, 50, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        editorState.artworxMode = static_cast<std::uint8_t>(c.artworx);
        makeCanvas(80, 100, c.rows);
        // HostClosed thrown inside the frame must still reach the caller, and the rows and ArtWorx
        // mode left behind must be those from before the frame.
        const auto closedHost = [] { throw platform::HostClosed{}; };
        EXPECT_THROW(c.withArtworx ? runWithArtworx(closedHost) : runInTwentyFiveRows(closedHost),
                     platform::HostClosed);
        EXPECT_EQ(editorState.screenRows, c.rows);
        EXPECT_EQ(editorState.artworxMode, c.artworx);
        freeCanvas();
    }
}

TEST_F(ScreenCommandsTest, ResetFontAndPaletteShowsTheStartUpCopies) {
    makeCanvas(80, 30);
    // Reset and active copies get different contents, so a match afterwards shows
    // resetFontAndPalette copied the reset palette and font into the active ones and on to the VGA
    // DAC and font plane, where glyph 65 starts at byte 65 * 32.
    for (int i = 0; i < 192; ++i) resetPalette[i] = static_cast<std::uint8_t>(i % 64);
    std::fill_n(resetFont, 4096, std::uint8_t{0x18});
    std::fill_n(activePalette, 192, std::uint8_t{1});
    std::fill_n(activeFont, 4096, std::uint8_t{2});
    editorState.artworxMode = 1;
    resetFontAndPalette();
    EXPECT_TRUE(std::equal(resetPalette, resetPalette + 192, activePalette));
    EXPECT_TRUE(std::equal(resetFont, resetFont + 4096, activeFont));
    EXPECT_TRUE(std::equal(resetPalette, resetPalette + 192, platform::vga::dac()));
    EXPECT_EQ(platform::vga::fontPlane()[65 * 32], 0x18);
    EXPECT_EQ(redrawRequest, FullRedraw);
}

TEST_F(ScreenCommandsTest, AttributeInfoReadsTheCurrentAttribute) {
    const struct {
        bool ice;
        const char* foreground;
        const char* background;
    } cases[] = {{false, "30", "1"}, {true, "14", "9"}};
    makeCanvas(80, 30);
    // Attribute 0x9E is 158. Without iCE its high bit is blink, shown as foreground 14 + 16 = 30
    // and background 9 & 7 = 1; with iCE the nibbles read straight as 14 and 9.
    for (const auto& c : cases) {
        editorState.iceColors = c.ice;
        editorState.currentAttr = 0x9E;
        redrawRequest = CanvasRedraw;
        // Screens are cleared so screens[0] is the one saved at the first key read, while the info
        // is on screen.
        feeder->screens.clear();
        feed({kUp});
        showAttributeInfo();
        EXPECT_EQ(platform::keyboard::buffered(), 0) << "both bytes of an extended key are read";
        EXPECT_EQ(redrawRequest, FullRedraw);
        const auto& screen = feeder->screens[0];
        EXPECT_EQ(savedText(screen, 1, 1, 10), "Attr : 158");
        EXPECT_EQ(savedText(screen, 1, 2, 9), std::string("Fg . : ") + c.foreground);
        EXPECT_EQ(savedText(screen, 1, 3, 8), std::string("Bg . : ") + c.background);
    }
}

}  // namespace
