#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include "art_fixture.h"
#include "console/vga_look.h"
#include "loading/load_context.h"
#include "loading/load_file.h"
#include "loading/xbin_reader.h"
#include "core/page_store.h"

namespace {

std::string header(int width, int height, int fontHeight, int flags) {
    return std::string("XBIN\x1A", 5) + char(width & 0xFF) + char(width >> 8) + char(height & 0xFF) +
           char(height >> 8) + char(fontHeight) + char(flags);
}

class XbinReader : public ArtFixture {
protected:
    // Loads bytes as NAME.XB; a marker cell shows whether the page was touched.
    bool load(const std::string& bytes) {
        canvasCell(5, 5) = Cell{'M', 0x1F};
        return loadFile(last, writeFile("PIC.XB", bytes));
    }
    LoadContext last;  // the last load
};

TEST_F(XbinReader, CompressedRunsOfEveryKindFillLinesAcrossTheirEnds) {
    // Width 3: a raw pair, a character run, an attribute run and a cell run.
    std::string data = header(3, 3, 16, XbinCompressed);
    data += std::string("\x00" "A\x1E", 3);          // 1 raw cell
    data += std::string("\x41" "B\x17\x27", 4);      // 2 x 'B', attributes 17, 27
    data += std::string("\x82\x4E" "CDE", 5);         // 3 characters in attribute 4E
    data += std::string("\xC2" "F\x5A", 3);          // 3 x 'F' in 5A
    ASSERT_TRUE(load(data));
    const Cell expected[9] = {{'A', 0x1E}, {'B', 0x17}, {'B', 0x27}, {'C', 0x4E}, {'D', 0x4E},
                              {'E', 0x4E}, {'F', 0x5A}, {'F', 0x5A}, {'F', 0x5A}};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(canvasCell(i % 3 + 1, i / 3 + 1), expected[i]) << i;
    EXPECT_EQ(canvasCell(4, 1), blankCell);
    EXPECT_EQ(canvasCell(5, 5), blankCell);
}

TEST_F(XbinReader, PaletteGoesToTheTextColoursAndFontIntoTheActiveFont) {
    std::string palette(48, '\0'), font(256 * 8, '\0');
    palette[3 * 1 + 0] = 63;                       // colour 1: red
    palette[3 * 6 + 2] = 40;                       // colour 6 lives in DAC register 20
    font[8 * 'A' + 0] = char(0x81);
    font[8 * 'A' + 7] = char(0xFF);
    ASSERT_TRUE(load(header(80, 1, 8, XbinHasPalette | XbinHasFont) + palette + font + "A\x07"));
    EXPECT_EQ(activePalette[3 * 1], 63);
    EXPECT_EQ(activePalette[3 * 20 + 2], 40);
    // An 8-line font keeps its lines; the rest of each 16-line glyph is empty.
    EXPECT_EQ(activeFont[16 * 'A'], 0x81);
    EXPECT_EQ(activeFont[16 * 'A' + 7], 0xFF);
    EXPECT_EQ(activeFont[16 * 'A' + 8], 0);
    EXPECT_EQ(last.xbinFont.height, 8);
    EXPECT_EQ(canvasCell(1, 1), (Cell{'A', 7}));
}

TEST_F(XbinReader, DamagedFilesAreRefusedWithAReasonAndThePageUntouched) {
    struct Case { const char* name; std::string bytes; const char* reason; };
    const Case cases[] = {
        {"short", std::string("XBIN\x1A\x50", 6), "cut short"},
        {"signature", header(80, 1, 16, 0).replace(0, 4, "XBIM"), "no XBIN signature"},
        {"no width", header(0, 1, 16, 0), "width of 0"},
        {"font height 0", header(80, 1, 0, XbinHasFont), "font height 0"},
        {"font height 33", header(80, 1, 33, XbinHasFont), "font height 33"},
        {"palette", header(80, 1, 16, XbinHasPalette) + std::string(47, '\0'), "palette is cut short"},
        {"font", header(80, 1, 16, XbinHasFont) + std::string(4095, '\0'), "font is cut short"},
        {"512 glyphs", header(80, 1, 16, XbinHasFont | XbinFont512) + std::string(8192, '\0'), "512"},
        {"10 lines", header(80, 1, 10, XbinHasFont) + std::string(2560, '\0'), "10 lines high"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(load(c.bytes));
        EXPECT_NE(last.refusal.find(c.reason), std::string::npos) << last.refusal;
        EXPECT_EQ(canvasCell(5, 5), (Cell{'M', 0x1F}));
    }
    // A conversion takes any font as stored.
    last.xbinAcceptsAnyFont = true;
    std::string font(512 * 10, '\0');
    font[10 * (256 + 'A')] = 0x3C;
    ASSERT_TRUE(load(header(80, 1, 10, XbinHasFont | XbinFont512) + font + "A\x0F"));
    EXPECT_EQ(last.xbinFont.glyphs, 512);
    EXPECT_EQ(last.xbinFont.bits[10 * (256 + 'A')], 0x3C);
}

TEST_F(XbinReader, PicturesBeyondTheCanvasAndShortDataStayInside) {
    // 200 columns, more lines than the canvas, cells cut off in the middle.
    std::string cells;
    for (int i = 0; i < 200 * 30; ++i) cells += std::string{'x', '\x1F'};
    ASSERT_TRUE(load(header(200, 40, 16, 0) + cells));
    EXPECT_EQ(canvasCell(80, 25), (Cell{'x', 0x1F}));
    EXPECT_EQ(pageFile(currentPage).cut.fileLines, 40);
    EXPECT_EQ(pageFile(currentPage).cut.fileColumns, 200);
    EXPECT_EQ(pageFile(currentPage).cut.keptColumns, 80);
    ASSERT_TRUE(load(header(80, 3, 16, 0) + std::string("ab" "c", 3)));
    EXPECT_EQ(canvasCell(1, 1), (Cell{'a', 'b'}));
    EXPECT_EQ(canvasCell(2, 1), blankCell);
    EXPECT_FALSE(pageFile(currentPage).cut.cut());
}

// XBin cells are the picture as stored: the characters the binary formats
// blank (0, 7, 8, 9, 10, 13, 26) stay, in raw and in compressed cells.
TEST_F(XbinReader, EveryCharacterOfTheCellsIsKept) {
    const std::string kept("\x00\x07\x08\x09\x0A\x0D\x1A", 7);
    std::string raw;
    for (char ch : kept) raw += {ch, '\x1E'};
    std::string compressed("\x86\x1E", 2);  // one attribute, seven characters
    compressed += kept;
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed);
        ASSERT_TRUE(load(header(7, 1, 16, packed ? XbinCompressed : 0) + (packed ? compressed : raw)));
        for (int c = 1; c <= 7; ++c)
            EXPECT_EQ(canvasCell(c, 1), (Cell{static_cast<std::uint8_t>(kept[c - 1]), 0x1E})) << c;
    }
}

