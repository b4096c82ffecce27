/*
 * Saves random pictures, palettes and fonts through the save writers and loads them back with
 * loadFile, checking that canvas, palette and font return. The colour-code formats are compared
 * only as shown, since blanks may change foreground. The corpus test loads every manifest entry in
 * the handled formats from writable copies. saveAndLoad copies the canvas into scratchCanvas,
 * writes the region, then clears the canvas and loads the file.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include "art_fixture.h"
#include "loading/load_file.h"
#include "platform/dos.h"
#include "saving/save_writers.h"

namespace {

// Lines are 1-based; all of them are joined row by row into one comparable vector.
std::vector<Cell> canvasCells() {
    std::vector<Cell> cells;
    for (int l = 1; l <= canvasLines; ++l) cells.insert(cells.end(), canvas[l], canvas[l] + canvasWidth);
    return cells;
}

// Scans from the last line up and returns the 1-based number of the last line holding any cell
// other than blankCell, or 0 for an empty canvas.
int usedLines() {
    for (int l = canvasLines; l >= 1; --l)
        if (std::any_of(canvas[l], canvas[l] + canvasWidth, [](Cell c) { return c != blankCell; })) return l;
    return 0;
}

// A space counts as blank on background 0 whatever its foreground: attribute 0x0C passes, 0x40
// does not.
bool isBlank(Cell c) { return c.ch == 32 && (c.attr >> 4) == 0; }

// The first cell where two canvases differ, as a message; empty when they agree.
template <typename Same>
std::string firstDifference(const std::vector<Cell>& a, const std::vector<Cell>& b, Same same) {
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end(), same);
    if (mismatch.first == a.end() && mismatch.second == b.end()) return {};
    const auto index = mismatch.first - a.begin();
    return "differs at column " + std::to_string(index % canvasWidth + 1) + ", line " +
           std::to_string(index / canvasWidth + 1);
}

class FormatRoundTrip : public ArtFixture {
protected:
    // A fixed seed, so every run draws the same pictures and a failure repeats.
    std::mt19937 random{20240611};

    // A random picture in lines 1..rows whose characters avoid the given bytes.
    void randomPicture(int rows, const std::string& avoid) {
        for (int l = 1; l <= rows; ++l)
            for (int c = 1; c <= canvasWidth; ++c) {
                std::uint8_t ch;
                // Draws again until the byte is not in avoid, so avoid must leave at least one
                // byte possible.
                do ch = static_cast<std::uint8_t>(random() % 256);
                while (avoid.find(static_cast<char>(ch)) != std::string::npos);
                canvasCell(c, l) = Cell{ch, static_cast<std::uint8_t>(random() % 256)};
            }
    }

    void randomLook(std::uint8_t* palette, std::uint8_t* font) {
        // 192 palette bytes, each below 64, and 4096 font bytes of any value.
        for (int i = 0; i < 192; ++i) palette[i] = static_cast<std::uint8_t>(random() % 64);
        for (int i = 0; i < 4096; ++i) font[i] = static_cast<std::uint8_t>(random() % 256);
    }

    // Saves the whole canvas (rows lines) in format as name, then loads it back.
    void saveAndLoad(SaveFormat format, int rows, const std::string& name) {
        for (int l = 1; l <= canvasLines; ++l) std::copy_n(canvas[l], canvasWidth, scratchCanvas[l]);
        SaveContext save;
        save.choice.region = {1, 1, static_cast<std::uint16_t>(canvasWidth), static_cast<std::uint16_t>(rows)};
        save.choice.format = format;
        save.handle = platform::dos::create(path(name));
        ASSERT_GE(save.handle, 0);
        writeSaveFormat(save);
        platform::dos::close(save.handle);
        // Checked after close, so the handle is closed even when writing failed.
        ASSERT_FALSE(save.writeFailed);
        // Cleared before the load, so the cells compared afterwards come only from the file.
        clearCanvas();
        ASSERT_TRUE(loadFile(path(name)));
    }
};

// Characters that the cell readers show as spaces.
const std::string kCleanedUp("\0\x07\x08\x09\x0a\x0d\x1a", 7);

TEST_F(FormatRoundTrip, CellFilesGiveBackCanvasPaletteAndFont) {
    for (int width : {80, 160}) {
        SCOPED_TRACE(width);
        useCanvas(width, 70);
        for (const auto& [format, name] : {std::pair{SaveFormat::Binary, "rt.bin"}, std::pair{SaveFormat::Artworx, "rt.adf"}}) {
            SCOPED_TRACE(name);
            randomPicture(67, kCleanedUp);
            std::uint8_t palette[192], font[4096];
            randomLook(palette, font);
            std::copy_n(palette, 192, activePalette);
            std::copy_n(font, 4096, activeFont);
            const std::vector<Cell> saved = canvasCells();
            saveAndLoad(format, 67, name);
            EXPECT_EQ(firstDifference(saved, canvasCells(), std::equal_to<>()), "");
            EXPECT_TRUE(std::equal(palette, palette + 192, activePalette));
            // Glyphs 7 to 9 are the program's own after a load with a font.
            EXPECT_TRUE(std::equal(font, font + 7 * 16, activeFont));
            EXPECT_TRUE(std::equal(font + 10 * 16, font + 4096, activeFont + 10 * 16));
        }
    }
}

TEST_F(FormatRoundTrip, PaletteAndFontFiles) {
    randomPicture(3, kCleanedUp);
    std::uint8_t palette[192], font[4096];
    randomLook(palette, font);
    std::copy_n(palette, 192, activePalette);
    std::copy_n(font, 4096, activeFont);
    const std::vector<Cell> picture = canvasCells();

    for (int i = 0; i < 192; ++i) scratchCanvas[1][i % 80] = blankCell;
    saveAndLoad(SaveFormat::ArtworxPalette, 3, "rt.pal");
    std::fill_n(activePalette, 192, 0);
    ASSERT_TRUE(loadFile(path("rt.pal")));
    EXPECT_TRUE(std::equal(palette, palette + 192, activePalette));

    saveAndLoad(SaveFormat::ArtworxFont, 3, "rt.fnt");
    std::fill_n(activeFont, 4096, 0);
    ASSERT_TRUE(loadFile(path("rt.fnt")));
    EXPECT_TRUE(std::equal(font, font + 7 * 16, activeFont));
    EXPECT_TRUE(std::equal(font + 10 * 16, font + 4096, activeFont + 10 * 16));
    // Each file is one byte longer than its payload: 193 for 192 palette bytes, 4097 for 4096 font
    // bytes.
    EXPECT_EQ(std::filesystem::file_size(path("rt.pal")), 193u);
    EXPECT_EQ(std::filesystem::file_size(path("rt.fnt")), 4097u);
}

// Spaces on black may come back in another foreground: trailing ones are not
// written at all. Text that looks like a colour code is avoided.
TEST_F(FormatRoundTrip, ColourCodeFilesGiveBackTheCanvas) {
    settings.addEofChar = 1;
    const std::string avoid = kCleanedUp + "\x1b@|";
    // Two blanks match even when their foregrounds differ; any other pair must match exactly.
    const auto sameShown = [](Cell a, Cell b) { return isBlank(a) && isBlank(b) ? true : a == b; };
    for (int width : {80, 160}) {
        SCOPED_TRACE(width);
        useCanvas(width, 30);
        for (const auto& [format, name] : {std::pair{SaveFormat::PcBoard, "rt.pcb"}, std::pair{SaveFormat::PipeCode, "rt.an1"}}) {
            SCOPED_TRACE(name);
            randomPicture(20, avoid);
            // Rows ending in blanks of several kinds, and an empty row.
            for (int c = 40; c <= canvasWidth; ++c) canvasCell(c, 3) = Cell{32, static_cast<std::uint8_t>(c % 16)};
            for (int c = 1; c <= canvasWidth; ++c) canvasCell(c, 5) = Cell{32, 0x0C};
            canvasCell(canvasWidth, 6) = Cell{32, 0x40};
            const std::vector<Cell> saved = canvasCells();
            saveAndLoad(format, 20, name);
            EXPECT_EQ(firstDifference(saved, canvasCells(), sameShown), "");
        }
    }
}

// The corpus files in these formats, by the format named in the manifest.
std::map<std::string, std::string> corpusFiles() {
    // Maps the manifest's format names to the extension each copy gets, so loadFile chooses the
    // reader by extension.
    const std::map<std::string, std::string> extensionOf = {
        {"BIN", "BIN"}, {"ADF (ArtWorx)", "ADF"}, {"IDF (iCEDraw)", "IDF"},
        {"PCBoard @X", "PCB"}, {"pipe codes (Mystic)", "AN1"}};
    std::map<std::string, std::string> files;
    std::ifstream manifest(std::string(TESSARY_CORPUS_DIR) + "/MANIFEST.tsv");
    for (std::string line; std::getline(manifest, line);) {
        std::istringstream fields(line);
        std::string name, field, format;
        std::getline(fields, name, '\t');
        // The name is the first field; after five more reads, format holds the sixth.
        for (int i = 0; i < 5; ++i) std::getline(fields, format, '\t');
        if (const auto found = extensionOf.find(format); found != extensionOf.end()) files[name] = found->second;
    }
    return files;
}

using CorpusFormats = FormatRoundTrip;

TEST_F(CorpusFormats, EveryFileLoads) {
    SKIP_WITHOUT_CORPUS();
    useCanvas(80, 600);
    const auto files = corpusFiles();
    ASSERT_FALSE(files.empty()) << "no corpus files found in " << TESSARY_CORPUS_DIR;
    const std::map<std::string, int> knownLines = {
        {"MD-XMAS.IDF", 101}, {"dy-reviv.bin", 522}, {"bs-alove.bin", 59}, {"bs-alove.adf", 59}};
    std::map<std::string, std::vector<Cell>> loaded;
    for (const auto& [name, extension] : files) {
        SCOPED_TRACE(name);
        // The loader refuses read-only files, and the corpus is read-only.
        const std::string copy = writeFile("corpus." + extension, readFile(std::string(TESSARY_CORPUS_DIR) + "/" + name));
        ASSERT_TRUE(loadFile(copy));
        EXPECT_GT(usedLines(), 0);
        if (const auto known = knownLines.find(name); known != knownLines.end()) {
            // Known line counts pin down where the loaded picture ends, not only that something
            // loaded.
            EXPECT_EQ(usedLines(), known->second);
        }
        loaded[name] = canvasCells();
    }
    // The same picture in three formats.
    const auto sameShown = [](Cell a, Cell b) { return isBlank(a) && isBlank(b) ? true : a == b; };
    // The bin and adf copies must match cell for cell; the pcb copy only as shown.
    EXPECT_EQ(firstDifference(loaded["bs-alove.bin"], loaded["bs-alove.adf"], std::equal_to<>()), "");
    EXPECT_EQ(firstDifference(loaded["bs-alove.bin"], loaded["bs-alove.pcb"], sameShown), "");
}

}  // namespace
