/*
 * Tests the readers for @X colour codes (.PCB) and pipe colour codes (.AN1). Each CodeCase writes
 * its bytes under its extension, loads them onto the fixture's 80 x 25 canvas and checks only the
 * cells it lists. Further tests put codes where the reader fetches its next block, and check where
 * drawing stops on a canvas too small for the text.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "art_fixture.h"
#include "loading/load_file.h"
#include "loading/load_context.h"

namespace {

// Column and line are 1-based, as canvasCell takes them.
struct CellAt {
    int column, line;
    std::uint8_t ch, attr;
};

struct CodeCase {
    const char* name;
    const char* extension;
    std::string bytes;
    std::vector<CellAt> cells;
};

// Canvas 80 x 25.
const std::vector<CodeCase> kCases = {
    {"PcbWhiteOnBlue", "PCB", "@X1FA", {{1, 1, 'A', 0x1F}, {2, 1, ' ', 7}}},
    {"PcbLowerCaseXIsText", "PCB", "@x1FA", {{1, 1, '@', 7}, {2, 1, 'x', 7}, {5, 1, 'A', 7}}},
    {"PcbLowerCaseDigitAddsNothing", "PCB", "@X1fA", {{1, 1, 'A', 0x10}}},
    {"PcbBadFirstDigitKeepsAttribute", "PCB", "@X10@XZ5A", {{1, 1, 'A', 0x15}}},
    {"PcbBlinkBackground", "PCB", "@X8EA@X07B", {{1, 1, 'A', 0x8E}, {2, 1, 'B', 7}}},
    {"PcbCodeAtEndOfFile", "PCB", "A@X", {{1, 1, 'A', 7}, {2, 1, ' ', 7}}},
    {"PcbEscDropped", "PCB", "\x1b[1mA", {{1, 1, '[', 7}, {3, 1, 'm', 7}, {4, 1, 'A', 7}}},
    {"PcbStreamRules", "PCB", "@X1EA\r\nB\tC\x1a" "D", {{1, 2, 'B', 0x1E}, {9, 2, 'C', 0x1E}, {10, 2, ' ', 7}}},
    {"PcbSpacesTakeTheAttribute", "PCB", std::string("@X4F \0A", 7), {{1, 1, ' ', 0x4F}, {2, 1, ' ', 0x4F}}},
    {"PipeForegroundKeepsBackground", "AN1", "|17|15A", {{1, 1, 'A', 0x1F}}},
    {"PipeBackgroundKeepsForeground", "AN1", "|12|17A", {{1, 1, 'A', 0x1C}}},
    {"PipeBackgroundWithBlinkBit", "AN1", "|31|00A", {{1, 1, 'A', 0xF0}}},
    {"PipeBEqualsSixteenPlusDigit", "AN1", "|B4A|20B", {{1, 1, 'A', 0x47}, {2, 1, 'B', 0x47}}},
    {"PipeLowerCaseB", "AN1", "|b9A", {{1, 1, 'A', 0x97}}},
    {"PipeFourIsNoCode", "AN1", "|40A", {{1, 1, '|', 7}, {2, 1, '4', 7}, {4, 1, 'A', 7}}},
    {"PipeLettersAreText", "AN1", "|CLA", {{1, 1, '|', 7}, {2, 1, 'C', 7}, {4, 1, 'A', 7}}},
    {"PipeBadNumberCountsAsZero", "AN1", "|17|3XA", {{1, 1, 'A', 0x10}}},
    {"PipeValueAbove31ChangesNothing", "AN1", "|14|39A", {{1, 1, 'A', 0x0E}}},
    {"PipeBarAtEndOfFile", "AN1", "A|", {{1, 1, 'A', 7}, {2, 1, '|', 7}}},
    {"PipeEscDropped", "AN1", "\x1b" "A", {{1, 1, 'A', 7}}},
};

// Combines the fixture's canvas with one CodeCase per run.
class ColourCodeReaderCases : public ArtFixture, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ColourCodeReaderCases, DrawsCells) {
    const CodeCase& c = GetParam();
    ASSERT_TRUE(loadFile(writeFile(std::string("case.") + c.extension, c.bytes)));
    for (const CellAt& cell : c.cells)
        EXPECT_EQ(canvasCell(cell.column, cell.line), (Cell{cell.ch, cell.attr}))
            << "column " << cell.column << " line " << cell.line;
}

// Each run is named after its case's name.
INSTANTIATE_TEST_SUITE_P(Bytes, ColourCodeReaderCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ColourCodeReader = ArtFixture;

// Codes that straddle the points where the stream loop reads its next block.
TEST_F(ColourCodeReader, CodesAcrossBlockBoundaries) {
    useCanvas(80, 500);
    // Offsets sit just before 16384 and 32768, so a code is split across the points where reading
    // continues. Codes are not drawn, so 'Q' lands on cell offset: 16380 = 204*80 + 60 is (61,
    // 205). 'R' lands on the next cell.
    for (int offset : {16380, 16381, 16382, 16383, 16384, 32765, 32766}) {
        SCOPED_TRACE(offset);
        ASSERT_TRUE(loadFile(writeFile("blocks.pcb", std::string(offset, '.') + "@X4EQ@X07R" + std::string(50, '.'))));
        EXPECT_EQ(canvasCell(offset % 80 + 1, offset / 80 + 1), (Cell{'Q', 0x4E}));
        // |20 sets background 4 and |14 sets foreground 14, giving 0x4E as the @X4E code does.
        ASSERT_TRUE(loadFile(writeFile("blocks.an1", std::string(offset, '.') + "|20|14Q|16|07R" + std::string(50, '.'))));
        EXPECT_EQ(canvasCell(offset % 80 + 1, offset / 80 + 1), (Cell{'Q', 0x4E}));
        const int r = offset + 1;
        EXPECT_EQ(canvasCell(r % 80 + 1, r / 80 + 1), (Cell{'R', 7}));
    }
}

TEST_F(ColourCodeReader, StopsAfterTheLastCanvasLine) {
    // 400 cells do not fit in 2 lines of 160 (320 cells). The last cell is drawn, and the stream's
    // line stops at 3, one past the canvas.
    useCanvas(160, 2);
    LoadContext load;
    ASSERT_TRUE(loadFile(load, writeFile("tall.pcb", "@X1F" + std::string(400, 'x'))));
    EXPECT_EQ(canvasCell(160, 2), (Cell{'x', 0x1F}));
    EXPECT_EQ(load.stream.y, 3);
}

}  // namespace
