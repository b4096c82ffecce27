/*
 * Drives the configuration dialog through the fixture's key feeder: a test queues keys with feed
 * or feedText, runs the dialog from the editor or at start-up, and then checks several things: the
 * screens the feeder saved while the dialog waited, the settings in memory, the block read back
 * from the program copy, and the canvas and page store. Since feeder->screens[0] is the opening
 * screen, screens[i] is the one shown while the dialog waits for key i, after the first i keys.
 * ConfigDialogTest restores default settings and clears the command-line options around each test,
 * so a stored setting or a forbidden extended memory does not carry into the next test.
 */
#include "settings/config_dialog.h"
#include "console/text_helpers.h"
#include "loading/sauce.h"
#include "program/startup.h"
#include "settings_dialog_fixture.h"
#include "core/page_store.h"

namespace {

constexpr std::uint16_t kHome = 0x47E0, kSpace = 0x3920;

class ConfigDialogTest : public SettingsDialogTest {
protected:
    void SetUp() override {
        SettingsDialogTest::SetUp();
        settings = defaultSettings();
        commandLine = CommandLineOptions{};
    }
    void TearDown() override {
        commandLine = CommandLineOptions{};
        SettingsDialogTest::TearDown();
    }

    // run() takes a plain function pointer, so the dialog's flag is bound in these two wrappers:
    // true when opened from the editor, false at start-up.
    static void fromEditor() { configDialog(true); }
    static void atStartUp() { configDialog(false); }

    // The row of the item shown in white, between rows 8 and 17.
    static int selectedRow(const std::vector<Cell>& screen, int column) {
        // Returns 0 when no row from 8 to 17 has attribute 15 in the column, so a missing
        // highlight fails the row checks instead of matching a row.
        for (int row = 8; row <= 17; ++row)
            if (savedAttr(screen, column, row) == 15) return row;
        return 0;
    }

