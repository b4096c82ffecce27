// The browser page's kept work: which pages hold unsaved work, and the kept
// bytes put back into the pages of a new run.
#include "web/work_keeper.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "core/page_store.h"
#include "editing/dialog_fixture.h"
#include "editing/page_operations.h"

namespace {

// An 80 x 30 canvas and three pages (page p holds '0' + p at the top left).
class WorkKeeperTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        newRun(3);
    }

    // The pages as a new run of the page starts them.
    void newRun(int pages) {
        freePages(kMaxPages);
        freeCanvas();  // the last run's lines go back before the new run's are taken
        makeCanvas(80, 30);
        makePages(pages);
        for (int page = 1; page <= pages; ++page) pageFile(page) = PageFileInfo{};
    }

    static void write(int page, int column, int line, const std::string& text) {
        std::vector<Cell> cells;
        for (const char ch : text) cells.push_back(Cell{static_cast<std::uint8_t>(ch), 0x1E});
        ASSERT_TRUE(applyCells(page, {column, line, static_cast<int>(text.size()), 1}, cells));
    }

    // Line `line` of the page from column 1, trailing blanks cut.
    static std::string text(int page, int line) {
        std::vector<Cell> cells(80);
        EXPECT_TRUE(readCells(page, {1, line, 80, 1}, cells));
        std::string out;
        for (const Cell cell : cells) out += static_cast<char>(cell.ch);
        return out.substr(0, out.find_last_not_of(' ') + 1);
    }

    static std::string unsavedPages(web::WorkKeeper& keeper) {
        const auto kept = keeper.check();
        EXPECT_TRUE(kept) << "nothing kept";
        EXPECT_EQ(kept && kept->unsaved, keeper.unsaved());
        return kept ? kept->summary : "(nothing kept)";
    }
};

}  // namespace

TEST_F(WorkKeeperTest, TellsWhichPagesHoldWorkNoFileHas) {
    pageFile(2).fileName = "TWO";
    web::WorkKeeper keeper;
    EXPECT_EQ(unsavedPages(keeper), "");  // the pages as they start
    EXPECT_FALSE(keeper.check());          // nothing changed, nothing to keep

    write(2, 1, 5, "Hi");
    EXPECT_EQ(unsavedPages(keeper), "page 2 (TWO)");
    write(1, 1, 2, "Yo");
    EXPECT_EQ(unsavedPages(keeper), "page 1, page 2 (TWO)");
    keeper.currentPageSaved();  // page 1, the current one
    EXPECT_EQ(unsavedPages(keeper), "page 2 (TWO)");

    // A load into page 2 holds what its file holds; undoing it gives back
    // the earlier file and the work drawn on it.
    pageFile(2).fileName = "NEW";
    pageFile(2).dataSize = 4000;
    EXPECT_EQ(unsavedPages(keeper), "");
    pageFile(2).fileName = "TWO";
    pageFile(2).dataSize = 0;
    EXPECT_EQ(unsavedPages(keeper), "page 2 (TWO)");

    // A blank page holds no work, whatever it held.
    ASSERT_TRUE(applyCells(2, {1, 1, 80, 30}, std::vector<Cell>(80 * 30, blankCell)));
    EXPECT_EQ(unsavedPages(keeper), "");
}

TEST_F(WorkKeeperTest, APageRestoredHoldsItsKeptCellsLookAndFileAndIsUnsavedAsItWas) {
    pageFile(3).fileName = "THREE";
    web::WorkKeeper keeper;
    keeper.check();
    write(1, 1, 1, "Hello");
    write(3, 70, 30, "End");
    PaletteAndFont look;
    ASSERT_TRUE(readLook(3, look));
    look.palette[5] = 63;
    look.font[65 * 16 + 3] = 0xAA;
    ASSERT_TRUE(applyPalette(3, std::span<const std::uint8_t, 192>(look.palette)));
    ASSERT_TRUE(applyFont(3, std::span<const std::uint8_t, 4096>(look.font)));
    SauceRecord sauce{};
    sauce.title[0] = 'T';
    ASSERT_TRUE(applySauce(3, sauce));
    const auto kept = keeper.check();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->summary, "page 1, page 3 (THREE)");

    newRun(3);
    web::WorkKeeper next;
    next.check();
    EXPECT_EQ(next.restore(kept->bytes), "Restored page 1, page 2, page 3 (THREE).");
    EXPECT_EQ(text(1, 1), "Hello");
    EXPECT_EQ(text(2, 1), "2");
    EXPECT_EQ(text(3, 1), "3");
    EXPECT_EQ(text(3, 30), std::string(69, ' ') + "End");
    PaletteAndFont restored;
    ASSERT_TRUE(readLook(3, restored));
    EXPECT_EQ(std::memcmp(&restored, &look, sizeof look), 0);
    EXPECT_EQ(pageFile(3).sauce, sauce);
    EXPECT_EQ(pageFile(3).fileName, "THREE");
    // Kept under this run: page 2 was saved, the others were not.
    EXPECT_EQ(unsavedPages(next), "page 1, page 3 (THREE)");
}

TEST_F(WorkKeeperTest, PagesTheEditorLacksAreLeftOutAndDamagedWorkChangesNothing) {
    web::WorkKeeper keeper;
    keeper.check();
    write(3, 1, 2, "three");
    const auto kept = keeper.check();
    ASSERT_TRUE(kept);

    newRun(1);
    web::WorkKeeper next;
    EXPECT_EQ(next.restore(kept->bytes), "Restored page 1; left out page 2, page 3 (the editor has 1 page).");

    write(1, 1, 1, "mine");
    std::vector<std::vector<std::uint8_t>> damaged;
    for (std::size_t size = 0; size < kept->bytes.size(); size += 7)
        damaged.emplace_back(kept->bytes.begin(), kept->bytes.begin() + static_cast<std::ptrdiff_t>(size));
    damaged.push_back(kept->bytes);
    damaged.back().push_back(0);  // a byte past the last page
    damaged.push_back(kept->bytes);
    damaged.back()[8] = 2;  // a format this program does not know
    for (const auto& bytes : damaged) {
        EXPECT_EQ(next.restore(bytes), "The kept work could not be read; the pages are as they were.") << bytes.size();
        EXPECT_EQ(text(1, 1), "mine");
    }
}
