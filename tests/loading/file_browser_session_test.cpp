/*
 * Runs the whole Alt+L path through one main-loop pass. The test copies three corpus pictures into
 * a temporary tree and loads one to record the expected canvas. It then replaces the page with
 * other text and feeds a scripted headless host that opens the browser, enters the directory,
 * previews the file and loads it. The fixture prepares the heap, default settings, the browser
 * pool and the browser hook before each test. It restores the working directory and clears the
 * hook afterwards, so the directory change the browser makes does not reach later tests.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <sstream>
#include <vector>
#include "art_fixture.h"
#include "editing/editing_fixture.h"
#include "loading/browser_list.h"
#include "loading/file_browser.h"
#include "loading/load_file.h"
#include "platform/hosts/headless_host.h"
#include "temporary_directory.h"

namespace {

namespace fs = std::filesystem;

class FileBrowserSession : public EditingTest {
protected:
    fs::path previous;

    void SetUp() override {
        EditingTest::SetUp();
        platform::heap::reset(8'000'000);
        settings = defaultSettings();
        resetAll();
        allocateBrowserPool();
        loadFileBrowser = browseFiles;
        // Saved because walking into a directory in the browser changes the process's current
        // directory; TearDown puts it back.
        previous = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(previous);
        loadFileBrowser = nullptr;
        freeBrowserPool();
        settings = Settings{};
        EditingTest::TearDown();
    }

    static std::vector<Cell> canvasCells() {
        std::vector<Cell> cells;
        for (int line = 1; line <= canvasLines; ++line) cells.insert(cells.end(), canvas[line], canvas[line] + canvasWidth);
        return cells;
    }
};

TEST_F(FileBrowserSession, AltLWalksIntoADirectoryPreviewsAndLoads) {
    SKIP_WITHOUT_CORPUS();
    TemporaryDirectory tree;
    fs::create_directory(tree.path / "corpus");
    for (const char* name : {"ELM.ANS", "FILE_ID.ANS", "INN.ANS"}) {
        const fs::path copy = tree.path / "corpus" / name;
        fs::copy_file(fs::path(TESSARY_CORPUS_DIR) / name, copy);
        fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);  // read-only files are not loaded
    }
    fs::current_path(tree.path);

    start(80, 1000);
    ASSERT_TRUE(loadFile("corpus/FILE_ID.ANS"));
    const std::vector<Cell> expected = canvasCells();
    // The canvas and page name are replaced so the checks afterwards can tell the loaded file from
    // what was there before.
    clearCanvas();
    pageFileName[currentPage].clear();
    put(1, 1, "my picture");
    const std::vector<Cell> mine = canvasCells();

    std::istringstream script(R"(
        key alt-l
        text corpus
        key enter      # into the directory: "..", ELM.ANS, FILE_ID.ANS, INN.ANS
        key down
        key down
        key space      # FILE_ID.ANS full-screen
        key pgdn
        key esc
        key enter      # load it
    )");
    platform::setHost(platform::makeHeadlessHost(platform::parseScript(script)));
    mainLoopPass();  // Alt+L runs the browser until Enter loads the file
    EXPECT_EQ(canvasCells(), expected) << "the page holds the file";
    EXPECT_EQ(pageFileName[currentPage], "FILE_ID");
    EXPECT_EQ(fs::current_path(), fs::canonical(tree.path / "corpus"));
    EXPECT_EQ(redrawRequest, FullRedraw);
    EXPECT_NE(canvasCells(), mine);
}

}  // namespace
