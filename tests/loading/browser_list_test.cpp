/*
 * Tests the file browser's listing. scanDirectory fills the global browserEntries table
 * (entryCount entries, counted from index 1) from the current directory and currentFileMask.
 * moveSelection then walks a selection kept as a top entry, a column and a row. Each test makes
 * files in the fixture's directory, scans, and checks names, attributes or the position. The entry
 * pool is allocated after the art fixture is set up and freed before it is torn down.
 */
#include "loading/browser_list.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include "art_fixture.h"

namespace {

class BrowserList : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        allocateBrowserPool();
    }
    void TearDown() override {
        freeBrowserPool();
        ArtFixture::TearDown();
    }

    static std::vector<std::string> names() {
        std::vector<std::string> result;
        // Entries are counted from 1, so index 0 is never read.
        for (int i = 1; i <= entryCount; ++i) result.emplace_back(browserEntries[i].nameText());
        return result;
    }
    // A directory holding ".." and files f0001.ans ... so that the list has total entries.
    void listOf(int total) {
        std::filesystem::create_directory("many");
        // The count starts at 1 because ".." takes the first place, so total minus one files plus
        // ".." give total entries.
        for (int i = 1; i < total; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "many/f%04d.ans", i);
            writeFile(name, "");
        }
        // The scan reads the working directory, so the code moves into the new folder and resets
        // the selection before scanning.
        std::filesystem::current_path("many");
        selectFirstEntry();
        scanDirectory();
        ASSERT_EQ(entryCount, std::min(total, kMaxBrowserEntries));
    }
    static void expectPosition(int top, int column, int row) {
        EXPECT_EQ(listTop, top);
        EXPECT_EQ(listColumn, column);
        EXPECT_EQ(listRow, row);
        // Each column has twelve rows and row counts from 1. For example, top 60, column 0, row 1
        // is entry 61, and top 1980, column 1, row 8 is entry 2000.
        EXPECT_EQ(selectedEntry, column * 12 + top + row);
    }
};

TEST_F(BrowserList, DirectoriesFirstThenArchivedFilesEachSortedByName) {
    std::filesystem::create_directory("sub");
    std::filesystem::create_directory("Zeta dir");
    writeFile("b.ans", "12345");
    writeFile("a long lower-case name.ans", "");
    writeFile("LOGO.ANS", "");
    writeFile("ro.txt", "");
    ::chmod("ro.txt", 0444);
    ::mkfifo("pipe.ans", 0644);  // neither a directory nor a file: no archive bit

    scanDirectory();
    // ".." comes first, then directories, then files, each group in byte order, so upper case
    // sorts before lower; the fifo does not appear.
    EXPECT_EQ(names(), (std::vector<std::string>{"..", "Zeta dir", "sub", "LOGO.ANS", "a long lower-case name.ans",
                                                 "b.ans", "ro.txt"}));
    EXPECT_EQ(browserEntries[1].attributes & 0x10, 0x10);
    EXPECT_EQ(browserEntries[6].size, 5u);
    EXPECT_EQ(browserEntries[6].attributes, 0x20);
    EXPECT_EQ(browserEntries[7].attributes, 0x21) << "read-only and archive";

    // The mask ignores case, since *.ANS keeps the lower-case .ans names, and directories are
    // listed under any mask.
    currentFileMask = "*.ANS";
    scanDirectory();
    EXPECT_EQ(names(), (std::vector<std::string>{"..", "Zeta dir", "sub", "LOGO.ANS", "a long lower-case name.ans",
                                                 "b.ans"}));
    currentFileMask = "LOGO*.*";
    scanDirectory();
    EXPECT_EQ(names(), (std::vector<std::string>{"..", "Zeta dir", "sub", "LOGO.ANS"}));
}

TEST_F(BrowserList, ASelectionBeyondTheNewListGoesBackToTheFirstEntry) {
    listOf(61);
    // End on 61 entries selects entry 61, which starts a new screenful with top 60.
    ASSERT_TRUE(moveSelection(ListMove::End));
    expectPosition(60, 0, 1);
    scanDirectory();
    expectPosition(60, 0, 1);
    currentFileMask = "F000?.ANS";
    scanDirectory();
    // Under F000?.ANS only ".." and f0001 to f0009 are left, ten entries, so the selected entry 61
    // no longer exists and the selection returns to the first.
    expectPosition(0, 0, 1);
}

