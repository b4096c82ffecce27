/*
 * Tests pipe-code text: pipeToCells turns a string with |-codes into coloured cells, starting from
 * attribute 7, and writePrompt, writePipe and writeAt put text on the screen double at 1-based
 * columns and rows. The screen tests clear to 0x4E first so the cells each writer leaves alone can
 * be told apart.
 */
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "console/pipe_text.h"
#include "console_fixture.h"

namespace {

using Runs = std::vector<std::pair<std::string, int>>;  // text, attribute

struct PipeCase {
    std::string text;
    Runs expected;
};

// Per the cases, | with two decimal digits sets the foreground for 0-15, the background for 16-23
// (17 is background 1), or backgrounds 8-15 for 24-31, whose top bit is bit 7. |B or |b with a hex
// digit sets the background, |A or |a takes the next byte as the whole attribute, and anything
// that is not a number counts as 0.
const PipeCase kPipeCases[] = {
    {"|04Really Quit |08(|15Y|08/|15n|08/|15s|08): ",
     {{"Really Quit ", 4}, {"(", 8}, {"Y", 15}, {"/", 8}, {"n", 15}, {"/", 8}, {"s", 15}, {"): ", 8}}},
    {"a||b", {{"a|b", 7}}},
    {"||", {{"||", 7}}},              // too short to be a code
    {"ab|", {{"ab|", 7}}},            // last character
    {"a|1", {{"a|1", 7}}},            // second-to-last character
    {"|B4 F:", {{" F:", 0x47}}},
    {"|b1x", {{"x", 0x17}}},
    {std::string("|A\x1Fhi"), {{"hi", 0x1F}}},
    {std::string("|a\x70x"), {{"x", 0x70}}},
    {"|XYz", {{"z", 0}}},             // letters give colour 0: black foreground
    {"|17|Bqz", {{"z", 0x07}}},       // B and a non-digit: black background
    {"|14|24x", {{"x", 0x8E}}},       // 24-31 set bit 7 too
    {"|B7|1F|32x", {{"x", 0x70}}},    // "1F" is not a number: foreground 0; 32 changes nothing
    {"|01a|B2b|15c", {{"a", 1}, {"b", 0x21}, {"c", 0x2F}}},
};

// Groups consecutive cells with the same attribute into one run, so the expectations list text
// once per colour change.
Runs toRuns(const std::vector<Cell>& cells) {
    Runs runs;
    for (const Cell& cell : cells) {
        if (runs.empty() || runs.back().second != cell.attr) runs.push_back({"", cell.attr});
        runs.back().first += static_cast<char>(cell.ch);
    }
    return runs;
}

}  // namespace

TEST(PipeToCells, ConvertsCodesAndPlainCharacters) {
    for (const PipeCase& c : kPipeCases) EXPECT_EQ(toRuns(pipeToCells(c.text)), c.expected) << c.text;
}

TEST(PipeToCells, StopsAt127Cells) {
    EXPECT_EQ(pipeToCells(std::string(200, 'x')).size(), 127u);
}

using PipeOutput = ConsoleTest;

// At row 3 column 5, the four cells before the text keep 0x4E, the text takes its code's colour,
// the rest of the row up to column 80 is blanked in 7, and row 4 is untouched; the cursor ends
// just after the text, 0-based column 6 row 2.
TEST_F(PipeOutput, WritePromptBlanksTheRestOfTheRowAndPlacesTheCursor) {
    platform::video::clearScreen(0x4E);
    writePrompt("|15Hi", 5, 3, true);
    EXPECT_EQ(screenText(1, 3, 8), "    Hi  ");
    EXPECT_EQ(attrAt(4, 3), 0x4E);
    EXPECT_EQ(attrAt(5, 3), 15);
    EXPECT_EQ(attrAt(7, 3), 7);
    EXPECT_EQ(attrAt(80, 3), 7);
    EXPECT_EQ(attrAt(1, 4), 0x4E);
    EXPECT_EQ(platform::video::cursorColumn(), 6);
    EXPECT_EQ(platform::video::cursorRow(), 2);
    EXPECT_TRUE(platform::video::cursorVisible());
}

TEST_F(PipeOutput, WritePromptCutsAtColumn80) {
    writePrompt("abc", 79, 1, false);
    EXPECT_EQ(screenText(79, 1, 2), "ab");
    EXPECT_EQ(screenText(1, 2, 1), " ");
}

// Unlike writePrompt, nothing after the text is blanked.
TEST_F(PipeOutput, WritePipeWritesOnlyItsCells) {
    platform::video::clearScreen(0x4E);
    writePipe("|02ok", 10, 2, false);
    EXPECT_EQ(screenText(9, 2, 4), " ok ");
    EXPECT_EQ(attrAt(10, 2), 2);
    EXPECT_EQ(attrAt(12, 2), 0x4E);
}

TEST_F(PipeOutput, WriteAtCutsTo80CharactersAndTheScreensEnd) {
    writeAt(1, 1, 0x1F, std::string(100, 'x'));
    EXPECT_EQ(screenText(80, 1, 1), "x");
    EXPECT_EQ(attrAt(80, 1), 0x1F);
    EXPECT_EQ(screenText(1, 2, 1), " ");
    const int last = platform::video::kMaxRows;
    writeAt(78, last, 0x1F, "abcdef");   // the last three cells of the text memory
    EXPECT_EQ(screenText(77, last, 4), " abc");
    writeAt(1, last + 1, 0x1F, "past the end");   // off the screen: nothing
    writeAt(1, 0, 0x1F, "before the start");
    EXPECT_EQ(screenText(1, 1, 2), "xx");
}

TEST_F(PipeOutput, CursorShapes) {
    showCursor(false);
    EXPECT_FALSE(platform::video::cursorVisible());
    showCursor(true);
    EXPECT_EQ(platform::video::cursorStart(), 5);
    EXPECT_EQ(platform::video::cursorEnd(), 6);
}
