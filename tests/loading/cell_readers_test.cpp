/*
 * Tests the readers for pictures stored as cells (plain binary, Artworx and iCEDraw) and for
 * palette and font files. Each test writes bytes through the fixture, loads them with loadFile,
 * and checks the canvas, activePalette, activeFont and the page's cut record. patternCell gives
 * every cell index a known value, so any expected cell follows from its column and line. SetUp
 * fills the palette with 0x2A and the font with 0x55, so a test can tell which tables a load
 * replaced. Icedraw builds word streams with run records, and table builds seeded palette and font
 * bytes.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "art_fixture.h"
#include "console/vga_look.h"
#include "loading/load_file.h"
#include "core/page_store.h"

namespace {

// Cell number i of a test picture: letters in varying attributes.
Cell patternCell(int i) {
    // The character cycles through the 26 capitals and the attribute is i*7 mod 256: i = 27 gives
    // 'B' with attribute 189. Since 7 is odd, attributes repeat only every 256 cells.
    return Cell{static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(i * 7 % 256)};
}

// Two bytes per cell, character first and attribute second, so cellBytes(3) is 6 bytes.
std::string cellBytes(int cells) {
    std::string bytes;
    for (int i = 0; i < cells; ++i) {
        bytes += static_cast<char>(patternCell(i).ch);
        bytes += static_cast<char>(patternCell(i).attr);
    }
    return bytes;
}

std::string table(int size, int seed) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // Every byte stays in 0..63. Tables with different seeds differ at every byte, because the
    // seeds' difference is not a multiple of 64.
    for (int i = 0; i < size; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((i * 13 + seed) % 64);
    return bytes;
}

// 192 bytes are 64 entries of 3 bytes; 4096 font bytes are 256 glyphs of 16 bytes, as the glyph
// offsets (7 * 16 and so on) below use them.
std::string palette(int seed = 1) { return table(192, seed); }
std::string font(int seed = 2) { return table(4096, seed); }

std::string bytesOf(const std::uint8_t* p, int n) { return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)); }

// Lines of the canvas that hold anything but blank cells.
int usedLines() {
    // Scans up from the last line (lines are 1-based) and returns the lowest line holding a
    // non-blank cell, or 0 for a blank canvas.
    for (int l = canvasLines; l >= 1; --l)
        if (std::any_of(canvas[l], canvas[l] + canvasWidth, [](Cell c) { return c != blankCell; })) return l;
    return 0;
}

class CellReaders : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        // Known fill values, so a load that leaves a table alone can be checked against them.
        std::fill_n(activePalette, 192, 0x2A);
        std::fill_n(activeFont, 4096, 0x55);
    }

    // The canvas holds the pattern picture in lines 1..lines over the whole width.
    static void expectPattern(int lines) {
        // Cell (c, l) must be pattern index (l - 1) * canvasWidth + c - 1, so the picture wraps at
        // the canvas width. usedLines then proves nothing was drawn below.
        for (int l = 1; l <= lines; ++l)
            for (int c = 1; c <= canvasWidth; ++c)
                ASSERT_EQ(canvasCell(c, l), patternCell((l - 1) * canvasWidth + c - 1)) << "column " << c << " line " << l;
        EXPECT_EQ(usedLines(), lines);
    }
};

TEST_F(CellReaders, BinaryLinesFromTheDataSize) {
    struct Case {
        int width, canvasLines;
        std::string file;
        int lines;
        int cutFrom = 0;  // the file's lines when the picture was cut
    };
    // Only the id is set; the other fields stay zero.
    const SauceRecord sauce = [] {
        SauceRecord r{};
        std::memcpy(r.id, "SAUCE", 5);
        return r;
    }();
    const std::vector<Case> cases = {
        {80, 30, cellBytes(2000), 25},
        {160, 30, cellBytes(2000), 12},
        {80, 30, cellBytes(79), 0},
        {80, 30, cellBytes(160) + "\x1a" + record(sauce), 2},
        {80, 10, cellBytes(2000), 10, 25},
        {160, 60, cellBytes(160 * 55), 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " columns, " + std::to_string(c.file.size()) + " bytes");
        useCanvas(c.width, c.canvasLines);
        ASSERT_TRUE(loadFile(writeFile("pic.bin", c.file)));
        expectPattern(c.lines);
        // A binary picture has no palette, so the fill value stays.
        EXPECT_EQ(bytesOf(activePalette, 192), std::string(192, 0x2A));
        // Stays 0 unless the picture had more lines than the canvas.
        EXPECT_EQ(pageFile(currentPage).cut.fileLines, c.cutFrom);
    }
}

// After the 0x01 byte come 192 palette bytes, 4096 font bytes, then cells. 80*3+40 cells draw 3
// full lines and drop the 40-cell remainder.
TEST_F(CellReaders, ArtworxTakesPaletteAndFontThenLines) {
    // The key is what follows the last "."; the page's name is the file's.
    ASSERT_TRUE(loadFile(writeFile("my.pic.adf", "\x01" + palette() + font() + cellBytes(80 * 3 + 40))));
    expectPattern(3);
    EXPECT_EQ(pageFile(currentPage).fileName, "my.pic.adf");
    EXPECT_EQ(bytesOf(activePalette, 192), palette());
    // The interface glyphs 7, 8 and 9 replace the file's.
    EXPECT_EQ(bytesOf(activeFont, 7 * 16), font().substr(0, 7 * 16));
    // Bytes 112..159 are glyphs 7 to 9.
    EXPECT_NE(bytesOf(activeFont + 7 * 16, 48), font().substr(7 * 16, 48));
    // From glyph 10 (byte 160) on, the file's font is kept.
    EXPECT_EQ(bytesOf(activeFont + 10 * 16, 4096 - 160), font().substr(160));

    // With 79 cells no line is drawn, yet the file's palette is still taken.
    ASSERT_TRUE(loadFile(writeFile("short.adf", "\x01" + palette(5) + font(6) + cellBytes(79))));
    EXPECT_EQ(usedLines(), 0);
    EXPECT_EQ(bytesOf(activePalette, 192), palette(5));
}

TEST_F(CellReaders, ArtworxHeaderCutShortLoadsNothing) {
    // The font is cut off after 100 of its 4096 bytes, so neither the cells nor the palette are
    // taken.
    ASSERT_TRUE(loadFile(writeFile("cut.adf", "\x01" + palette() + font().substr(0, 100))));
    EXPECT_EQ(usedLines(), 0);
    EXPECT_EQ(bytesOf(activePalette, 192), std::string(192, 0x2A));
}

// The first 7 controls (0, 7, 8, 9, 10, 13, 26) become spaces and keep their attribute; 27, 1 and
// 255 stay as they are.
TEST_F(CellReaders, CellFormatsCleanUpControlCharacters) {
    std::string file = cellBytes(80);
    const char controls[] = {0, 7, 8, 9, 10, 13, 26, 27, 1, static_cast<char>(255)};
    // Byte 2*i is the character byte of cell i.
    for (int i = 0; i < 10; ++i) file[static_cast<std::size_t>(2 * i)] = controls[i];
    ASSERT_TRUE(loadFile(writeFile("ctl.bin", file)));
    for (int i = 0; i < 10; ++i) {
        const std::uint8_t expected = i < 7 ? 32 : static_cast<std::uint8_t>(controls[i]);
        EXPECT_EQ(canvasCell(i + 1, 1), (Cell{expected, patternCell(i).attr})) << i;
    }
}

// An iCEDraw stream: header, then words.
struct Icedraw {
    // A 4-byte header of 0x04 and "1.4" (the explicit length keeps the string from ending early),
    // then 8 zero bytes: 12 bytes before the first word.
    std::string bytes = std::string("\x04" "1.4", 4) + std::string(8, '\0');
    // Little-endian: 500 is written as 0xF4, 0x01.
    Icedraw& word(int w) {
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>(w >> 8);
        return *this;
    }
    // The character goes in the low byte and the attribute in the high byte.
    Icedraw& cell(std::uint8_t ch, std::uint8_t attr) { return word(ch | attr << 8); }
    // A run is the word 1, a count, then the cell to repeat.
    Icedraw& run(int count, std::uint8_t ch, std::uint8_t attr) { return word(1).word(count).cell(ch, attr); }
};

// 16 colours of 3 bytes.
std::string icedrawPalette() { return table(48, 9); }

TEST_F(CellReaders, IcedrawRunsFontAndPalette) {
    useCanvas(80, 300);
    Icedraw file;
    file.run(2000, ' ', 0x1F).cell('Q', 0x4E).word(0).cell(13, 0x21).run(15919 - 2003, 'x', 0x07);
    ASSERT_TRUE(loadFile(writeFile("pic.idf", file.bytes + font() + icedrawPalette())));
    EXPECT_EQ(canvasCell(1, 1), (Cell{' ', 0x1F}));
    EXPECT_EQ(canvasCell(80, 25), (Cell{' ', 0x1F}));
    EXPECT_EQ(canvasCell(1, 26), (Cell{'Q', 0x4E}));
    EXPECT_EQ(canvasCell(2, 26), (Cell{' ', 7}));     // the word 0
    EXPECT_EQ(canvasCell(3, 26), (Cell{' ', 0x21}));  // character 13 cleaned up
    EXPECT_EQ(canvasCell(79, 199), (Cell{'x', 7}));
    EXPECT_EQ(canvasCell(80, 199), blankCell);
    EXPECT_EQ(bytesOf(activeFont + 10 * 16, 4096 - 160), font().substr(160));
    const std::string colours = icedrawPalette();
    // Colour c lands at DAC entry colourDacIndex[c], 3 bytes per entry.
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(bytesOf(activePalette + colourDacIndex[c] * 3, 3), colours.substr(static_cast<std::size_t>(c) * 3, 3)) << c;
    // Entries that no text colour maps to keep the fill value.
    EXPECT_EQ(activePalette[6 * 3], 0x2A);   // entry 6 is not a text colour's
    EXPECT_EQ(activePalette[40 * 3], 0x2A);
}

TEST_F(CellReaders, IcedrawOnAWideCanvasFillsEightyColumns) {
    useCanvas(160, 250);
    Icedraw file;
    // The 81st 'w' wraps to (1, 2), not (81, 1): the stream is laid out 80 columns wide on a
    // 160-column canvas.
    file.run(81, 'w', 0x17).run(15919 - 81, 'v', 0x17);
    ASSERT_TRUE(loadFile(writeFile("pic.idf", file.bytes + font() + icedrawPalette())));
    EXPECT_EQ(canvasCell(80, 1), (Cell{'w', 0x17}));
    EXPECT_EQ(canvasCell(81, 1), blankCell);
    EXPECT_EQ(canvasCell(1, 2), (Cell{'w', 0x17}));
    EXPECT_EQ(canvasCell(2, 2), (Cell{'v', 0x17}));
}

// A stream cut short leaves the rest of the grid blank and the font and
// palette as they were; a run past the canvas stops at its last line.
TEST_F(CellReaders, IcedrawShortStreamsAndLongRuns) {
    // A run with its count but no cell draws nothing more, and a stray last byte is ignored. A
    // 7-byte file is shorter than the header. 65535 cells at 80 columns make 820 lines (65535 / 80
    // = 819.2, rounded up), of which the 25-line canvas keeps 25. A blank run past the canvas does
    // not mark the page cut.
    struct Case {
        const char* name;
        std::string bytes;
        int lines;
        int cutFrom = 0;  // the stream's lines when the picture was cut
    };
    const std::vector<Case> cases = {
        {"stream ends", Icedraw().run(100, 'a', 0x12).cell('b', 0x12).bytes, 2},
        {"run cut after its count", Icedraw().cell('a', 0x12).word(1).word(500).bytes, 1},
        {"odd byte", Icedraw().cell('a', 0x12).bytes + "z", 1},
        {"header only", Icedraw().bytes.substr(0, 7), 0},
        {"run beyond the canvas", Icedraw().run(65535, 'a', 0x12).bytes, 25, 820},
        {"blank run beyond the canvas", Icedraw().cell('a', 0x12).run(65535, ' ', 7).bytes, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadFile(writeFile("cut.idf", c.bytes)));
        EXPECT_EQ(usedLines(), c.lines);
        EXPECT_EQ(pageFile(currentPage).cut.fileLines, c.cutFrom);
        // These streams end before any font or palette, so both tables keep their fill.
        EXPECT_EQ(bytesOf(activePalette, 192), std::string(192, 0x2A));
        EXPECT_EQ(activeFont[100], 0x55);
    }
}

// The clean-up covers the grid's 200 lines; a run that overshoots the grid
// keeps its characters below them.
TEST_F(CellReaders, IcedrawCleansUpTheGridLines) {
    useCanvas(80, 300);
    Icedraw file;
    // Cells 0..15,917 hold x, then 161 cells of character 0 from line 199, column 79.
    file.run(15918, 'x', 0x07).run(161, 0, 0x12);
    ASSERT_TRUE(loadFile(writeFile("over.idf", file.bytes)));
    EXPECT_EQ(canvasCell(78, 199), (Cell{'x', 7}));
    for (const auto& [column, line] : {std::pair{79, 199}, std::pair{1, 200}, std::pair{80, 200}})
        EXPECT_EQ(canvasCell(column, line), (Cell{' ', 0x12})) << column << ", " << line;
    EXPECT_EQ(canvasCell(1, 201), (Cell{0, 0x12}));
    EXPECT_EQ(canvasCell(79, 201), (Cell{0, 0x12}));
    EXPECT_EQ(canvasCell(80, 201), blankCell);
}

// A bare table, the table after a 0x01 byte, and a table with extra trailing bytes all load the
// same table. A short file replaces only as many bytes as it holds and keeps the rest.
TEST_F(CellReaders, PaletteAndFontFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string palette, font;  // expected tables afterwards
    };
    const std::string oldPalette(192, 0x2A), oldFont(4096, 0x55);
    const std::vector<Case> cases = {
        {"pal", palette(), palette(), oldFont},
        {"pal", "\x01" + palette(), palette(), oldFont},
        {"pal", palette().substr(0, 100), palette().substr(0, 100) + oldPalette.substr(100), oldFont},
        {"pal", palette() + "zz", palette(), oldFont},
        {"fnt", font(), oldPalette, font()},
        {"fnt", "\x01" + font(), oldPalette, font()},
        {"fnt", font().substr(0, 10), oldPalette, font().substr(0, 10) + oldFont.substr(10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.bytes.size()) + " bytes");
        // Refilled per case, since the previous case replaced a table.
        std::fill_n(activePalette, 192, 0x2A);
        std::fill_n(activeFont, 4096, 0x55);
        // A picture is loaded first so the test can check that the look file leaves it and the
        // page name alone.
        ASSERT_TRUE(loadFile(writeFile("pic.bin", cellBytes(80))));
        ASSERT_TRUE(loadFile(writeFile(std::string("look.") + c.name, c.bytes)));
        EXPECT_EQ(bytesOf(activePalette, 192), c.palette);
        // A font file's glyphs 7 to 9 give way to the interface glyphs.
        EXPECT_EQ(bytesOf(activeFont, 112), c.font.substr(0, 112));
        EXPECT_EQ(bytesOf(activeFont + 160, 4096 - 160), c.font.substr(160));
        // The picture and the page name stay.
        EXPECT_EQ(canvasCell(80, 1), patternCell(79));
        EXPECT_EQ(pageFile(currentPage).fileName, "pic.bin");
    }
}

}  // namespace
