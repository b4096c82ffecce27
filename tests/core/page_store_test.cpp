/*
 * Tests the page store that keeps whole canvas pages in XMS through platform::xms, and storePage
 * and fetchPage, which move cells, palette, font, view and file record between the canvas and a
 * page. SetUp resets the machine and derived state; TearDown frees all kMaxPages pages and the
 * canvas, so each test starts with empty XMS.
 */
#include "core/page_store.h"
#include <gtest/gtest.h>
#include <algorithm>
#include "platform/heap.h"
#include "platform/machine.h"
#include "platform/xms.h"
#include "program/reset_all.h"

namespace {

class PageStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetMachine();
        resetAll();
    }
    void TearDown() override {
        freePages(kMaxPages);
        if (canvasLines > 0) freeCanvas();
        platform::resetMachine();
        resetAll();
    }
};

TEST_F(PageStoreTest, StandardCanvasesNeed161KbPerPage) {
    for (const auto& [width, lines] : {std::pair{80, 1000}, std::pair{160, 500}}) {
        // 80×1000 and 160×500 both hold 80,000 cells, and both need 161 KB per page.
        allocateCanvas(width, lines);
        EXPECT_EQ(pageImageKb(), 161) << width;
        freeCanvas();
    }
}

TEST_F(PageStoreTest, ThreePagesNeed483KbInOneBlock) {
    allocateCanvas(80, 1000);
    // Three pages of 161 KB need 483 KB in a single block; at 482 KB the request fails and must
    // give back whatever it took.
    platform::xms::setCapacityKb(482);
    EXPECT_FALSE(allocatePages(3));
    EXPECT_EQ(platform::xms::largestFreeKb(), 482) << "nothing may stay allocated";

    platform::xms::setCapacityKb(483);
    ASSERT_TRUE(allocatePages(3));
    EXPECT_EQ(platform::xms::largestFreeKb(), 0);
    // Each page record gets a nonzero handle; zero is what xmsAllocate returns on failure, as the
    // no-driver test shows.
    for (int page = 1; page <= 3; ++page) EXPECT_NE(pageRecords[page].xmsHandle, 0);
    xmsPagesActive = true;
    freePages(3);
    EXPECT_EQ(platform::xms::largestFreeKb(), 483);
}

TEST_F(PageStoreTest, APageCountOutsideTheTablesAllocatesNothing) {
    allocateCanvas(80, 25);
    platform::xms::setCapacityKb(65535);
    // Counts 0, 10 and 255 all fail before any XMS is taken, and the store stays inactive.
    for (const int count : {0, 10, 255}) {
        EXPECT_FALSE(allocatePageStore(count)) << count;
        EXPECT_FALSE(xmsPagesActive);
        EXPECT_EQ(platform::xms::largestFreeKb(), 65535) << count;
    }
}

TEST_F(PageStoreTest, NoDriverMeansNoPages) {
    allocateCanvas(80, 1000);
    platform::xms::setInstalled(false);
    EXPECT_FALSE(allocatePages(3));
    EXPECT_EQ(xmsAllocate(1), 0);
}

TEST_F(PageStoreTest, SwitchingPagesRestoresCellsLookViewAndFile) {
    allocateCanvas(160, 500);
    clearCanvas();
    std::fill_n(activePalette, 192, std::uint8_t{5});
    std::fill_n(activeFont, 4096, std::uint8_t{0x11});
    ASSERT_TRUE(allocatePages(3));
    xmsPagesActive = true;
    // Storing every page first gives pages 2 and 3 the blank canvas and the look filled with 5 and
    // 0x11.
    for (int page = 1; page <= 3; ++page) storePage(page, true);

    // Page 1 gets a picture, a look of its own and a view.
    canvasCell(1, 1) = Cell{'A', 0x1F};
    canvasCell(160, 500) = Cell{'Z', 0x4E};
    activePalette[191] = 63;
    activeFont[4095] = 0xAA;
    // The fields are scrollX 80, scrollY 476, cursorX 80 and cursorY 24, judging by the checks
    // after page 1 is fetched back.
    viewport = Viewport{80, 476, 80, 24};
    editorPage.file.fileName = "ONE";
    editorPage.file.cut = CutPicture{900, 500};

    storePage(1, true);
    fetchPage(2, true);
    EXPECT_EQ(currentPage, 2);
    EXPECT_EQ(canvasCell(1, 1), blankCell) << "a page never loaded is blank";
    EXPECT_EQ(canvasCell(160, 500), blankCell);
    EXPECT_EQ(activePalette[191], 5);
    EXPECT_EQ(activeFont[4095], 0x11);
    EXPECT_EQ(viewport.cursorX, 1);
    EXPECT_EQ(viewport.cursorY, 1);
    EXPECT_EQ(viewport.scrollX, 0);
    EXPECT_EQ(viewport.scrollY, 0);
    EXPECT_EQ(editorPage.file.fileName, "") << "a page never loaded holds no file";
    EXPECT_FALSE(editorPage.file.cut.cut());
    EXPECT_EQ(pageFile(1).fileName, "ONE");
    // Changes made on page 2 must not show on page 1 once it is fetched back.
    canvasCell(2, 2) = Cell{'B', 7};
    editorPage.file.fileName = "TWO";

    storePage(2, true);
    fetchPage(1, true);
    EXPECT_EQ(currentPage, 1);
    EXPECT_EQ(canvasCell(1, 1), (Cell{'A', 0x1F}));
    EXPECT_EQ(canvasCell(160, 500), (Cell{'Z', 0x4E}));
    EXPECT_EQ(canvasCell(2, 2), blankCell);
    EXPECT_EQ(activePalette[191], 63);
    EXPECT_EQ(activeFont[4095], 0xAA);
    EXPECT_EQ(viewport.scrollX, 80);
    EXPECT_EQ(viewport.scrollY, 476);
    EXPECT_EQ(viewport.cursorX, 80);
    EXPECT_EQ(viewport.cursorY, 24);
    EXPECT_EQ(editorPage.file.fileName, "ONE");
    EXPECT_EQ(editorPage.file.cut, (CutPicture{900, 500}));
    EXPECT_EQ(pageFile(2).fileName, "TWO");

    // Undo: fetching without the view keeps the cursor where it is, and the
    // page's file (the undo copy is of the picture).
    viewport.cursorX = 7;
    canvasCell(1, 1) = blankCell;
    editorPage.file.fileName = "SAVED";
    // With false the stored cells come back, but the current cursor and file record are kept.
    fetchPage(1, false);
    EXPECT_EQ(canvasCell(1, 1), (Cell{'A', 0x1F}));
    EXPECT_EQ(viewport.cursorX, 7);
    EXPECT_EQ(editorPage.file.fileName, "SAVED");
}

// Without allocatePages and xmsPagesActive, storePage and fetchPage leave the canvas and
// currentPage as they were.
TEST_F(PageStoreTest, InactiveStoreLeavesTheCanvasAlone) {
    allocateCanvas(80, 1000);
    clearCanvas();
    canvasCell(1, 1) = Cell{'Q', 7};
    storePage(2, true);
    fetchPage(2, true);
    EXPECT_EQ(currentPage, 1);
    EXPECT_EQ(canvasCell(1, 1), (Cell{'Q', 7}));
}

}  // namespace