// bs-alove.xb and bs-alove.bin hold one picture; the XBin keeps 9 cells of
// character 0 where the binary twin has spaces.
TEST_F(XbinReader, TheCorpusXbinHoldsItsOwnCellsBesideItsBinaryTwin) {
    SKIP_WITHOUT_CORPUS();
    useCanvas(80, 100);
    const std::string binary = readFile(std::string(TESSARY_CORPUS_DIR) + "/bs-alove.bin");
    LoadContext load;
    ASSERT_TRUE(readIntoPage(load, editorPage, std::string(TESSARY_CORPUS_DIR) + "/bs-alove.xb", {}, true));
    EXPECT_EQ(load.xbinHeader.height, 59);
    int zeros = 0;
    for (int l = 1; l <= 59; ++l)
        for (int c = 1; c <= 80; ++c) {
            const std::size_t at = static_cast<std::size_t>((l - 1) * 80 + c - 1) * 2;
            const Cell twin{static_cast<std::uint8_t>(binary[at]), static_cast<std::uint8_t>(binary[at + 1])};
            const Cell cell = canvasCell(c, l);
            if (cell == twin) continue;
            ASSERT_EQ(cell, (Cell{0, twin.attr})) << c << "," << l;
            ASSERT_EQ(twin.ch, ' ') << c << "," << l;
            ++zeros;
        }
    EXPECT_EQ(zeros, 9);
}

// Files of gigabytes (sparse: holes read as zeros) are read in blocks, only
// as far as the canvas reaches; their sizes do not wrap at 32 bits.
TEST_F(XbinReader, HugeFilesLoadInBoundedMemoryWithTheirWholeSize) {
    const std::uint64_t sizes[] = {3ull << 30, 5ull << 30};
    for (const std::uint64_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string name = path("HUGE.XB");
        writeFile("HUGE.XB", header(80, 65535, 16, 0) + "A\x1F");
        std::filesystem::resize_file(name, size - 128);
        {
            SauceRecord sauce;
            sauce.dataType = 6;
            sauce.tInfo1 = 80;
            std::ofstream out(name, std::ios::binary | std::ios::app);
            out << record(sauce);
        }
        ASSERT_EQ(std::filesystem::file_size(name), size);
        ASSERT_TRUE(loadFile(name));
        EXPECT_EQ(pageFile(currentPage).dataSize, size - 128);
        EXPECT_EQ(canvasCell(1, 1), (Cell{'A', 0x1F}));
        EXPECT_EQ(canvasCell(2, 1), (Cell{0, 0}));
        EXPECT_EQ(canvasCell(80, 25), (Cell{0, 0}));
        EXPECT_EQ(pageFile(currentPage).cut.fileLines, 65535);
        std::filesystem::remove(name);
    }
}

}  // namespace