TEST_F(BrowserList, AFullTableEndsTheListing) {
    // 2001 entries are asked for. End lands on entry 2000, so the table stops at 2000 and the
    // 2001st name is dropped.
    listOf(2001);
    // The last file the directory gives is the one left out.
    std::string last;
    for (const auto& entry : std::filesystem::directory_iterator(".")) last = entry.path().filename().string();
    const std::vector<std::string> listed = names();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), last), listed.end()) << last;
    // The check starts one past the beginning to leave out "..".
    EXPECT_TRUE(std::is_sorted(listed.begin() + 1, listed.end()));
    ASSERT_TRUE(moveSelection(ListMove::End));
    expectPosition(1980, 1, 8);
}

TEST_F(BrowserList, AnEmptyListHasNoSelection) {
    // A directory removed while it is the current one lists nothing, not even "..".
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    // directory() is the fixture's folder, so this deletes the directory the process is currently
    // in.
    std::filesystem::remove(directory() / "gone");
    scanDirectory();
    EXPECT_EQ(entryCount, 0);
    EXPECT_EQ(selectedBrowserEntry(), nullptr);
    // Every move fails and leaves the position at 0, 0, 1.
    for (ListMove move : {ListMove::Home, ListMove::Down, ListMove::End, ListMove::PageDown, ListMove::Up}) {
        EXPECT_FALSE(moveSelection(move));
        expectPosition(0, 0, 1);
    }
}

TEST_F(BrowserList, SelectionMovesThroughColumnsAndScreenfuls) {
    struct Step {
        ListMove move;
        int top, column, row;
    };
    struct Case {
        const char* name;
        int entries;
        std::vector<Step> steps;
    };
    // For example, Up from entry 61 goes back a screenful to entry 60, shown at column 4, row 12.
    const std::vector<Case> cases = {
        {"61: down from 60 to 61 and up again", 61,
         {{ListMove::End, 60, 0, 1}, {ListMove::Up, 0, 4, 12}, {ListMove::Down, 60, 0, 1},
          {ListMove::Down, 60, 0, 1}}},
        {"61: PgDn lands on 61, PgUp goes back a screenful", 61,
         {{ListMove::PageDown, 60, 0, 1}, {ListMove::PageUp, 0, 0, 1}, {ListMove::PageUp, 0, 0, 1}}},
        {"60: PgDn stops on the last entry", 60, {{ListMove::PageDown, 0, 4, 12}, {ListMove::Right, 0, 4, 12}}},
        {"columns: down past row 12, right and left", 61,
         {{ListMove::Down, 0, 0, 2}, {ListMove::Right, 0, 1, 2}, {ListMove::Left, 0, 0, 2},
          {ListMove::Left, 0, 0, 1}, {ListMove::End, 60, 0, 1}, {ListMove::Left, 0, 4, 1},
          {ListMove::Right, 60, 0, 1}, {ListMove::Home, 0, 0, 1}}},
        {"a short list: right stops in the last column", 14,
         {{ListMove::Right, 0, 1, 1}, {ListMove::Right, 0, 1, 2}, {ListMove::Up, 0, 1, 1}, {ListMove::Up, 0, 0, 12}}},
        {"one entry", 1, {{ListMove::Down, 0, 0, 1}, {ListMove::End, 0, 0, 1}, {ListMove::PageDown, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tearing down and setting up again gives each case a fresh pool and fixture before listOf
        // builds its folder again.
        TearDown();
        SetUp();
        listOf(c.entries);
        for (const Step& step : c.steps) {
            ASSERT_TRUE(moveSelection(step.move));
            expectPosition(step.top, step.column, step.row);
        }
    }
}

TEST_F(BrowserList, F9StepsThroughEveryPictureExtensionAndBack) {
    std::string mask = "*.*";
    std::vector<std::string> seen;
    // Each step feeds the last result back into nextFileMask; after *.PAL it comes back to *.*, so
    // nine extensions make up the cycle.
    for (int i = 0; i < 10; ++i) seen.push_back(mask = nextFileMask(mask));
    EXPECT_EQ(seen, (std::vector<std::string>{"*.ANS", "*.TXT", "*.BIN", "*.ADF", "*.IDF", "*.PCB", "*.AN1",
                                              "*.FNT", "*.PAL", "*.*"}));
    // A mask outside the cycle goes back to *.*.
    EXPECT_EQ(nextFileMask("LOGO*.*"), "*.*");
}

}  // namespace
