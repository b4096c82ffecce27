/*
 * Tests the packed screen image format from both ends: drawPacked decodes a two-byte little-endian
 * count followed by codes into text memory, while parseScreenSource and packScreen turn a layered
 * text source into those codes. Round trips and the built-in catalogue tie the two together: each
 * built-in image must equal its source file packed and must draw exactly that source at its place.
 * The fixture fills every text cell with kUntouched so an unwritten cell can be told from a
 * written one, and resets the machine and global state afterwards; loops call SetUp again so each
 * case starts from clean memory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/packed_image.h"
#include "console/screen_source.h"
#include "core/canvas.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "program/reset_all.h"

using platform::video::cellAt;

namespace {

// A cell no image can write (characters below 32 cannot be drawn).
constexpr Cell kUntouched{0, 0x5A};

class PackedImage : public ::testing::Test {
protected:
    void SetUp() override {
        platform::video::reset();
        Cell* memory = platform::video::textMemory();
        // Fills all kMaxRows rows, not only the visible ones, so a write anywhere in text memory
        // is caught.
        std::fill(memory, memory + platform::video::kColumns * platform::video::kMaxRows, kUntouched);
    }
    void TearDown() override {
        platform::resetMachine();
        resetAll();
    }
};

// Screen cell at a 1-based row and column.
Cell screenCell(int row, int column) { return cellAt(column - 1, row - 1); }

// The characters of a screen row; an unwritten cell reads as a space.
std::string rowText(int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) {
        Cell cell = screenCell(row, c);
        text += cell == kUntouched ? ' ' : static_cast<char>(cell.ch);
    }
    return text;
}

// resize both pads with spaces and cuts, so the result is always exactly length characters; used
// to compare whole 80-column rows.
std::string padded(std::string text, std::size_t length) {
    text.resize(length, ' ');
    return text;
}

// Prepends the count as two bytes, low byte first, as drawPacked reads it; 300, for example, gives
// 0x2C then 0x01. By default the count is the number of codes; a smaller explicit count leaves the
// trailing codes in the buffer but unread.
std::vector<std::uint8_t> withCount(std::vector<std::uint8_t> codes, int count = -1) {
    if (count < 0) count = static_cast<int>(codes.size());
    codes.insert(codes.begin(), {static_cast<std::uint8_t>(count & 0xFF),
                                 static_cast<std::uint8_t>(count >> 8)});
    return codes;
}

struct Expected {
    int row, column;  // relative to the destination, 0-based
    Cell cell;
};

struct DecodeCase {
    const char* what;
    std::vector<std::uint8_t> image;  // with its count
    int row, column;                  // destination, 1-based
    std::vector<Expected> cells;      // every cell written; all others untouched
};

// From the cases: 0-15 set the foreground, 16-23 the background, 24 starts a new line, 25 n writes
// n+1 spaces, 26 n c writes n+1 copies of c, 27 toggles bit 7, 28-31 do nothing, and 32 upwards
// are literal characters. The attribute starts at 0, and a run whose operands lie past the count
// ends the image.
TEST_F(PackedImage, DecodesEveryCode) {
    const DecodeCase cases[] = {
        {"colours, a new line back to the start column", withCount({15, 16, 65, 24, 66}), 3, 31,
         {{0, 0, {'A', 0x0F}}, {1, 0, {'B', 0x0F}}}},
        {"new line after a longer line", withCount({14, 65, 66, 67, 24, 68}), 1, 1,
         {{0, 0, {'A', 14}}, {0, 1, {'B', 14}}, {0, 2, {'C', 14}}, {1, 0, {'D', 14}}}},
        {"the attribute starts black on black", withCount({65}), 5, 5, {{0, 0, {'A', 0}}}},
        {"25 0 writes one space", withCount({7, 25, 0}), 2, 2, {{0, 0, {32, 7}}}},
        {"26 2 196 writes three lines", withCount({7, 26, 2, 196}), 2, 2,
         {{0, 0, {196, 7}}, {0, 1, {196, 7}}, {0, 2, {196, 7}}}},
        {"26 can repeat any character", withCount({9, 26, 1, 65}), 2, 2,
         {{0, 0, {'A', 9}}, {0, 1, {'A', 9}}}},
        {"27 twice leaves the attribute", withCount({15, 27, 27, 65}), 1, 1, {{0, 0, {'A', 0x0F}}}},
        {"27 toggles bit 7", withCount({15, 27, 65, 27, 66}), 1, 1,
         {{0, 0, {'A', 0x8F}}, {0, 1, {'B', 0x0F}}}},
        {"a background keeps foreground and blink", withCount({12, 27, 17, 65}), 1, 1,
         {{0, 0, {'A', 0x9C}}}},
        {"a foreground keeps background and blink", withCount({20, 27, 9, 65}), 1, 1,
         {{0, 0, {'A', 0xC9}}}},
        {"28 to 31 are ignored", withCount({15, 28, 29, 30, 31, 65}), 1, 1, {{0, 0, {'A', 0x0F}}}},
        {"a run cut off by the count ends the image", withCount({15, 65, 26, 5}), 1, 1,
         {{0, 0, {'A', 0x0F}}}},
        {"a space run cut off by the count", withCount({15, 65, 25}), 1, 1, {{0, 0, {'A', 0x0F}}}},
        {"codes past the count are not read", withCount({15, 65, 66}, 2), 1, 1,
         {{0, 0, {'A', 0x0F}}}},
        {"no clipping: column 80 continues on the next row", withCount({15, 65, 66, 24, 67}), 4, 80,
         {{0, 0, {'A', 0x0F}}, {1, -79, {'B', 0x0F}}, {1, 0, {'C', 0x0F}}}},
    };
    // Each case starts from freshly filled memory and checks all 4000 cells, so a stray write
    // anywhere fails it.
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        drawPacked(c.image.data(), c.row, c.column);
        std::vector<Cell> expected(80 * 50, kUntouched);
        // Expected cells are placed by linear offset; in the last case, row +1 and column -79 from
        // row 4 column 80 is row 5 column 1, where B lands because writing runs on through text
        // memory, while 24 returns to column 80 one row below the row the line began on.
        for (const Expected& e : c.cells)
            expected[static_cast<std::size_t>((c.row - 1 + e.row) * 80 + c.column - 1 + e.column)] = e.cell;
        for (int i = 0; i < 80 * 50; ++i)
            ASSERT_EQ(platform::video::textMemory()[i], expected[static_cast<std::size_t>(i)])
                << "row " << i / 80 + 1 << " column " << i % 80 + 1;
    }
    // A run from the last row of the text memory onwards stops at its end.
    SetUp();
    // 26 199 asks for 200 copies, more than the 80 cells left from row 50 column 1.
    std::vector<std::uint8_t> image = withCount({15, 26, 199, 65});
    drawPacked(image.data(), 50, 1);
    EXPECT_EQ(screenCell(49, 80), kUntouched);
    EXPECT_EQ(rowText(50, 1, 80), std::string(80, 'A'));
}

// Packing a small source gives exactly the expected codes.
TEST(ScreenPacker, ChoosesRunsAndColourCodes) {
    // A source starts with a size line of rows and columns, then layers named glyphs, foreground
    // and background with one line per row; short rows are padded. Colour digits are hex, a space
    // in a colour layer gives 0 (see the background cases), and without a foreground layer cells
    // use 7 (the last case).
    struct Case {
        const char* what;
        std::string source;
        std::vector<std::uint8_t> codes;
    };
    // In the first case a run of four equal glyphs becomes 26 3 and the run of two x stays
    // literal. In the second, two 24s step over the empty row, 25 1 stands for two spaces, and a
    // blank on background 1 is written as a literal 32. In the third, background 9 is sent as 27
    // on top of background 1, and going back to background 0 takes both 16 and 27.
    const Case cases[] = {
        {"colours only when they change; repeats as 26, short ones literal",
         "size 1 9\nglyphs\nAB\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80xxC\nforeground\nFF888877E\n",
         {15, 'A', 'B', 8, 26, 3, 196, 7, 'x', 'x', 14, 'C'}},
        {"spaces as 25; trailing black blanks and empty rows dropped",
         "size 4 8\nglyphs\nA    B\n\nC  \n\nforeground\n111111\n\n2226\n\nbackground\n\n\n   1\n\n",
         {1, 'A', 25, 3, 'B', 24, 24, 2, 'C', 25, 1, 6, 17, 32}},
        {"background, blink/bright bit and back",
         "size 1 4\nglyphs\nabcd\nforeground\n7777\nbackground\n19 1\n",
         {7, 17, 'a', 27, 'b', 16, 27, 'c', 17, 'd'}},
        {"a full row of one character", "size 1 80\nglyphs\n" + std::string(80, '#') + "\n",
         {7, 26, 79, '#'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected codes are wrapped by withCount, so the count bytes are checked too.
        EXPECT_EQ(packScreen(parseScreenSource(c.source)), withCount(c.codes));
    }
}

TEST(ScreenPacker, RejectsBadSources) {
    const char* sources[] = {
        "glyphs\nA\n",                               // no size before the layer
        "size 2 3\nglyphs\nABC\n",                   // layer ends early
        "size 1 3\nglyphs\nABCD\n",                  // row too long
        "size 1 3\nglyphs\nA\xE2\x86\x91\n",         // an arrow: code 24, not drawable
        "size 1 3\nglyphs\nA\xF0\x9F\x98\x80\n",     // not in code page 437
        "size 1 3\nglyphs\nABC\nforeground\nFG\n",   // not a colour digit
        "size 1 3\nglyphs\nABC\nglyphs\nABC\n",      // layer twice
        "size 0 3\nglyphs\n\n",                      // bad size
        "size 1 3\nforeground\nFFF\n",               // no glyphs
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        EXPECT_THROW(parseScreenSource(source), std::runtime_error);
    }
}

// The packed image of a mixed source, drawn at row 1 column 1, must reproduce each source cell,
// except that cells the packer dropped may stay untouched only where the source holds a black
// blank.
TEST_F(PackedImage, PackerOutputDecodesToItsSource) {
    // Every kind of cell next to every other: colours, blink, spaces, runs.
    std::string source = "size 3 12\nglyphs\n\xE2\x96\x91\xE2\x96\x91  AAAA  B\n\n zz z\n"
                         "foreground\n12345678ABCD\n\nF0F0F\nbackground\n01234567 89A\n\n0F0F0\n";
    ScreenSource screen = parseScreenSource(source);
    std::vector<std::uint8_t> image = packScreen(screen);
    drawPacked(image.data(), 1, 1);
    for (int r = 0; r < screen.rows; ++r)
        for (int c = 0; c < screen.columns; ++c) {
            if (cellAt(c, r) == kUntouched) EXPECT_TRUE(isBlackBlank(screen.at(r, c))) << r << "," << c;
            else EXPECT_EQ(cellAt(c, r), screen.at(r, c)) << r << "," << c;
        }
    EXPECT_EQ(cellAt(0, 1), kUntouched);  // the empty middle row is not written
}

// Each hyphen is dropped and the character after it upper-cased, so digits stay as they are.
TEST(ScreenPacker, SymbolFromFileName) {
    EXPECT_EQ(screenSymbol("title-screen"), "titleScreen");
    EXPECT_EQ(screenSymbol("help-page-1"), "helpPage1");
}

// One built-in image: the source file's base name, its packed bytes, the function that draws it,
// its 1-based top row and column, and its size in rows and columns.
struct CatalogueEntry {
    const char* file;
    const std::uint8_t* image;
    std::function<void()> draw;
    int row, column, rows, columns;
};

// Built once, on the first call, as a function-local static and kept for the rest of the run.
const std::vector<CatalogueEntry>& catalogue() {
    static const std::vector<CatalogueEntry> entries = {
        {"title-screen", titleScreen, drawTitleScreen, 1, 1, 25, 79},
        {"colour-dialog-screen", colourDialogScreen, drawColourDialogScreen, 1, 1, 25, 79},
        {"colour-picker-screen", colourPickerScreen, drawColourPickerScreen, 15, 19, 7, 43},
        {"help-page-1", helpPage1, [] { drawHelpPage(1); }, 1, 1, 25, 80},
        {"help-page-2", helpPage2, [] { drawHelpPage(2); }, 1, 1, 25, 80},
        {"browser-banner", browserBanner, drawBrowserBanner, 1, 1, 5, 80},
        {"sauce-editor-screen", sauceEditorScreen, drawSauceEditorScreen, 1, 1, 24, 80},
        {"config-screen", configScreen, drawConfigScreen, 1, 1, 25, 80},
        {"fkey-editor-frame", fkeyEditorFrame, drawFkeyEditorFrame, 2, 31, 23, 49},
        {"palette-editor-frame", paletteEditorFrame, drawPaletteEditorFrame, 2, 43, 23, 37},
        {"font-editor-frame", fontEditorFrame, drawFontEditorFrame, 1, 29, 24, 51},
        {"exit-screen", exitScreen, drawExitScreen, 1, 1, 25, 80},
    };
    return entries;
}

ScreenSource loadSource(const std::string& file) {
    std::ifstream in(std::string(TESSARY_DATA_DIR) + "/screens/" + file + ".txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(in.good()) << file;
    return parseScreenSource(text.str());
}

// Each built-in image is its source packed, and draws exactly its source at
// its place: every cell of the source (a black blank at a row's end may stay
// unwritten), nothing outside it, and its last row and column reached.
TEST_F(PackedImage, CatalogueDrawsItsSourcesAtTheirPlaces) {
    for (const CatalogueEntry& entry : catalogue()) {
        SCOPED_TRACE(entry.file);
        SetUp();
        ScreenSource source = loadSource(entry.file);
        ASSERT_EQ(source.rows, entry.rows);
        ASSERT_EQ(source.columns, entry.columns);
        std::vector<std::uint8_t> packed = packScreen(source);
        // The built-in array carries its own length: its first two bytes, low first, plus 2 must
        // match the fresh packing before the whole array is compared with it.
        ASSERT_EQ(packed.size(), 2u + (entry.image[0] | entry.image[1] << 8));
        ASSERT_TRUE(std::equal(packed.begin(), packed.end(), entry.image));
        entry.draw();
        // These record the furthest written source cell, so the check still notices a lost final
        // row or column even though dropped black blanks are allowed.
        int lastRow = 0, lastColumn = 0;
        for (int r = 1; r <= 50; ++r)
            for (int c = 1; c <= 80; ++c) {
                Cell cell = screenCell(r, c);
                // sr and sc are 0-based positions inside the source; a negative or too large value
                // puts the cell outside the image, where it must stay untouched.
                int sr = r - entry.row, sc = c - entry.column;
                bool inside = sr >= 0 && sr < entry.rows && sc >= 0 && sc < entry.columns;
                if (!inside) {
                    ASSERT_EQ(cell, kUntouched) << "row " << r << " column " << c;
                    continue;
                }
                Cell want = source.at(sr, sc);
                if (cell == kUntouched) {
                    ASSERT_TRUE(isBlackBlank(want)) << "row " << r << " column " << c;
                    continue;
                }
                ASSERT_EQ(cell, want) << "row " << r << " column " << c;
                lastRow = std::max(lastRow, sr + 1);
                lastColumn = std::max(lastColumn, sc + 1);
            }
        EXPECT_EQ(lastRow, entry.rows);
        EXPECT_EQ(lastColumn, entry.columns);
    }
}

// True when the screen cell is unwritten or shows a space on black: a cell a
// dialog can write into without the artwork showing through.
bool freeCell(int row, int column) {
    Cell cell = screenCell(row, column);
    return cell == kUntouched || isBlackBlank(cell);
}

// Checks an inclusive column range on one 1-based row.
void expectFree(int row, int fromColumn, int toColumn) {
    for (int c = fromColumn; c <= toColumn; ++c)
        EXPECT_TRUE(freeCell(row, c)) << "row " << row << " column " << c;
}

// Searches whole 80-column rows from fromRow to toRow inclusive.
bool screenHas(const std::string& text, int fromRow, int toRow) {
    for (int r = fromRow; r <= toRow; ++r)
        if (rowText(r, 1, 80).find(text) != std::string::npos) return true;
    return false;
}

// Each drawing starts from clean memory and checks that the artwork leaves room where dialogs
// write later: labels at fixed cells and free blocks for lists, fields and cursors.
TEST_F(PackedImage, ArtworkLeavesTheDialogsTheirCells) {
    drawColourDialogScreen();
    EXPECT_EQ(rowText(8, 14, 11), "Foreground:");
    EXPECT_EQ(rowText(9, 14, 11), "Background:");
    for (int r = 1; r <= 16; ++r) expectFree(r, 2, 10);  // colour list and markers
    for (int r = 8; r <= 9; ++r) expectFree(r, 26, 29);  // typed digits and the cursor

    SetUp();
    drawColourPickerScreen();
    EXPECT_NE(rowText(16, 19, 43).find("foreground"), std::string::npos);
    EXPECT_NE(rowText(21, 19, 43).find("background"), std::string::npos);
    expectFree(17, 25, 56);
    expectFree(19, 25, 56);
    // Row 18 holds a strip where column 2 × colour + 25 shows that colour as its foreground, for
    // example colour 1 at column 27 and colour 15 at column 55.
    for (int colour = 1; colour < 16; ++colour)  // the strip between the markers
        EXPECT_EQ(screenCell(18, 2 * colour + 25).attr & 0x0F, colour);

    SetUp();
    drawSauceEditorScreen();
    EXPECT_TRUE(screenHas("menu", 1, 24));
    for (int r : {3, 6, 9, 12}) expectFree(r, 3, 13);   // labels and markers
    for (int r : {4, 7, 10, 13}) expectFree(r, 5, 40);  // values and input fields

    SetUp();
    drawConfigScreen();
    for (int r = 8; r <= 17; ++r) expectFree(r, 3, 80);
    EXPECT_EQ(rowText(25, 1, 4), "pgdn");
    expectFree(25, 7, 7);

    SetUp();
    drawExitScreen();
    EXPECT_NE(rowText(15, 1, 80).find("Tessary v0.20Beta[r1]"), std::string::npos);
    EXPECT_NE(rowText(15, 1, 80).find("vornmalek"), std::string::npos);
    EXPECT_NE(rowText(16, 1, 80).find("@tessary.example"), std::string::npos);
    for (int r = 18; r <= 24; ++r) expectFree(r, 1, 80);  // the DOS prompt comes back on row 19

    SetUp();
    drawBrowserBanner();
    EXPECT_EQ(screenCell(6, 1), kUntouched);  // the browser's own line follows
}

// Rows are compared padded to 80 columns, so trailing cells must read as spaces, whether written
// or untouched.
TEST_F(PackedImage, HelpPagesShowTheCommandLists) {
    const std::string hr = "\xC4";
    drawHelpPage(1);
    EXPECT_EQ(rowText(1, 27, 29), "[" + hr + " Quick Command Reference " + hr + "]");
    EXPECT_EQ(rowText(2, 1, 80), std::string(80, '\xC4'));
    EXPECT_EQ(rowText(3, 1, 80), padded(" EDITING KEYS :" + std::string(28, ' ') + "ATTRIBUTE KEYS :", 80));
    EXPECT_EQ(rowText(6, 1, 80),
              padded("  CTRL+F1-F10 . Switch To FKey Set #11-20   CTRL+LEFT ... Decrease FG Color", 80));
    EXPECT_EQ(rowText(15, 1, 80),
              padded("  BACKSP/DELETE Remove One Character        CTRL+K ...... Line Drawing Mode", 80));
    EXPECT_EQ(rowText(22, 1, 80), padded("  CTRL+PRNTSCRN Fullscreen Editor", 80));
    EXPECT_EQ(rowText(24, 1, 80), std::string(80, '\xC4'));
    EXPECT_EQ(rowText(25, 56, 23), ".. page 1/2 % pgdn/pgup");
    // Colours of a command line and of the footer.
    struct Colour {
        int row, column;
        std::uint8_t attr;
    };
    // Spot checks of attributes at fixed cells, since rowText compares characters only.
    for (Colour c : {Colour{3, 2, 7}, {3, 15, 8}, {4, 3, 15}, {4, 10, 8}, {4, 17, 7}, {4, 45, 15},
                     {4, 56, 8}, {4, 59, 7}, {1, 27, 8}, {1, 30, 7}, {25, 56, 8}, {25, 59, 7},
                     {25, 64, 15}, {25, 65, 7}, {25, 66, 15}, {25, 68, 8}, {25, 70, 7},
                     {25, 74, 8}, {25, 75, 7}})
        EXPECT_EQ(screenCell(c.row, c.column).attr, c.attr) << c.row << "," << c.column;

    SetUp();
    drawHelpPage(2);
    EXPECT_EQ(rowText(3, 1, 80), padded(" ARTWORX COMMANDS :" + std::string(21, ' ') + " DRAWING TOOLS :", 80));
    EXPECT_EQ(rowText(4, 1, 80),
              padded("  ALT+F ....... 8x16 Font Editor          ALT+N ....... Drawing Tool Menu", 80));
    EXPECT_EQ(rowText(11, 1, 80),
              padded("  ALT+K ....... Function Key Editor       LEFT ........ 1st Colour (Foreground)", 80));
    EXPECT_EQ(rowText(21, 1, 80), padded("  ALT+X ....... Exit To DOS               ALT+[ ALT+] . Zoom Out, In", 80));
    EXPECT_EQ(rowText(9, 1, 80), padded("  ALT+O ....... Configuration             ALT+0 ....... Grid And Guides", 80));
    EXPECT_EQ(rowText(15, 1, 80), padded("  ALT+S ....... Save Screen               ALT+' ....... Reference Picture", 80));
    EXPECT_EQ(rowText(22, 1, 80), padded("  ALT+` ....... Chat (Drawing Together)   CTRL+L ...... Block Letters", 80));
    EXPECT_EQ(rowText(19, 1, 80), padded("  ALT+G ....... Global Commands           ALT+. ....... Session Pictures", 80));
    EXPECT_EQ(rowText(25, 56, 23), ".. page 2/2 % pgdn/pgup");
    for (int r : {7, 13}) expectFree(r, 1, 40);
    expectFree(23, 1, 80);  // the row a short terminal leaves out
    for (Colour c : {Colour{4, 43, 15}, {4, 49, 8}, {4, 57, 7}, {3, 42, 7}})
        EXPECT_EQ(screenCell(c.row, c.column).attr, c.attr) << c.row << "," << c.column;
}

TEST_F(PackedImage, FramesFollowTheirLayouts) {
    const std::string hr = "\xC4";
    drawFkeyEditorFrame();
    EXPECT_EQ(rowText(2, 31, 49), "\xDA" + std::string(47, '\xC4') + "\xBF");
    EXPECT_NE(rowText(3, 31, 49).find("Function Key Editor"), std::string::npos);
    EXPECT_EQ(rowText(4, 31, 1) + rowText(4, 79, 1), "\xC3\xB4");
    EXPECT_EQ(rowText(21, 31, 1) + rowText(21, 79, 1), "\xC3\xB4");
    EXPECT_NE(rowText(22, 31, 49).find("ARROWS"), std::string::npos);
    EXPECT_NE(rowText(23, 31, 49).find("Reset Keys"), std::string::npos);
    EXPECT_EQ(screenCell(10, 50), (Cell{32, 8}));  // the interior is cleared in dark grey

    SetUp();
    drawPaletteEditorFrame();
    EXPECT_EQ(rowText(24, 43, 37), "\xC0" + std::string(35, '\xC4') + "\xD9");
    EXPECT_NE(rowText(23, 43, 37).find("Intensity"), std::string::npos);

    // The font editor frame follows layout.canvasTop: for top 1 or 2 its corner sits on that row,
    // its bottom 23 rows lower, and nothing below it is written.
    for (int top : {1, 2}) {
        SCOPED_TRACE(top);
        SetUp();
        layout.canvasTop = top;
        drawFontEditorFrame();
        int bottom = top + 23;
        EXPECT_EQ(screenCell(top, 29), (Cell{0xDA, 8}));
        EXPECT_EQ(rowText(bottom, 29, 51),
                  "\xC0" + std::string(31, '\xC4') + "[z/x:Switch view]" + hr + "\xD9");
        for (auto [column, attr] : {std::pair{61, 8}, {62, 15}, {64, 15}, {65, 8}, {66, 7}, {78, 8}})
            EXPECT_EQ(screenCell(bottom, column).attr, attr) << column;  // [z/x:Switch view]
        EXPECT_NE(rowText(top + 1, 29, 51).find("Tessary Font Editor"), std::string::npos);
        EXPECT_EQ(screenCell(bottom + 1, 29), kUntouched);
    }
}

}  // namespace
