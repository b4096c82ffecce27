/*
 * Tests the rectangle operations on canvas cells (colour and character fill, erase, replace, text
 * alignment, case change and outline) on an 80 x 30 canvas, and checks the character mirror tables
 * against the shapes of the 8x16 VGA font. Each table-driven test writes cells with canvasCell or
 * put, calls one operation on a BlockRect built by rect(), and reads the result back with text()
 * or lineCells(). Cases in a loop reuse the same cells, so each case first writes every cell it
 * later checks. The mirror tests use no canvas: they look only at the font bytes and the two
 * mirror functions.
 */
#include "blocks/block_operations.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "blocks/cell_commands.h"
#include "blocks/floating_block.h"
#include "editing/character_mirror.h"
#include "editing/editing_fixture.h"
#include "platform/standard_data.h"

namespace {

class BlockOperationsTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        start(80, 30);
    }
    static BlockRect rect(int left, int top, int width, int height) {
        return BlockRect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                         static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
    }
    // Copies columns from..to of one line, both ends included, as a pointer range, so it needs
    // that line's cells to lie one after another in memory.
    static std::vector<Cell> lineCells(int line, int from, int to) {
        return std::vector<Cell>(&canvasCell(from, line), &canvasCell(to, line) + 1);
    }
};

// One fill case: cell is the attribute both test cells start with, current the colour handed to
// fillRect, expected the attribute both must end with.
struct ColourCase {
    const char* name;
    bool ice;
    unsigned part;
    std::uint8_t cell;
    std::uint8_t current;
    std::uint8_t expected;
};

// Without iCE, bit 7 is blink and goes with the foreground: cell 0x1E and current 0x8C give
// background 1, foreground C and blink, so 0x9C. With iCE, bit 7 is background brightness, so cell
// 0x9E and current 0x0C keep the 9 and give 0x9C.
TEST_F(BlockOperationsTest, FillTakesTheChosenHalfOfTheAttributeInEitherColourMode) {
    const ColourCase cases[] = {
        {"attribute", false, AttributePart, 0x9E, 0x4C, 0x4C},
        {"foreground, blink bit comes with it", false, ForegroundPart, 0x1E, 0x8C, 0x9C},
        {"foreground, blink bit of the cell goes", false, ForegroundPart, 0x9E, 0x0C, 0x1C},
        {"foreground with iCE keeps the bright background", true, ForegroundPart, 0x9E, 0x0C, 0x9C},
        {"foreground with iCE ignores bit 7 of the colour", true, ForegroundPart, 0x1E, 0x8C, 0x1C},
        {"background keeps the blink bit", false, BackgroundPart, 0x8E, 0x40, 0xCE},
        {"background never takes the blink bit", false, BackgroundPart, 0x0E, 0xC0, 0x4E},
        {"background with iCE takes the bright background", true, BackgroundPart, 0x0E, 0xC0, 0xCE},
        {"background with iCE clears a bright background", true, BackgroundPart, 0x8E, 0x40, 0x4E},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The 'z' of the colour cell is never written by a colour part, so x and y must survive
        // every case.
        canvasCell(3, 2) = Cell{'x', c.cell};
        canvasCell(4, 2) = Cell{'y', c.cell};
        fillRect(rect(3, 2, 2, 1), c.part, Cell{'z', c.current}, c.ice);
        EXPECT_EQ(canvasCell(3, 2), (Cell{'x', c.expected}));
        EXPECT_EQ(canvasCell(4, 2), (Cell{'y', c.expected}));
    }
}

TEST_F(BlockOperationsTest, FillCharacterAndEraseStayInsideTheRectangle) {
    for (int line = 1; line <= 4; ++line) put(1, line, "abcdef");
    fillRect(rect(2, 2, 3, 2), CharacterPart, Cell{'#', 0x4F}, false);
    EXPECT_EQ(text(1, 1, 6), "abcdef");
    EXPECT_EQ(text(2, 1, 6), "a###ef");
    EXPECT_EQ(text(3, 1, 6), "a###ef");
    EXPECT_EQ(text(4, 1, 6), "abcdef");
    EXPECT_EQ(canvasCell(3, 3).attr, 7);
    eraseRect(rect(5, 1, 2, 4));
    EXPECT_EQ(text(1, 1, 6), "abcd  ");
    EXPECT_EQ(text(4, 1, 6), "abcd  ");
    EXPECT_EQ(canvasCell(6, 4), blankCell);
}