    // The character at the top left of page p, read from the page store.
    static char topLeftOfPage(int page) {
        Cell cell{};
        // Copies one Cell from offset 0 of the page's stored image; the tests expect pages from
        // makePages to hold their own digit there, so page 3 reads '3'.
        xmsFromExtended(pageRecords[page].xmsHandle, 0, sizeof cell, &cell);
        return static_cast<char>(cell.ch);
    }
};

TEST_F(ConfigDialogTest, PagesLabelsAndMovingPastSpacers) {
    makeCanvas(80, 100);
    feed({kDown, kUp, kDown, kDown, kDown, kDown, kDown, kDown, kDown});
    feed({kPgDn, kPgDn, kPgDn, kDown, kPgUp, kEsc});
    run(fromEditor);
    const auto& screens = feeder->screens;
    EXPECT_EQ(savedText(screens[0], 3, 8, 15), "Screen coloumns");
    EXPECT_EQ(savedText(screens[0], 40, 8, 4), "80  ");
    EXPECT_EQ(savedText(screens[0], 7, 25, 1), "1");
    EXPECT_EQ(savedAttr(screens[0], 7, 25), 15);
    const int rows[] = {8, 10, 8, 10, 11, 13, 14, 15, 15};  // down skips rows 9 and 12; stops at the last
    // Traced: key 0 (kDown) gives row 10 on screens[1], kUp gives 8, and from row 15 the last
    // kDown leaves screens[8] still on 15.
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(selectedRow(screens[i], 40), rows[i]) << i;
    // screens[10] follows key 9, the first PgDn, so page 2 and its extension row are on screen.
    EXPECT_EQ(savedText(screens[10], 7, 25, 1), "2");
    EXPECT_EQ(savedText(screens[10], 3, 15, 40), "Ansi    .ANS  Ascii   .TXT  Binary  .BIN");
    EXPECT_EQ(savedText(screens[11], 3, 8, 21), "Action if file exists");
    EXPECT_EQ(savedText(screens[11], 27, 8, 17), "Backup file      ");
    EXPECT_EQ(savedText(screens[11], 3, 14, 20), std::string(20, ' ')) << "page 2's rows are cleared";
    EXPECT_EQ(savedText(screens[12], 7, 25, 1), "3") << "PgDn on page 3 does nothing";
    // screens[13] follows the kDown typed on page 3: the selection in column 27 moves from row 8
    // to row 9.
    EXPECT_EQ(selectedRow(screens[13], 27), 9);
    // screens[14] follows PgUp back to page 2, whose column 37 is highlighted on row 8 although
    // row 9 was selected on page 3.
    EXPECT_EQ(selectedRow(screens[14], 37), 8) << "a page starts on its first item";
}

TEST_F(ConfigDialogTest, LineInputsAcceptOnlyWhatTheSettingAllows) {
    const struct {
        std::vector<std::uint16_t> keys;  // after the way to the item
        const char* text;
        std::string (*read)();
        const char* expected;
    } cases[] = {
        {{kPgDn, kEnter, kHome}, "*.ans", [] { return settings.defaultFileMask.str(); }, "*.ANS"},
        {{kPgDn, kEnter, kHome}, "C:*.ANS", [] { return settings.defaultFileMask.str(); }, "*.*"},
        {{kPgDn, kEnter, kHome}, "ART", [] { return settings.defaultFileMask.str(); }, "*.*"},
        {{kPgDn, kEnter, kHome}, "a/*.X", [] { return settings.defaultFileMask.str(); }, "*.*"},
        {{kPgDn, kDown, kDown, kDown, kDown, kDown, kDown, kEnter, kHome}, "asc",
         [] { return settings.extAscii.str(); }, "ASC"},
        {{kPgDn, kDown, kDown, kDown, kDown, kDown, kDown, kEnter, kBackspace, kBackspace, kBackspace}, "",
         [] { return settings.extAscii.str(); }, "TXT"},
        {{kPgDn, kDown, kDown, kDown, kDown, kDown, kDown, kEnter, kHome}, "a.b",
         [] { return settings.extAscii.str(); }, "ABT"},
        {{kDown, kDown, kEnter, kBackspace}, "0", [] { return numberText(settings.xmsPages); }, "3"},
        {{kDown, kDown, kSpace, kBackspace}, "7", [] { return numberText(settings.xmsPages); }, "7"},
        {{kPgDn, kPgDn, kDown, kDown, kEnter, kHome}, "Me", [] { return settings.defaultAuthor.str(); },
         "MeRNMALEK"},
        {{kPgDn, kPgDn, kDown, kDown, kDown, kEnter, kHome, 0x5300, 0x5300, 0x5300, 0x5300, 0x5300}, "",
         [] { return settings.defaultGroup.str(); }, "KELPO"},
        {{kPgDn, kPgDn, kEnter, kEnter, kSpace}, "", [] { return numberText(settings.fileExistsAction); },
         "2"},
    };
    // Settings are reset for each case because the cases share one fixture and each Enter plus Esc
    // stores its change.
    for (const auto& c : cases) {
        settings = defaultSettings();
        // assign drops any keys an earlier case left unread.
        feeder->keys.assign(c.keys.begin(), c.keys.end());
        feedText(c.text);
        // Enter ends the line input and Esc leaves the dialog; run fails the case if the dialog
        // still waits when the keys run out.
        feed({kEnter, kEsc});
        run(atStartUp);
        EXPECT_EQ(c.read(), c.expected) << c.text;
    }
}

// screens[2] waits for the first Esc, after PgDn and Enter, so it shows the mask field open for
// editing, padded to 12 cells with attribute 31; that Esc drops the edit and the second Esc leaves
// the dialog.
TEST_F(ConfigDialogTest, FieldsAreEditedInWhiteOnBlue) {
    makeCanvas(80, 100);
    feed({kPgDn, kEnter, kEsc, kEsc});
    run(fromEditor);
    const auto& editing = feeder->screens[2];
    EXPECT_EQ(savedText(editing, 37, 8, 12), "*.*         ");
    EXPECT_EQ(savedAttr(editing, 37, 8), 31);
    EXPECT_EQ(settings.defaultFileMask.str(), "*.*") << "Esc brings the item's text back";
}

// Toggling addEofChar on page 3 must write the settings block and request a full redraw, yet leave
// the canvas, the current page, its undo copy and the other stored pages as they were.
TEST_F(ConfigDialogTest, AYesNoChangeWritesTheBlockAndLeavesCanvasAndPagesAlone) {
    makeCanvas(80, 1000);
    makePages(3);
    fetchPage(2, true);
    canvasCell(5, 5).ch = 'Z';
    // Set by hand so the check at the end shows whether the dialog kept page 2's undo copy.
    undoAvailable[2] = true;
    // Kept to tell whether the canvas was allocated anew.
    Cell* const line1 = canvas.line[1];
    feed({kPgDn, kPgDn, kDown, kEnter, kEsc});
    run(fromEditor);
    EXPECT_EQ(settings.addEofChar, 0);
    EXPECT_EQ(blockOnDisk().settings.addEofChar, 0);
    EXPECT_EQ(canvas.line[1], line1) << "no new canvas";
    EXPECT_EQ(canvasCell(5, 5).ch, 'Z');
    EXPECT_EQ(currentPage, 2);
    EXPECT_TRUE(undoAvailable[2]) << "the page's undo copy is still good";
    EXPECT_EQ(topLeftOfPage(1), '1');
    EXPECT_EQ(topLeftOfPage(3), '3');
    EXPECT_EQ(redrawRequest, FullRedraw);
}

// Enter on the first item twice switches the width away and back; ending on 80 columns, the canvas
// keeps its line memory and its content.
TEST_F(ConfigDialogTest, ColumnsTwiceIsNoChange) {
    makeCanvas(80, 1000);
    canvasCell(1, 1).ch = 'A';
    Cell* const line1 = canvas.line[1];
    feed({kEnter, kEnter, kEsc});
    run(fromEditor);
    // Unary plus promotes the field to int, the type of the literal.
    EXPECT_EQ(+settings.screenColumns, 80);
    EXPECT_EQ(canvas.line[1], line1);
    EXPECT_EQ(canvasCell(1, 1).ch, 'A');
}

TEST_F(ConfigDialogTest, MorePagesKeepEveryPictureAndAddBlankOnes) {
    makeCanvas(80, 1000);
    makePages(3);
    fetchPage(2, true);
    pageFile(2).fileName = "TWO.ANS";
    canvasCell(7, 700).ch = 'X';  // not yet stored: the picture on screen counts
    viewport = Viewport{0, 690, 7, 10};
    feed({kDown, kDown, kEnter, kBackspace});
    feedText("5");
    feed({kEnter, kEsc});
    run(fromEditor);
    EXPECT_EQ(settings.xmsPages, 5);
    EXPECT_TRUE(xmsPagesActive);
    EXPECT_EQ(currentPage, 2);
    // Raising the count from 3 to 5 leaves page 2 on the canvas, whose top left is '2'.
    EXPECT_EQ(canvasCell(1, 1).ch, '2');
    EXPECT_EQ(canvasCell(7, 700).ch, 'X');
    EXPECT_EQ(viewport.scrollY + viewport.cursorY, 700) << "the page keeps its view";
    EXPECT_EQ(pageFile(2).fileName, "TWO.ANS");
    EXPECT_EQ(topLeftOfPage(1), '1');
    EXPECT_EQ(topLeftOfPage(3), '3');
    // The two added pages start blank.
    EXPECT_EQ(topLeftOfPage(4), ' ');
    EXPECT_EQ(topLeftOfPage(5), ' ');
    // Fetching page 1 onto the canvas shows it was stored intact.
    fetchPage(1, true);
    EXPECT_EQ(canvasCell(1, 1).ch, '1');
    EXPECT_EQ(blockOnDisk().settings.xmsPages, 5);
}

// Dropping from 5 pages to 2 while page 4 is current moves the canvas to page 2, loads its picture
// and clears page 4's file name.
TEST_F(ConfigDialogTest, FewerPagesKeepThoseThatRemain) {
    makeCanvas(80, 1000);
    makePages(5);
    fetchPage(4, true);
    pageFile(4).fileName = "FOUR.ANS";
    feed({kDown, kDown, kEnter, kBackspace});
    feedText("2");
    feed({kEnter, kEsc});
    run(fromEditor);
    EXPECT_EQ(settings.xmsPages, 2);
    EXPECT_EQ(currentPage, 2) << "the current page beyond the new count becomes the last page";
    EXPECT_EQ(canvasCell(1, 1).ch, '2');
    EXPECT_EQ(topLeftOfPage(1), '1');
    EXPECT_EQ(pageFile(4).fileName, "") << "a page that is gone keeps no name";
    // The viewport must fit the page brought onto the canvas.
    expectViewportInRange();
}

// Enter on the first item switches between 80 and 160 columns; 80 columns go with 1000 lines and
// 160 with 500, so both shapes hold 80,000 cells.
TEST_F(ConfigDialogTest, AWiderCanvasKeepsTheCellsThatFit) {
    const struct {
        int from, to;
        bool pages;
    } cases[] = {{80, 160, false}, {80, 160, true}, {160, 80, true}};
    for (const auto& c : cases) {
        settings.screenColumns = static_cast<std::uint16_t>(c.from);
        makeCanvas(c.from, c.from == 80 ? 1000 : 500);
        if (c.pages) makePages(3);
        clearCanvas();
        canvasCell(1, 1).ch = 'A';
        canvasCell(80, 500).ch = 'B';
        canvasCell(80, 1).ch = 'C';
        canvasCell(c.from, 2).ch = 'E';
        if (c.from == 80) canvasCell(1, 501).ch = 'D';
        viewport = Viewport{static_cast<std::int16_t>(c.from - 80), 480, 80, 20};
        feed({kEnter, kEsc});
        run(fromEditor);
        EXPECT_EQ(canvasWidth, c.to);
        EXPECT_EQ(canvasLines, c.to == 80 ? 1000 : 500);
        EXPECT_EQ(canvasCell(1, 1).ch, 'A');
        EXPECT_EQ(canvasCell(80, 500).ch, 'B');
        EXPECT_EQ(canvasCell(80, 1).ch, 'C');
        EXPECT_EQ(canvasCell(80, 2).ch, c.from == 80 ? 'E' : ' ') << "column 160 does not fit into 80";
        EXPECT_EQ(canvasCell(c.to, 2).ch, ' ') << "new columns start blank";
        if (c.to == 80) {
            EXPECT_EQ(canvasCell(1, 501).ch, ' ') << "new lines start blank";
        }
        expectViewportInRange();
        EXPECT_EQ(viewport.scrollY + viewport.cursorY, 500) << "the cursor stays on its line";
        if (c.pages) {
            EXPECT_EQ(xmsPagesActive, true);
            // Both shapes hold 80,000 cells, so the stored image size is the same whichever way
            // the width changed.
            EXPECT_EQ(pageImageKb(), 161);
            EXPECT_EQ(topLeftOfPage(2), '2') << "other pages keep their pictures too";
            // Page 1 is stored from the reshaped canvas, so it holds 'A'.
            EXPECT_EQ(topLeftOfPage(1), 'A');
            // Pages and canvas are released so the next case starts from nothing; canvasLines is
            // zeroed by hand.
            freePages(3);
            resetPageStore();
        }
        freeCanvas();
        canvasLines = 0;
    }
}

// Switching extended memory off with page 3 on the canvas keeps that picture and makes the page
// number 1.
TEST_F(ConfigDialogTest, SwitchingTheExtendedMemoryOffKeepsThePictureOnScreen) {
    makeCanvas(80, 1000);
    makePages(3);
    fetchPage(3, true);
    feed({kDown, kEnter, kEsc});
    run(fromEditor);
    EXPECT_FALSE(xmsPagesActive);
    EXPECT_EQ(currentPage, 1);
    EXPECT_EQ(canvasCell(1, 1).ch, '3');

    feed({kDown, kEnter, kEsc});  // and on again: page 1 holds the picture
    run(fromEditor);
    EXPECT_TRUE(xmsPagesActive);
    EXPECT_EQ(currentPage, 1);
    EXPECT_EQ(canvasCell(1, 1).ch, '3');
    // Turning it back on builds fresh pages: page 1 takes the canvas and page 2 starts blank.
    EXPECT_EQ(topLeftOfPage(2), ' ');
}

// With the command line forbidding extended memory, the toggle still flips allocateXms from 0 to
// 1, but no pages are set up.
TEST_F(ConfigDialogTest, NoExtendedMemoryWhenTheCommandLineSaysSo) {
    makeCanvas(80, 1000);
    settings.allocateXms = 0;
    commandLine.xmsAllowed = false;
    feed({kDown, kEnter, kEsc});
    run(fromEditor);
    EXPECT_EQ(settings.allocateXms, 1);
    EXPECT_FALSE(xmsPagesActive);
}

// At start-up no canvas is made, yet toggling sortFiles on page 2 is still written into the block.
TEST_F(ConfigDialogTest, StartUpFormWritesTheBlockWithoutACanvas) {
    feed({kPgDn, kDown, kEnter, kEsc});
    run(atStartUp);
    EXPECT_EQ(settings.sortFiles, 0);
    EXPECT_EQ(blockOnDisk().settings.sortFiles, 0);
    EXPECT_EQ(canvasWidth, 0);
}

}  // namespace

namespace {

// Stored counts of 0, 10 and 255 are read as 3; just moving onto the item and leaving writes the 3
// back and leaves page 1 current.
TEST_F(ConfigDialogTest, APageCountOutOfRangeIsTakenAsTheDefault) {
    for (int stored : {0, 10, 255}) {
        makeCanvas(80, 1000);
        settings.xmsPages = static_cast<std::uint8_t>(stored);
        feed({kDown, kDown, kEsc});
        run(fromEditor);
        EXPECT_EQ(settings.xmsPages, 3) << stored;
        EXPECT_EQ(blockOnDisk().settings.xmsPages, 3) << stored;
        EXPECT_EQ(currentPage, 1);
        // Each pass makes its own canvas, so each pass frees it.
        freeCanvas();
    }
}

}  // namespace
