/*
 * Drives the letter tool through the editing fixture by pushing 16-bit key codes, then checks the
 * canvas cell by cell against setText. setText is the same layout function the tool draws with, so
 * each test says where the text should land instead of listing cells. The tests cover the font
 * chooser, one undo step per word, outline styles, growing the picture past its last line and
 * cutting at the canvas edge. The command-line test runs the program binary with a temporary data
 * folder and compares the bytes it writes with setText's layout.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include "../editing/editing_fixture.h"
#include "../program/program_files.h"
#include "editing/change_history.h"
#include "letters/letter_setting.h"
#include "letters/letter_tool.h"
#include "letters/shipped_fonts.h"
#include "saving/tdf_writer.h"

namespace {

// Where a key has a character, the low byte of its code holds it (0x0D for Enter, 0x08 for
// Backspace, 0x20 for Space); Home and Down have zero there.
constexpr std::uint16_t kCtrlL = 0x260C, kEnter = 0x1C0D, kBackspace = 0x0E08, kSpace = 0x3920, kEsc = 0x011B,
                        kCtrlZ = 0x2C1A, kHome = 0x4700, kDown = 0x5000;

// Every character gets the same high byte, 0x1E, with the character below it: 'H' (0x48) gives
// 0x1E48 and '2' gives 0x1E32.
std::uint16_t keyOf(char ch) { return static_cast<std::uint16_t>(0x1E00 | static_cast<std::uint8_t>(ch)); }

// Reads the shipped font file again on each call and returns the font at that zero-based index;
// at() throws std::out_of_range if the file holds fewer fonts.
LetterFont shippedFont(std::size_t number) { return readTdf(shippedFontFile()).fonts.at(number); }

class LetterToolTest : public EditingTest {
protected:
    // Space and newline go in as the named Space and Enter codes, and any other character goes
    // through keyOf.
    static void type(const std::string& keys) {
        for (char ch : keys) press(ch == ' ' ? kSpace : ch == '\n' ? kEnter : keyOf(ch));
    }
    // The canvas must show text set at (column, line) over a blank page, and
    // nothing else in the rectangle it covers.
    static void expectSet(const LetterFont& font, const std::string& text, std::uint8_t attr, OutlineStyle style,
                          int column, int line) {
        const SetLetters set = setText(font, text, attr, style);
        // A zero width would make both loops check nothing and let the test pass without looking
        // at the canvas.
        ASSERT_GT(set.width, 0);
        for (int y = 0; y < set.height; ++y)
            for (int x = 0; x < set.width; ++x) {
                const SetCell& cell = set.at(x, y);
                EXPECT_EQ(canvasCell(column + x, line + y), cell.drawn ? cell.cell : blankCell)
                    << "column " << column + x << " line " << line + y;
            }
    }
};

TEST_F(LetterToolTest, CtrlLChoosesAFontAndTypingSetsTheWordAsTheFontDrawsIt) {
    // The arguments are the canvas width and lines; the picture itself starts 25 lines tall, as
    // the outline test asserts.
    start(80, 100);
    editorState.currentAttr = 0x1B;
    place(5, 3);
    // Ctrl+L, the chooser: the second shipped font (colour), Enter.
    for (std::uint16_t key : {kCtrlL, kHome, kDown, kEnter}) ASSERT_TRUE(platform::keyboard::push(key));
    // All four keys are queued before a single main-loop pass, so that one pass opens the chooser,
    // goes to the first font, steps down one and accepts.
    mainLoopPass();
    ASSERT_TRUE(lettersActive());
    EXPECT_EQ(letterChoice().font.name, "TESSFIRE");
    EXPECT_NE(statusBarText().find("|14T|"), std::string::npos);   // the status bar's tool mark
    type("HI 2");
    expectSet(letterChoice().font, "HI 2", 0x1B, OutlineStyle::Single, 5, 3);
    // The cursor stands after the last letter and its spacing.
    const SetLetters set = setText(letterChoice().font, "HI 2", 0x1B, OutlineStyle::Single);
    // The column is the start, plus the width of the set text, plus the font's spacing. For
    // example, a width of 20 with spacing 1 puts the cursor at 26.
    EXPECT_EQ(column(), 5 + set.width + letterChoice().font.spacing);
    EXPECT_EQ(line(), 3);

    // Enter: a new row of letters under the first, from its column.
    type("\nOK");
    // The check treats both rows as one layout, which shows that Enter starts the second row at
    // column 5, under the first, rather than at the cursor's column.
    expectSet(letterChoice().font, "HI 2\nOK", 0x1B, OutlineStyle::Single, 5, 3);

    // Esc ends the letters: typing types again.
    press(kEsc);
    EXPECT_FALSE(lettersActive());
    EXPECT_EQ(statusBarText().find("|14T|"), std::string::npos);
}

// Typing after a Backspace stays in the same word, so "CX" is undone as a whole.
TEST_F(LetterToolTest, EachWordIsOneUndoStepAndBackspaceTakesBackTheLastLetter) {
    start(80, 100);
    place(1, 1);
    startLetters({shippedFont(0), OutlineStyle::Single});
    type("AB CD");
    expectSet(shippedFont(0), "AB CD", 0x07, OutlineStyle::Single, 1, 1);
    press(kBackspace);
    expectSet(shippedFont(0), "AB C", 0x07, OutlineStyle::Single, 1, 1);
    type("X");
    expectSet(shippedFont(0), "AB CX", 0x07, OutlineStyle::Single, 1, 1);

    press(kCtrlZ);   // the word "CX" goes as one step
    expectSet(shippedFont(0), "AB", 0x07, OutlineStyle::Single, 1, 1);
    // The undo message is read straight from text memory on the row above layout.bottomRow; 13
    // cells is the length of the expected text.
    const Cell* row = platform::video::textMemory() + (layout.bottomRow - 1) * platform::video::kColumns;
    std::string said;
    for (int i = 0; i < 13; ++i) said += static_cast<char>(row[i].ch);
    EXPECT_EQ(said, "Undo: letters");
    EXPECT_EQ(canvasCell(10, 1), blankCell);
    press(kCtrlZ);   // and "AB" as another
    for (int c = 1; c <= 20; ++c) EXPECT_EQ(canvasCell(c, 1), blankCell) << c;
}

TEST_F(LetterToolTest, OutlineLettersTakeTheStyleAndLettersPastThePictureGrowIt) {
    start(80, 100);
    ASSERT_EQ(editorPage.file.picture.height, 25);
    place(1, 24);
    startLetters({shippedFont(2), OutlineStyle::Double});
    type("OK");
    expectSet(shippedFont(2), "OK", 0x07, OutlineStyle::Double, 1, 24);
    EXPECT_EQ(canvasCell(1, 24).ch, 0xC9);   // a double-line corner
    // The picture grows only as far as the letters reach, and undoing the word shrinks it back to
    // 25 lines.
    EXPECT_EQ(editorPage.file.picture.height, 26);
    press(kCtrlZ);
    EXPECT_EQ(editorPage.file.picture.height, 25);
}

TEST_F(LetterToolTest, LettersAtTheCanvasEdgeAreCutThere) {
    start(80, 30);
    // The start is one cell in from the bottom-right corner of the 80 by 30 canvas, so only a 2 by
    // 2 corner of the M can land.
    place(79, 29, 0, 6);
    startLetters({shippedFont(0), OutlineStyle::Single});
    type("M");
    const SetLetters m = setText(shippedFont(0), "M", 7, OutlineStyle::Single);
    EXPECT_EQ(canvasCell(79, 29), m.at(0, 0).cell);
    EXPECT_EQ(canvasCell(80, 30), m.at(1, 1).drawn ? m.at(1, 1).cell : blankCell);
    // The cursor stops at the last column and does not move past it.
    EXPECT_EQ(column(), 80);
}

// The command line: the picture written to standard output as the letters
// set it (a binary file is the cells themselves).
TEST(LettersCommand, WritesTheTextSetInTheFontAndListsTheFonts) {
    // The temporary folder is both the working directory and XDG_DATA_HOME, so only fonts created
    // in it can be found.
    test_files::TempDir dir;
    // No fonts of the user's own.
    const std::string setup = "XDG_DATA_HOME='" + dir.path.string() + "'";
    // The two words become two rows, laid out below as "Hi 5\nOK", and the lower-case font name
    // tessline selects shipped font 2.
    const auto run = test_files::run(TESSARY_EXE, "/LETTERS:TESSARY:tessline /STYLE:ROUNDED /ATTR:1e /CONVERT:BIN "
                                                  "/NOSAUCE 'Hi 5' OK",
                                     dir.path, setup);
    ASSERT_EQ(run.exitCode, 0);
    const SetLetters set = setText(shippedFont(2), "Hi 5\nOK", 0x1E, OutlineStyle::Rounded);
    std::string expected;
    // BIN output holds, row by row, one character byte and then one attribute byte for each cell;
    // undrawn cells are written as blankCell.
    for (const SetCell& cell : set.cells) {
        const Cell c = cell.drawn ? cell.cell : blankCell;
        expected += static_cast<char>(c.ch);
        expected += static_cast<char>(c.attr);
    }
    EXPECT_EQ(run.output, expected);

    // A font file of the user's: in the fonts folder, or by its path; a font of it by number.
    const std::filesystem::path folder = dir.path / "tessary" / "fonts";
    std::filesystem::create_directories(folder);
    // The file holds two fonts, and ":2" picks the second of them, shippedFont(2), so the
    // numbering after the colon starts at 1.
    const std::vector<std::uint8_t> mine = writeTdf({shippedFont(0), shippedFont(2)});
    std::ofstream(folder / "Mine.tdf", std::ios::binary)
        .write(reinterpret_cast<const char*>(mine.data()), static_cast<std::streamsize>(mine.size()));
    // Without /ATTR, undrawn cells come out as a space in attribute 7.
    std::string outline;
    for (const SetCell& cell : setText(shippedFont(2), "AB", 7, OutlineStyle::Single).cells) {
        outline += static_cast<char>(cell.drawn ? cell.cell.ch : ' ');
        outline += static_cast<char>(cell.drawn ? cell.cell.attr : 7);
    }
    for (const std::string& font : {std::string("MINE:2"), (folder / "Mine.tdf").string() + ":2"}) {
        const auto own = test_files::run(TESSARY_EXE, "/LETTERS:" + font + " /CONVERT:BIN /NOSAUCE AB", dir.path, setup);
        EXPECT_EQ(own.exitCode, 0) << font;
        EXPECT_EQ(own.output, outline) << font;
    }

    const auto list = test_files::run(TESSARY_EXE, "/FONTS", dir.path, setup);
    EXPECT_EQ(list.exitCode, 0);
    for (const char* name : {"TESSBLOCK", "TESSFIRE", "TESSLINE", "Mine.tdf"})
        EXPECT_NE(list.output.find(name), std::string::npos) << name;

    // Each of these must exit with 3: an unknown font, no text, an unknown output format and an
    // unknown outline style.
    for (const char* bad : {"/LETTERS:NOSUCH /CONVERT:ANS HI", "/LETTERS:TESSBLOCK /CONVERT:ANS",
                            "/LETTERS:TESSBLOCK /CONVERT:NOPE HI", "/LETTERS:TESSLINE /STYLE:WAVY /CONVERT:ANS HI"})
        EXPECT_EQ(test_files::run(TESSARY_EXE, bad, dir.path, setup).exitCode, 3) << bad;
}

}  // namespace