TEST_F(BlockOperationsTest, ReplaceMatchesTheTopLeftCellIncludingItself) {
    struct Case {
        const char* name;
        bool ice;
        CellPart match;
        unsigned parts;
        std::vector<Cell> before;   // columns 1.. of line 1; column 1 is the reference
        std::vector<Cell> after;
    };
    // Foreground without iCE counts bit 7, so 0x84 does not match the reference 0x04 and stays;
    // with iCE it matches and keeps bit 7, giving 0x8E. Background without iCE ignores blink: 0x91
    // matches 0x14's background 1 and becomes 0xA1.
    const Case cases[] = {
        {"attribute", false, AttributePart, AttributePart,
         {{'a', 7}, {'b', 7}, {'c', 0x17}, {'d', 7}},
         {{'a', 0x2E}, {'b', 0x2E}, {'c', 0x17}, {'d', 0x2E}}},
        {"character with attribute", false, CharacterPart, CharacterPart | AttributePart,
         {{'a', 7}, {'b', 7}, {'a', 0x17}},
         {{'*', 0x2E}, {'b', 7}, {'*', 0x2E}}},
        {"character to attribute", false, CharacterPart, AttributePart,
         {{'a', 7}, {'b', 7}, {'a', 0x17}},
         {{'a', 0x2E}, {'b', 7}, {'a', 0x2E}}},
        {"attribute to character", false, AttributePart, CharacterPart,
         {{'a', 0x17}, {'b', 0x17}, {'c', 7}},
         {{'*', 0x17}, {'*', 0x17}, {'c', 7}}},
        {"foreground 4 only, not background 4", false, ForegroundPart, ForegroundPart,
         {{'a', 0x04}, {'b', 0x14}, {'c', 0x41}, {'d', 0x84}},
         {{'a', 0x0E}, {'b', 0x1E}, {'c', 0x41}, {'d', 0x84}}},
        {"foreground with iCE: bit 7 is not foreground", true, ForegroundPart, ForegroundPart,
         {{'a', 0x04}, {'b', 0x84}},
         {{'a', 0x0E}, {'b', 0x8E}}},
        {"background without iCE ignores the blink bit", false, BackgroundPart, BackgroundPart,
         {{'a', 0x14}, {'b', 0x91}, {'c', 0x21}},
         {{'a', 0x24}, {'b', 0xA1}, {'c', 0x21}}},
        {"background with iCE tells bright from dark", true, BackgroundPart, BackgroundPart,
         {{'a', 0x14}, {'b', 0x91}},
         {{'a', 0x24}, {'b', 0x91}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.before.size(); ++i) canvasCell(static_cast<int>(i) + 1, 1) = c.before[i];
        // The reference is column 1 of the rectangle, so it is replaced too; parts says which
        // halves of '*' on 0x2E are written.
        replaceInRect(rect(1, 1, static_cast<int>(c.before.size()), 1), c.match, c.parts, Cell{'*', 0x2E}, c.ice);
        EXPECT_EQ(lineCells(1, 1, static_cast<int>(c.before.size())), c.after);
    }
}

TEST_F(BlockOperationsTest, AlignmentMovesEachLinesTextAndBlanksTheRest) {
    struct Case {
        const char* name;
        int width;
        TextAlignment alignment;
        const char* before;
        const char* after;
    };
    // Free space is width minus text length: "AB" in 7 leaves 5, split 2 left and 3 right; "ABC"
    // in 6 leaves 3, split 2 left and 1 right.
    const Case cases[] = {
        {"centre, odd width, odd free space: extra column right", 7, TextAlignment::Centre, "AB     ", "  AB   "},
        {"centre, even width, odd free space: extra column left", 6, TextAlignment::Centre, "ABC   ", "  ABC "},
        {"centre, even width, even free space", 6, TextAlignment::Centre, "   AB ", "  AB  "},
        {"left keeps inner spaces", 8, TextAlignment::Left, "  A B   ", "A B     "},
        {"right", 8, TextAlignment::Right, " A B    ", "     A B"},
        {"a line of spaces stays", 5, TextAlignment::Right, "     ", "     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bars mark what lies outside the rectangle: columns 1 and 2, and the 10 - width
        // columns after it, must stay bars.
        put(1, 3, "||||||||||||");
        put(3, 3, c.before);
        alignText(rect(3, 3, c.width, 1), c.alignment);
        EXPECT_EQ(text(3, 1, 12), std::string("||") + c.after + std::string(10 - c.width, '|'));
    }
}

TEST_F(BlockOperationsTest, AlignmentBlanksColouredSpacesButKeepsTheTextsColours) {
    // Text already at the right edge: the characters stay, the leading
    // coloured spaces become blank cells; a space inside the text keeps its colour.
    canvasCell(1, 1) = Cell{' ', 0x40};
    canvasCell(2, 1) = Cell{' ', 0x40};
    canvasCell(3, 1) = Cell{'A', 0x1F};
    canvasCell(4, 1) = Cell{' ', 0x50};
    canvasCell(5, 1) = Cell{'B', 0x2F};
    alignText(rect(1, 1, 5, 1), TextAlignment::Right);
    EXPECT_EQ(lineCells(1, 1, 5),
              (std::vector<Cell>{blankCell, blankCell, {'A', 0x1F}, {' ', 0x50}, {'B', 0x2F}}));
}

TEST_F(BlockOperationsTest, CaseChangesTouchOnlyTheAsciiLetters) {
    // '@' and '[' sit just outside A to Z and '`' and '{' just outside a to z, so a range check
    // that is off by one would change them.
    const std::string sample = "aZ9\x84\x8E{@`[";
    struct Case {
        CaseChange change;
        std::string expected;
    };
    const Case cases[] = {
        {CaseChange::Upper, "AZ9\x84\x8E{@`["},
        {CaseChange::Lower, "az9\x84\x8E{@`["},
        {CaseChange::Invert, "Az9\x84\x8E{@`["},
    };
    for (const Case& c : cases) {
        put(1, 5, sample);
        // Only column 1 is coloured; a case change must leave its attribute as it was.
        canvasCell(1, 5).attr = 0x1E;
        changeCase(rect(1, 5, static_cast<int>(sample.size()), 1), c.change);
        EXPECT_EQ(text(5, 1, static_cast<int>(sample.size())), c.expected);
        EXPECT_EQ(canvasCell(1, 5).attr, 0x1E);
    }
}

TEST_F(BlockOperationsTest, OutlineUsesTheBoxOfTheCurrentSetOrOfSetOne) {
    // Sets 2 to 4 outline with their own first six characters; any other set with set 1's.
    struct Case {
        int set;
        int expectedSet;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 1}, {20, 1}};
    editorState.currentAttr = 0x1B;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        clearCanvas();
        put(1, 1, "xxxxxx");
        put(1, 2, "xxxxxx");
        put(1, 3, "xxxxxx");
        editorState.fkeySet = static_cast<std::uint8_t>(c.set);
        // Sets are counted from 1 while functionKeySets is indexed from 0. As the checks below use
        // it, box[0] to box[3] are the top-left, top-right, bottom-left and bottom-right corners,
        // box[4] the horizontal and box[5] the vertical line.
        const std::uint8_t* box = functionKeySets[c.expectedSet - 1];
        auto row = [](std::uint8_t a, std::uint8_t b, std::uint8_t d) { return std::string{char(a), char(b), char(d)}; };

        // outlineBlock reads the global blockRect. Edge cells take the current attribute 0x1B; the
        // middle cell keeps its 'x' and attribute 7.
        blockRect = rect(2, 1, 3, 3);   // 3 x 3: corners, lines, an untouched middle
        outlineBlock();
        EXPECT_EQ(text(1, 2, 4), row(box[0], box[4], box[1]));
        EXPECT_EQ(text(2, 2, 4), row(box[5], 'x', box[5]));
        EXPECT_EQ(text(3, 2, 4), row(box[2], box[4], box[3]));
        EXPECT_EQ(canvasCell(3, 1).attr, 0x1B);
        EXPECT_EQ(canvasCell(3, 2).attr, 7);

        blockRect = rect(10, 1, 2, 2);   // 2 x 2: the four corners only
        outlineBlock();
        // Only two columns are compared, so the third character built by row() is cut off.
        EXPECT_EQ(text(1, 10, 11), row(box[0], box[1], ' ').substr(0, 2));
        EXPECT_EQ(text(2, 10, 11), row(box[2], box[3], ' ').substr(0, 2));

        blockRect = rect(20, 5, 5, 1);   // one line: horizontal characters only
        outlineBlock();
        EXPECT_EQ(text(5, 20, 24), std::string(5, char(box[4])));

        blockRect = rect(30, 5, 1, 4);   // one column: vertical characters only
        outlineBlock();
        for (int line = 5; line <= 8; ++line) EXPECT_EQ(canvasCell(30, line), (Cell{box[5], 0x1B}));

        blockRect = rect(40, 5, 1, 1);   // one cell: a horizontal character
        outlineBlock();
        EXPECT_EQ(canvasCell(40, 5), (Cell{box[4], 0x1B}));
    }
}

