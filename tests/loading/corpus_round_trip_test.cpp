/*
 * Loads every corpus file that is read as ANSI text, saves the canvas as ANSI, reloads the saved
 * file and compares the two canvases cell by cell. Each file is copied into the test directory
 * before loading. The save covers the full width down to the last used row. sameShown lets a blank
 * on black differ in foreground. The test is skipped without the corpus, and fails if no file was
 * tested.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>
#include "art_fixture.h"
#include "console/text_helpers.h"
#include "loading/load_file.h"
#include "platform/dos.h"
#include "saving/text_stream_writer.h"

namespace {

// Extensions of the formats that have readers of their own; every other file
// of the corpus is read as ANSI text.
bool readAsAnsi(const std::filesystem::path& file) {
    // The extension is upper-cased first, so ".bin" matches too.
    static const std::set<std::string> others = {".BIN", ".ADF", ".IDF", ".PCB", ".AN1", ".PAL", ".FNT", ".TSV", ".XB"};
    return !others.count(upperCase(file.extension().string()));
}

std::vector<Cell> canvasCells() {
    std::vector<Cell> cells;
    for (int l = 1; l <= canvasLines; ++l) cells.insert(cells.end(), canvas[l], canvas[l] + canvasWidth);
    return cells;
}

// Returns the last line holding a non-blank cell, or 0 when every line is blank.
int usedRows() {
    for (int l = canvasLines; l >= 1; --l)
        if (std::any_of(canvas[l], canvas[l] + canvasWidth, [](Cell c) { return c != blankCell; })) return l;
    return 0;
}

// Spaces on a black background may change their foreground: blanks are saved
// as cursor movement.
bool sameShown(Cell a, Cell b) {
    // A blank is a space whose background nibble is 0. Two blanks match whatever their
    // foregrounds; any other pair must be equal.
    const bool blankA = a.ch == 32 && (a.attr >> 4) == 0;
    const bool blankB = b.ch == 32 && (b.attr >> 4) == 0;
    return blankA && blankB ? true : a == b;
}

using CorpusRoundTrip = ArtFixture;

TEST_F(CorpusRoundTrip, EveryAnsiFileLoadsAndSurvivesSaveAndLoad) {
    SKIP_WITHOUT_CORPUS();
    useCanvas(80, 1000);
    settings.addEofChar = 1;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TESSARY_CORPUS_DIR)) {
        if (!entry.is_regular_file() || !readAsAnsi(entry.path())) continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        // The corpus is read-only, and the loader refuses read-only files.
        const std::string copy = writeFile(entry.path().filename().string(), readFile(entry.path().string()));
        ASSERT_TRUE(loadFile(copy));
        const std::vector<Cell> loaded = canvasCells();

        SaveContext save;
        save.choice.videoPreparation = VideoPreparation::None;
        // Rows below the last used row are left out of the save.
        save.choice.region = {1, 1, static_cast<std::uint16_t>(canvasWidth), static_cast<std::uint16_t>(usedRows())};
        for (int l = 1; l <= canvasLines; ++l) std::copy_n(canvas[l], canvasWidth, scratchCanvas[l]);
        const std::string saved = path("saved.ans");
        save.handle = platform::dos::create(saved);
        ASSERT_GE(save.handle, 0);
        writeTextStream(save, SaveFormat::Ansi);
        platform::dos::close(save.handle);
        ASSERT_FALSE(save.writeFailed);

        ASSERT_TRUE(loadFile(saved));
        const std::vector<Cell> reloaded = canvasCells();
        const auto mismatch = std::mismatch(loaded.begin(), loaded.end(), reloaded.begin(), sameShown);
        if (mismatch.first != loaded.end()) {
            const auto index = mismatch.first - loaded.begin();
            ADD_FAILURE() << "differs at column " << index % canvasWidth + 1 << ", line " << index / canvasWidth + 1;
        }
    }
    // Guards against a pass that tested no file at all.
    EXPECT_GT(files, 0) << "no corpus files found in " << TESSARY_CORPUS_DIR;
}

}  // namespace
