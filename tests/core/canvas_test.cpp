/*
 * Tests canvas allocation against a heap of chosen size, clearing, the browser pool's share of the
 * memory left, and what resetAll rebuilds from settings and editor state. TearDown frees canvas
 * and pool and resets the machine, settings, editor state and derived tables, so no test sees
 * another's allocations.
 */
#include "core/canvas.h"
#include <gtest/gtest.h>
#include <cstring>
#include "core/settings_block.h"
#include "loading/browser_list.h"
#include "loading/sauce.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "program/reset_all.h"
#include "core/page_store.h"

namespace {

class CanvasTest : public ::testing::Test {
protected:
    void TearDown() override {
        // A positive canvasLines marks an allocated canvas; the free is skipped when the test
        // already freed it.
        if (canvasLines > 0) freeCanvas();
        freeBrowserPool();
        platform::resetMachine();
        settings = Settings{};
        editorState = EditorState{};
        resetAll();
    }
};

TEST_F(CanvasTest, UnlimitedMemoryGrowsTheCanvasUntil9000BytesRemainOr1500Lines) {
    for (const int width : {80, 160}) {
        SCOPED_TRACE(width);
        platform::heap::reset(100000);
        // Zero lines asks for as many as fit: growth stops while at least 9000 bytes stay free and
        // less than width*4 bytes above that, so for 80 columns between 9000 and 9319 bytes
        // remain.
        allocateCanvas(width, 0);
        EXPECT_GE(platform::heap::largestFree(), 9000u);
        EXPECT_LT(platform::heap::largestFree(), static_cast<std::size_t>(width) * 4 + 9000);
        freeCanvas();

        platform::heap::reset(10'000'000);
        allocateCanvas(width, 0);
        EXPECT_EQ(canvasLines, kMaxCanvasLines);
        freeCanvas();

        platform::heap::reset(1000);
        allocateCanvas(width, 0);
        EXPECT_EQ(canvasLines, 1) << "at least one line";
        freeCanvas();
    }
}

TEST_F(CanvasTest, ClearCanvasBlanksEveryCellAndThePoolTakesTheRest) {
    platform::heap::reset();
    allocateCanvas(160, 500);
    // The first and last cells are set so the clear must reach both ends of all 80,000 cells.
    canvasCell(160, 500) = Cell{'x', 0x4F};
    canvasCell(1, 1) = Cell{'y', 0x4F};
    clearCanvas();
    for (int line = 1; line <= 500; ++line)
        for (int column = 1; column <= 160; ++column)
            ASSERT_EQ(canvasCell(column, line), blankCell) << column << "," << line;
    EXPECT_EQ(scratchCanvas[500] != nullptr, true);

    // Plenty of memory: the pool stops at 2,000 entries of 18 bytes.
    const std::size_t before = platform::heap::largestFree();
    allocateBrowserPool();
    EXPECT_TRUE(browserPoolAllocated());
    // The pool's cost is the drop in the largest free block: 2000 × 18 = 36,000 bytes, all of it
    // returned by freeBrowserPool.
    EXPECT_EQ(before - platform::heap::largestFree(), 2000u * 18);
    freeBrowserPool();
    EXPECT_FALSE(browserPoolAllocated());
    EXPECT_EQ(platform::heap::largestFree(), before);
    freeCanvas();

    // Little memory: the pool takes what is left down to 35 bytes.
    platform::heap::reset(20000);
    allocateCanvas(80, 1);
    allocateBrowserPool();
    EXPECT_LE(platform::heap::largestFree(), 35u);
}

TEST_F(CanvasTest, ResetBuildsClassesAndPageRecords) {
    settings.defaultFileMask.set("*.ANS");
    settings.addSauceByDefault = 1;
    settings.defaultAuthor.set("ARTIST");
    editorState.fkeySet = 2;
    editorState.iceColors = 1;
    std::memcpy(functionKeySets, defaultFunctionKeySets, sizeof functionKeySets);
    pageFile(4).fileName = "OLD";
    viewport.cursorX = 30;
    // Each value set before resetAll shows either what it takes from settings and editor state or
    // what it clears, such as the page 4 file name and the cursor column.
    resetAll();

    EXPECT_EQ(maxBackground, 15);
    EXPECT_EQ(activeFkeys, std::string("\xC9\xBB\xC8\xBC\xCD\xBA\xCC\xB9\xCA\xCB"));
    EXPECT_EQ(currentFileMask, "*.ANS");
    EXPECT_EQ(viewport.cursorX, 1);
    EXPECT_EQ(blockState, Editing);
    EXPECT_EQ(pageFile(4).fileName, "");
    EXPECT_TRUE(pageFile(9).addSauce);
    // The author is compared over seven bytes, so ARTIST must be followed by a space.
    EXPECT_EQ(std::string(pageFile(1).sauce.author, 7), "ARTIST ");

    EXPECT_EQ(allChars.size(), 255u);
    EXPECT_EQ(digitChars, "0123456789");
    EXPECT_EQ(letterChars, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    for (char c : std::string(" ,;^+[]\"=*?|<>")) {
        EXPECT_EQ(fileNameChars.find(c), std::string::npos) << c;
        EXPECT_EQ(plainNameChars.find(c), std::string::npos) << c;
    }
    // The path characters ':', '\\' and '/' are allowed in file names but not in plain names.
    for (char c : std::string(":\\/")) {
        EXPECT_NE(fileNameChars.find(c), std::string::npos) << c;
        EXPECT_EQ(plainNameChars.find(c), std::string::npos) << c;
    }
    EXPECT_NE(plainNameChars.find('\xFF'), std::string::npos);
}

}  // namespace