// Where a box-drawing or block glyph touches the edges of its cell: pixels in
// the top row, the bottom row, the left column and the right column.
struct Arms {
    // Counts of lit pixels along each edge of the glyph, not just whether the edge is touched.
    int up, down, left, right;
    friend bool operator==(const Arms&, const Arms&) = default;
};
// Each glyph is 16 bytes, one per pixel row, with bit 7 as the leftmost pixel and bit 0 the
// rightmost. Up and down count the lit pixels of the first and last rows; left and right count the
// rows whose outer pixel is lit.
Arms armsOf(std::uint8_t ch) {
    const std::uint8_t* glyph = vgaFont8x16 + ch * 16;
    Arms arms{__builtin_popcount(glyph[0]), __builtin_popcount(glyph[15]), 0, 0};
    for (int row = 0; row < 16; ++row) {
        arms.left += glyph[row] >> 7;
        arms.right += glyph[row] & 1;
    }
    return arms;
}

// Applying a mirror twice must give back every one of the 256 codes; the counts pin how many codes
// each table changes.
TEST(MirrorTables, PairsAreTheirOwnInverseAndTouchOnlyTheirCharacters) {
    int horizontal = 0, vertical = 0;
    for (int c = 0; c < 256; ++c) {
        const auto ch = static_cast<std::uint8_t>(c);
        EXPECT_EQ(horizontalMirror(horizontalMirror(ch)), ch);
        EXPECT_EQ(verticalMirror(verticalMirror(ch)), ch);
        horizontal += horizontalMirror(ch) != ch;
        vertical += verticalMirror(ch) != ch;
    }
    EXPECT_EQ(horizontal, 52);
    EXPECT_EQ(vertical, 32);
    const std::uint8_t ascii[][2] = {{'(', ')'}, {'\'', '`'}, {'/', '\\'}, {'<', '>'}, {'[', ']'}, {'{', '}'}};
    for (const auto& pair : ascii) EXPECT_EQ(horizontalMirror(pair[0]), pair[1]);
    EXPECT_EQ(verticalMirror('/'), '\\');
    EXPECT_EQ(verticalMirror('?'), 168);
    EXPECT_EQ(verticalMirror('!'), 173);
    EXPECT_EQ(verticalMirror('('), '(');
}

