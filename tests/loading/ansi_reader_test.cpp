#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "art_fixture.h"
#include "loading/ansi_reader.h"
#include "loading/load_context.h"
#include "loading/load_file.h"
#include "platform/dos.h"
#include "core/page_store.h"

namespace {

struct CellAt {
    int column, line;
    std::uint8_t ch, attr;
};

struct ReaderCase {
    const char* name;
    std::string bytes;
    std::vector<CellAt> cells;  // checked after the load
    int endX, endY;             // the reader's position after the last byte
};

std::string esc(const std::string& rest) { return "\x1b[" + rest; }

// Canvas 80 x 25, tab stops at 1, 9, 17, ...
const std::vector<ReaderCase> kCases = {
    {"PlainText", "AB\r\nC", {{1, 1, 'A', 7}, {2, 1, 'B', 7}, {1, 2, 'C', 7}}, 2, 2},
    {"CrLfIsOneBreak", "A\r\nB", {{1, 2, 'B', 7}}, 2, 2},
    {"LfCrIsOneBreak", "A\n\rB", {{1, 2, 'B', 7}}, 2, 2},
    {"CrCrIsTwoBreaks", "A\r\rB", {{1, 3, 'B', 7}}, 2, 3},
    {"LfLfIsTwoBreaks", "A\n\nB", {{1, 3, 'B', 7}}, 2, 3},
    {"FullLineThenCrLfLeavesEmptyLine", std::string(80, 'x') + "\r\nB", {{80, 1, 'x', 7}, {1, 3, 'B', 7}}, 2, 3},
    {"LongLineWraps", std::string(85, 'x'), {{5, 2, 'x', 7}, {6, 2, ' ', 7}}, 6, 2},
    {"NulAndBellDrawSpacesInCurrentAttribute", esc("1;33m") + std::string("\0\x07" "A", 3),
     {{1, 1, ' ', 14}, {2, 1, ' ', 14}, {3, 1, 'A', 14}}, 4, 1},
    {"EndOfFileMarkEndsTheLoad", "A\x1a" "B", {{1, 1, 'A', 7}, {2, 1, ' ', 7}}, 2, 26},
    {"BoldYellow", esc("1;33m") + "A", {{1, 1, 'A', 14}}, 2, 1},
    {"BlinkOnBlue", esc("31m") + esc("0m") + esc("5;44m") + "A", {{1, 1, 'A', 151}}, 2, 1},
    {"EmptyMResetsLikeZero", esc("1;5;31;42m") + esc("m") + "A", {{1, 1, 'A', 7}}, 2, 1},
    {"BoldStaysUntilReset", esc("1m") + esc("32m") + "A" + esc("37m") + "B",
     {{1, 1, 'A', 10}, {2, 1, 'B', 15}}, 3, 1},
    // An empty or zero line or column of a cursor position means 1.
    {"HomeZeroZeroGoesHome", "AB" + esc("0;0H") + "C", {{1, 1, 'C', 7}}, 2, 1},
    {"HomeColumnOutOfRange", esc("10;200H") + "C", {{1, 10, 'C', 7}}, 2, 10},
    {"HomeEmptyLineIsLineOne", esc("5;5H") + esc(";12H") + "C", {{12, 1, 'C', 7}}, 13, 1},
    {"HomeZeroColumnIsColumnOne", esc("5;5H") + esc("3;0f") + "C", {{1, 3, 'C', 7}}, 2, 3},
    {"HomeEmptyBothGoesHome", "AB\r\nCD" + esc(";H") + "E", {{1, 1, 'E', 7}}, 2, 1},
    {"HomeWithoutParameters", "AB\r\n" + esc("H") + "C", {{1, 1, 'C', 7}}, 2, 1},
    {"LineBeyondCanvasIgnored", "AB" + esc("26f") + "C", {{3, 1, 'C', 7}}, 4, 1},
    {"EraseToEndOfLineUsesAttributeSeven", "ABCD" + esc("41m") + esc("3D") + esc("K"),
     {{1, 1, 'A', 7}, {2, 1, ' ', 7}, {4, 1, ' ', 7}}, 2, 1},
    {"EraseWithParameterDoesNothing", "ABCD" + esc("3D") + esc("0K") + esc("J") + esc("1J"),
     {{2, 1, 'B', 7}, {4, 1, 'D', 7}}, 2, 1},
    {"ClearScreenAndHome", "AB\r\nCD" + esc("2J") + "E", {{1, 1, 'E', 7}, {2, 1, ' ', 7}, {1, 2, ' ', 7}}, 2, 1},
    {"UpClampsAtTop", "\r\n\r\n" + esc("5A") + "X", {{1, 1, 'X', 7}}, 2, 1},
    {"ForwardClampsAtWidth", esc("200C") + "X", {{80, 1, 'X', 7}}, 1, 2},
    {"DownAndBackClamp", esc("99B") + esc("5D") + "X", {{1, 25, 'X', 7}}, 2, 25},
    {"NegativeCountsStayOnCanvas", esc("5;5H") + esc("-3A") + esc("-3C") + "X" + esc("-2B") + esc("-2D") + "Y",
     {{80, 1, 'X', 7}, {1, 25, 'Y', 7}}, 2, 25},
    {"OversizedNumberReadsAsZero", esc("3;3H") + esc("99999A") + "X", {{3, 3, 'X', 7}}, 4, 3},
    {"SaveAndRestore", esc("3;5H") + esc("s") + "A" + esc("10;1H") + esc("u") + "B", {{5, 3, 'B', 7}}, 6, 3},
    {"PrivateModeIgnored", esc("?7h") + "A", {{1, 1, 'A', 7}}, 2, 1},
    {"EscWithoutBracketDropped", "\x1b(A", {{1, 1, '(', 7}, {2, 1, 'A', 7}}, 3, 1},
    {"TabToNextStop", "A\tB", {{9, 1, 'B', 7}}, 10, 1},
    {"TabWithoutStopGoesToLastColumn", esc("75C") + "\tX", {{80, 1, 'X', 7}}, 1, 2},
    {"TabAtLastColumnStays", esc("80C") + "\t\tX", {{80, 1, 'X', 7}}, 1, 2},
    {"BackspaceAtTopLeftStays", "\bA", {{1, 1, 'A', 7}}, 2, 1},
    {"BackspaceAtColumnOneGoesUp", "\r\n\bZ", {{80, 1, 'Z', 7}}, 1, 2},
    {"BackspaceDoesNotErase", "AB\bC", {{1, 1, 'A', 7}, {2, 1, 'C', 7}}, 3, 1},
    {"SequenceCutAfter254ParameterBytes", esc(std::string(255, '1')) + "Z",
     {{1, 1, 'Z', 7}}, 2, 1},
    {"LetterWithin254ParameterBytes", esc(std::string(253, '1')) + "m" + "Z", {{1, 1, 'Z', 7}}, 2, 1},
    {"BracketAtEndOfFile", "A\x1b[", {{1, 1, 'A', 7}}, 2, 1},
    {"UnfinishedSequenceAtEndOfFile", "A" + esc("12"), {{1, 1, 'A', 7}, {2, 1, ' ', 7}}, 2, 1},
    {"LoneEscAtEndOfFile", "A\x1b", {{1, 1, 'A', 7}}, 2, 1},
    // Colour art: sequences each followed by a run of characters.
    {"RunAfterSequenceWrapsAtLineEnd", esc("75C") + esc("31m") + "ABCDEFGH",
     {{75, 1, ' ', 7}, {76, 1, 'A', 4}, {80, 1, 'E', 4}, {1, 2, 'F', 4}, {3, 2, 'H', 4}}, 4, 2},
    {"RunNearLineEndKeepsTheCellsAroundIt", std::string(80, 'x') + esc("A") + esc("74C") + esc("31m") + "AB",
     {{65, 1, 'x', 7}, {74, 1, 'x', 7}, {75, 1, 'A', 4}, {76, 1, 'B', 4}, {77, 1, 'x', 7}, {80, 1, 'x', 7}}, 77, 1},
    {"RunLongerThanSixteenAfterSequence", esc("31m") + std::string(20, 'Q') + esc("32m") + "R",
     {{1, 1, 'Q', 4}, {20, 1, 'Q', 4}, {21, 1, 'R', 2}}, 22, 1},
    {"NulAfterSequenceDrawsASpace", esc("32m") + std::string("\0A", 2), {{1, 1, ' ', 2}, {2, 1, 'A', 2}}, 3, 1},
    {"ForwardBetweenRunsKeepsTheCellsPassed", "ABCD" + esc("4D") + esc("31m") + "W" + esc("2C") + "X" + esc("C") + "Y",
     {{1, 1, 'W', 4}, {2, 1, 'B', 7}, {3, 1, 'C', 7}, {4, 1, 'X', 4}, {5, 1, ' ', 7}, {6, 1, 'Y', 4}}, 7, 1},
    // A clear after runs drawn between sequences blanks them too.
    {"EraseToEndOfLineAfterRuns", esc("2J") + "AB" + esc("31m") + "CD" + esc("32m") + "EF" + esc("4D") + esc("K"),
     {{2, 1, 'B', 7}, {3, 1, ' ', 7}, {6, 1, ' ', 7}}, 3, 1},
    {"ClearScreenAfterRuns", esc("2J") + esc("31m") + "AB" + esc("32m") + "CD" + esc("2J") + "E",
     {{1, 1, 'E', 2}, {2, 1, ' ', 7}, {4, 1, ' ', 7}}, 2, 1},
    // Clears in a row, after colour art long enough for the quick loop: the
    // first blanks what was drawn, on this line and the one before; once the
    // canvas is blank the others only send the cursor home, until something
    // is drawn again, which the next clear blanks.
    {"ClearsInARowAfterDrawing",
     esc("31m") + "ABCDEFGHIJKLMNOPQRST\r\n" + esc("32m") + "UV" + esc("2J") + esc("2J") + esc("2J") + esc("33m") + "W" +
         esc("2J") + esc("2J") + esc("2J") + esc("2J") + esc("2J") + esc("5C") + "Z",
     {{1, 1, ' ', 7}, {2, 1, ' ', 7}, {1, 2, ' ', 7}, {6, 1, 'Z', 6}}, 7, 1},
    {"ClearsInARowThenRunsOnTheLine",
     esc("31m") + "ABCDEFGHIJKLMNOPQRST" + esc("2J") + esc("2J") + esc("2J") + esc("2J") + esc("2J") + "XY" + esc("34m") + "Z",
     {{1, 1, 'X', 4}, {2, 1, 'Y', 4}, {3, 1, 'Z', 1}, {4, 1, ' ', 7}, {20, 1, ' ', 7}}, 4, 1},
};

class AnsiReaderCases : public ArtFixture, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(AnsiReaderCases, DrawsCellsAndEndsAtPosition) {
    const ReaderCase& c = GetParam();
    LoadContext load;
    ASSERT_TRUE(loadFile(load, writeFile("case.ans", c.bytes)));
    for (const CellAt& cell : c.cells) {
        EXPECT_EQ(canvasCell(cell.column, cell.line).ch, cell.ch) << "column " << cell.column << " line " << cell.line;
        EXPECT_EQ(canvasCell(cell.column, cell.line).attr, cell.attr) << "column " << cell.column << " line " << cell.line;
    }
    EXPECT_EQ(load.stream.x, c.endX);
    EXPECT_EQ(load.stream.y, c.endY);
}

INSTANTIATE_TEST_SUITE_P(Bytes, AnsiReaderCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using AnsiReader = ArtFixture;

// A picture taller than the canvas: the text readers count the lines past
// the last one without drawing there (a clear or a move back up draws nothing
// either), up to the end of the picture data. Blank lines past the canvas
// count for nothing.
TEST_F(AnsiReader, LinesPastTheCanvasAreCountedNotDrawn) {
    auto lines = [](int count, const std::string& before = "") {
        std::string text;
        for (int l = 1; l <= count; ++l) text += before + "line " + std::to_string(l) + "\r\n";
        return text;
    };
    SauceRecord sauce;
    std::memcpy(sauce.id, "SAUCE", 5);
    // Colour art past the canvas, each run ending at the next sequence: a line
    // counts when a run puts anything but a grey space on it.
    const std::string art = esc("1;31m") + "AB" + esc("0;44m") + "  " + esc("0m") + "x" + esc("2C") + "y\r\n";
    const std::string grey = esc("0m") + "  " + esc("C") + "  " + esc("m") + " ";
    const std::string end = esc("0m") + "\r\n" + std::string(30, ' ');
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        int pictureLines;  // 0: the picture fits
    };
    const std::vector<Case> cases = {
        {"forty lines", "tall.ans", lines(40), 40},
        {"blank lines past the canvas", "blank.ans", lines(25) + "\r\n\r\n     \r\n" + esc("K"), 0},
        {"a clear past the canvas", "clear.ans", lines(30) + esc("2J") + "X", 30},
        {"back up into the canvas", "up.ans", lines(30) + esc("H") + "X" + esc("29A") + "Y", 30},
        {"end-of-file mark", "mark.ans", lines(30) + "\x1a" + lines(40), 30},
        {"a record without the mark is text", "sauce.ans", lines(25) + record(sauce), 26},
        {"a record after the mark is not", "marked.ans", lines(25) + "\x1a" + record(sauce), 0},
        {"a long line wraps past the canvas", "wrap.ans", lines(24) + std::string(200, 'x'), 27},
        {"colour art, then grey spaces", "art.ans", lines(25) + art + art + grey + end, 27},
        {"colour art, then a blue space", "blue.ans", lines(25) + art + grey + esc("44m") + " " + end, 27},
        {"colour art, then grey text", "text.ans", lines(25) + art + grey + esc("m") + "z" + end, 27},
        {"PCBoard codes", "tall.pcb", lines(33, "@X1F"), 33},
        {"pipe codes", "tall.an1", lines(34, "|15"), 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadContext load;
        ASSERT_TRUE(loadFile(load, writeFile(c.file, c.bytes)));
        EXPECT_EQ(lineText(1), "line 1");
        EXPECT_EQ(lineText(24), "line 24");
        EXPECT_EQ(load.pictureLines, c.pictureLines);
        EXPECT_EQ(pageFile(currentPage).cut.fileLines, c.pictureLines);
        EXPECT_EQ(pageFile(currentPage).cut.keptLines, c.pictureLines ? 25 : 0);
    }
}

TEST_F(AnsiReader, WritesNothingOutsideA160ColumnCanvas) {
    useCanvas(160, 3);
    LoadContext load;
    ASSERT_TRUE(loadFile(load, writeFile("wide.ans", std::string(170, 'w') + esc("999;999H") + esc("1;31m") +
                                                         std::string(500, 'x'))));
    EXPECT_EQ(canvasCell(160, 1).ch, 'w');
    EXPECT_EQ(canvasCell(10, 2).ch, 'w');
    EXPECT_EQ(canvasCell(11, 2).attr, 12);
    EXPECT_EQ(canvasCell(160, 3).ch, 'x');
    EXPECT_EQ(load.pictureLines, 5) << "190 more x past the last line";
}

// A canvas wider than the 160 columns of tab stops (a conversion's): a tab
// past them goes to the last column.
TEST_F(AnsiReader, TabsPastTheLastTabStopColumnGoToTheLastColumn) {
    useCanvas(200, 3);
    ASSERT_TRUE(loadFile(writeFile("wide.ans", std::string(150, 'x') + "\tA\tB\tC")));
    EXPECT_EQ(canvasCell(153, 1).ch, 'A') << "the stop at 153";
    EXPECT_EQ(canvasCell(200, 1).ch, 'B') << "no stops past 160";
    EXPECT_EQ(canvasCell(9, 2).ch, 'C');
}

// The record at the end of a file is read first; the picture stops at the
// end-of-file mark in front of it, and without the mark its bytes are text.
TEST_F(AnsiReader, SauceRecordIsDrawnOnlyWithoutTheEndOfFileMark) {
    SauceRecord record;
    std::memcpy(record.title, "Tail", 4);
    const std::string sauce(reinterpret_cast<const char*>(&record), sizeof record);
    for (const bool mark : {true, false}) {
        SCOPED_TRACE(mark);
        ASSERT_TRUE(loadFile(writeFile("tail.ans", "AB" + std::string(mark ? "\x1a" : "") + sauce)));
        EXPECT_EQ(std::string(pageFile(currentPage).sauce.title, 4), "Tail");
        EXPECT_EQ(canvasCell(1, 1).ch, 'A');
        EXPECT_EQ(canvasCell(3, 1).ch, mark ? ' ' : 'S');
        EXPECT_EQ(canvasCell(10, 1).ch, mark ? ' ' : 'T');
    }
}

// A record without the mark before it is text at every height: the lines
// counted past the canvas are the lines the same file draws on a canvas tall
// enough for it.
TEST_F(AnsiReader, ARecordWithoutTheMarkCountsAsTextAtEveryHeight) {
    SauceRecord record;
    std::memcpy(record.title, "A title long enough to wrap", 27);
    std::memset(record.filler, 'f', sizeof record.filler);
    for (const int pictureLines : {10, 24, 25, 30, 999}) {
        SCOPED_TRACE(pictureLines);
        std::string text;
        for (int l = 1; l <= pictureLines; ++l) text += "line " + std::to_string(l) + "\r\n";
        const std::string file = writeFile("tail.ans", text + AnsiReader::record(record));
        useCanvas(80, 1200);
        ASSERT_TRUE(loadFile(file));
        int drawn = canvasLines;
        while (drawn > 0 && lineText(drawn).empty()) --drawn;
        ASSERT_EQ(drawn, pictureLines + 2) << "the record wraps onto a second line";
        useCanvas(80, 25);
        ASSERT_TRUE(loadFile(file));
        EXPECT_EQ(pageFile(currentPage).cut.fileLines, drawn > 25 ? drawn : 0);
    }
}

// Common sequences (short, plain numbers) are read by a quick way; a number
// written with leading zeros to five digits always takes the general way.
// Both must draw the same picture and end in the same state, for a mix of
// every command with up to seven parameters, empty ones included.
TEST_F(AnsiReader, ZeroPaddedParametersReadAsThePlainOnes) {
    useCanvas(80, 1000);
    std::uint32_t seed = 2024;
    const auto next = [&seed](std::uint32_t n) { return ((seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFFFF) % n; };
    std::string plain, padded;
    for (int i = 0; i < 3000; ++i) {
        if (next(3) == 0) {
            const std::string text(1 + next(6), static_cast<char>('a' + next(26)));
            plain += text;
            padded += text;
            continue;
        }
        plain += "\x1b[";
        padded += "\x1b[";
        const int parameters = static_cast<int>(next(8));
        for (int k = 0; k < parameters; ++k) {
            if (k > 0) plain += ';', padded += ';';
            if (next(8) == 0) continue;  // an empty parameter
            const std::uint32_t value = next(4) == 0 ? next(200) : next(48);
            const std::string digits = std::to_string(value);
            plain += digits;
            padded += std::string(5 - digits.size(), '0') + digits;
        }
        const char command = "mmmmmmCDABHfsuK"[next(15)];
        plain += command;
        padded += command;
    }
    std::vector<Cell> cells;
    int x = 0, y = 0;
    std::uint8_t attribute = 0;
    for (const std::string* file : {&plain, &padded}) {
        LoadContext load;
        ASSERT_TRUE(loadFile(load, writeFile("mix.ans", *file)));
        std::vector<Cell> now;
        for (int l = 1; l <= canvasLines; ++l) now.insert(now.end(), canvas[l], canvas[l] + canvasWidth);
        if (file == &plain) {
            cells = now;
            x = load.stream.x, y = load.stream.y, attribute = load.stream.attribute;
            continue;
        }
        std::set<std::uint8_t> attributes;
        for (Cell c : now) attributes.insert(c.attr);
        EXPECT_GT(attributes.size(), 50u) << "the mix draws in many colours";
        EXPECT_LE(load.stream.y, canvasLines) << "the whole mix is read";
        EXPECT_TRUE(now == cells);
        EXPECT_EQ(load.stream.x, x);
        EXPECT_EQ(load.stream.y, y);
        EXPECT_EQ(load.stream.attribute, attribute);
    }
}

// Colour art as the quick way reads it, sequences of every kind each followed
// by a run of characters (control bytes among them), must read as the same
// art with its numbers padded to five digits, which the general way reads:
// on a canvas that holds it, on one it runs past (counted, not drawn), on a
// narrower canvas than the picture's lines and on a growing canvas.
TEST_F(AnsiReader, ColourArtReadsAsWithPaddedParameters) {
    std::uint32_t seed = 77;
    const auto next = [&seed](std::uint32_t n) { return ((seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFFFF) % n; };
    std::string plain, padded;
    const auto both = [&](const std::string& text) { plain += text, padded += text; };
    while (plain.size() < 60000) {
        both("\x1b[");
        const char command = "mmmmmmmmmmCCCDABHsuKtJ"[next(22)];
        std::vector<std::uint32_t> values;
        if (command == 't') {
            values = {next(2), next(256), next(256), next(256)};
        } else if (command == 'J') {
            values = {2};
        } else if (command == 'H') {
            values = {next(70), next(90)};
        } else {
            values.resize(next(command == 'm' ? 5 : 2));
            for (std::uint32_t& v : values) v = next(6) == 0 ? next(300) : command == 'm' ? next(48) : next(20);
        }
        for (std::size_t k = 0; k < values.size(); ++k) {
            if (k > 0) both(";");
            if (command == 'm' && next(10) == 0) continue;  // an empty parameter
            const std::string digits = std::to_string(values[k]);
            plain += digits;
            padded += std::string(5 - digits.size(), '0') + digits;
        }
        both(std::string(1, command));
        const std::uint32_t run = next(4) == 0 ? next(40) : 1 + next(3);
        for (std::uint32_t i = 0; i < run; ++i)
            both(std::string(1, next(30) == 0 ? "\0\a\t\b\r\n"[next(6)] : static_cast<char>(0xB0 + next(48))));
    }
    struct Shape {
        const char* name;
        int width, lines, pictureWidth;
        bool grows;
    };
    for (const Shape& shape : {Shape{"holds it", 80, 1000, 0, false}, Shape{"runs past", 80, 25, 0, false},
                               Shape{"narrower", 80, 60, 120, false}, Shape{"growing", 80, 10, 0, true}}) {
        SCOPED_TRACE(shape.name);
        struct Read {
            std::vector<Cell> cells;
            int x, y, lines;
            std::uint8_t attribute;
        };
        const auto read = [&](const std::string& bytes) {
            freeCanvas();
            if (shape.grows) allocateGrowingCanvas(shape.width, shape.lines);
            else allocateCanvas(shape.width, shape.lines);
            LoadContext load;
            load.handle = platform::dos::open(writeFile("art.ans", bytes), platform::dos::Access::Read);
            load.pictureColumns = shape.pictureWidth;
            readAnsi(load);
            platform::dos::close(load.handle);
            Read result{{}, load.stream.x, load.stream.y, load.pictureLines, load.stream.attribute};
            for (int l = 1; l <= canvasLines; ++l)
                result.cells.insert(result.cells.end(), canvas[l], canvas[l] + canvasWidth);
            return result;
        };
        const Read quick = read(plain), general = read(padded);
        EXPECT_TRUE(quick.cells == general.cells);
        EXPECT_EQ(quick.x, general.x);
        EXPECT_EQ(quick.y, general.y);
        EXPECT_EQ(quick.lines, general.lines);
        EXPECT_EQ(quick.attribute, general.attribute);
    }
}

// Sequences that straddle the points where the reader reads its next block.
TEST_F(AnsiReader, SequencesAcrossBlockBoundaries) {
    useCanvas(80, 1000);
    for (int offset : {16376, 16380, 16381, 16382, 16383, 16384, 16390, 32760, 32764, 32765, 32766, 32767}) {
        SCOPED_TRACE(offset);
        const std::string file = std::string(offset, '.') + esc("1;31m") + "Q" + esc("0m") + "R" + std::string(200, '.');
        LoadContext load;
        ASSERT_TRUE(loadFile(load, writeFile("blocks.ans", file)));
        const Cell q = canvasCell(offset % 80 + 1, offset / 80 + 1);
        EXPECT_EQ(q, (Cell{'Q', 12}));
        const int r = offset + 1;
        EXPECT_EQ(canvasCell(r % 80 + 1, r / 80 + 1), (Cell{'R', 7}));
        const int end = offset + 2 + 200;
        EXPECT_EQ(load.stream.x, end % 80 + 1);
        EXPECT_EQ(load.stream.y, end / 80 + 1);
    }
}

// A flood of clears across the points where the reader reads its next block,
// at each alignment: what was drawn before goes, what follows is drawn at home.
TEST_F(AnsiReader, ClearsInARowAcrossBlockBoundaries) {
    useCanvas(80, 1000);
    std::string clears;
    for (int i = 0; i < 10000; ++i) clears += esc("2J");
    for (int offset : {0, 1, 2, 3, 16}) {
        SCOPED_TRACE(offset);
        const std::string file = std::string(200 + offset, '.') + clears + esc("1;31m") + "Q" + "\r\nR";
        LoadContext load;
        ASSERT_TRUE(loadFile(load, writeFile("clears.ans", file)));
        EXPECT_EQ(canvasCell(1, 1), (Cell{'Q', 12}));
        EXPECT_EQ(canvasCell(2, 1), blankCell);
        EXPECT_EQ(canvasCell(1, 2), (Cell{'R', 12}));
        EXPECT_EQ(canvasCell(2, 2), blankCell);
        EXPECT_EQ(canvasCell(1, 3), blankCell);
        EXPECT_EQ(load.stream.x, 2);
        EXPECT_EQ(load.stream.y, 2);
    }
}

}  // namespace