TEST(MirrorTables, BoxAndBlockCharactersTurnIntoTheirMirroredShape) {
    // Mirrored left to right, a glyph's left and right arms swap and its top
    // and bottom stay; top to bottom, the other way round.
    for (int c = 176; c <= 223; ++c) {
        const auto ch = static_cast<std::uint8_t>(c);
        SCOPED_TRACE(c);
        const Arms arms = armsOf(ch);
        if (horizontalMirror(ch) != ch) {
            EXPECT_EQ(armsOf(horizontalMirror(ch)), (Arms{arms.up, arms.down, arms.right, arms.left}));
        }
        // Codes 220 and 223 are left out of the arm check; the half-block check below covers 220
        // and its vertical mirror by which half of the cell holds their rows.
        if (verticalMirror(ch) != ch && c != 220 && c != 223) {
            EXPECT_EQ(armsOf(verticalMirror(ch)), (Arms{arms.down, arms.up, arms.left, arms.right}));
        }
    }
    // The half blocks fill the other half of the cell.
    auto rowsInTopHalf = [](std::uint8_t ch) {
        int top = 0, bottom = 0;
        for (int row = 0; row < 16; ++row) (row < 8 ? top : bottom) += vgaFont8x16[ch * 16 + row] != 0;
        return top - bottom;
    };
    EXPECT_LT(rowsInTopHalf(220), 0);
    EXPECT_GT(rowsInTopHalf(verticalMirror(220)), 0);
    // Reverses the bits of each row of glyph 221 and requires its horizontal mirror to match that
    // row pixel for pixel.
    for (int row = 0; row < 16; ++row) {
        std::uint8_t reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (vgaFont8x16[221 * 16 + row] & (1 << bit)) reversed |= static_cast<std::uint8_t>(0x80 >> bit);
        EXPECT_EQ(vgaFont8x16[horizontalMirror(221) * 16 + row], reversed);
    }
}

}  // namespace
