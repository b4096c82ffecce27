/*
 * Tests the ANSI text writer at three levels: single attribute changes, blank-run flushing, and
 * whole rows, then complete saves to a real file. The low-level tests drive a TextStream directly,
 * resetting its used count, pending blanks and last attribute before each case and reading back
 * the buffered bytes. The fixture fills scratch lines, writes the chosen number of rows to a file
 * and returns its contents. Those file tests check the reset header and trailer, line ends, the
 * end-of-file byte, SAUCE placement, buffer refills and short writes.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <string>
#include <vector>
#include "art_fixture.h"
#include "loading/sauce.h"
#include "platform/dos.h"
#include "saving/sauce_writer.h"
#include "saving/text_stream_writer.h"
#include "core/page_store.h"

namespace {

// The escape byte that starts every expected control sequence.
const std::string E = "\x1b";

// Only the first used bytes count, which is why each case sets used back to 0 before writing.
std::string buffered(const TextStream& s) { return std::string(reinterpret_cast<const char*>(s.buffer), s.used); }

// Each case starts from previousAttribute and expects only the sequence for what changed. For 7 to
// 15 only brightness is added, giving "[1;37m". For 15 to 7 brightness must go, and a reset alone
// restores 7, giving "[0m".
TEST(EmitAnsiAttribute, WritesTheShortestChange) {
    struct Case {
        std::uint8_t previous, next;
        std::string written;
    };
    const std::vector<Case> cases = {
        {7, 15, "[1;37m"},           {15, 7, "[0m"},
        {7, 0x1F, "[44;1;37m"},      {7, 0x9E, "[5;44;1;33m"},
        {0x9E, 0x1E, "[0;44;1;33m"}, {0x1E, 0x1C, "[31m"},
        {0x1C, 0x14, "[0;44;31m"},   {0x17, 0x07, "[40m"},
        {9, 12, "[31m"},             {7, 0, "[30m"},
        {0x8F, 0x0F, "[0;1;37m"},    {0x9F, 0x97, "[0;5;44m"},
        {0x07, 0xF7, "[5;47m"},      {0x70, 0x07, "[40;37m"},
    };
    TextStream s;
    for (const Case& c : cases) {
        s.used = 0;
        s.previousAttribute = c.previous;
        emitAnsiAttribute(s, c.next);
        EXPECT_EQ(buffered(s), E + c.written) << int(c.previous) << " -> " << int(c.next);
        // The stream must remember the new attribute so the next change is measured from it.
        EXPECT_EQ(s.previousAttribute, c.next);
    }
}

// Runs of one to three become spaces and longer ones a cursor-forward. Past 32767 the run is
// split, so 32768 is 32767 then 1.
TEST(FlushBlankRun, SpacesUpToThreeThenCursorForward) {
    const std::vector<std::pair<int, std::string>> cases = {
        {1, " "}, {3, "   "}, {4, E + "[4C"}, {75, E + "[75C"}, {159, E + "[159C"}, {32767, E + "[32767C"},
        // Past the longest move a reader takes: as many moves as it needs.
        {32768, E + "[32767C" + E + "[1C"}, {65534, E + "[32767C" + E + "[32767C"}};
    TextStream s;
    for (const auto& [run, written] : cases) {
        s.used = 0;
        s.blankRun = static_cast<std::uint16_t>(run);
        flushBlankRun(s);
        EXPECT_EQ(buffered(s), written) << run;
        // Flushing always leaves no pending blanks, whatever the run length.
        EXPECT_EQ(s.blankRun, 0);
    }
}

// A row is written several cells at a time where it can be; cell by cell
// it must come out the same, from any colour in force before it.
TEST(AnsiCells, ARowAtOnceWritesWhatItsCellsWriteOneByOne) {
    TextStream s;
    std::uint32_t seed = 77;
    // A fixed-seed linear congruential generator makes the 400 rows the same on every run. Bits 8
    // to 31 of the state are taken modulo n.
    const auto next = [&seed](std::uint32_t n) { return ((seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFFFF) % n; };
    for (int rowNumber = 0; rowNumber < 400; ++rowNumber) {
        std::vector<Cell> row;
        const std::size_t width = next(2) ? 80 : 160;
        while (row.size() < width) {
            // One run in three uses an attribute below 16: black background, no blink. The rest
            // use any byte.
            const auto attr = static_cast<std::uint8_t>(next(3) == 0 ? next(16) : next(256));
            const int kind = static_cast<int>(next(3));  // blanks, characters, or both mixed
            // Blank runs go up to 20 cells and other runs up to 10, cut at the row width.
            for (std::uint32_t n = 1 + next(kind == 0 ? 20 : 10); n > 0 && row.size() < width; --n)
                row.push_back(Cell{static_cast<std::uint8_t>(kind == 0 || (kind == 2 && next(2)) ? 32 : 33 + next(200)), attr});
        }
        const auto start = static_cast<std::uint8_t>(next(256));
        // Up to 11 cells at the end are left out, so a row can stop inside a blank run with blanks
        // still pending.
        const int count = static_cast<int>(width - next(12));
        std::string atOnce, oneByOne;
        std::uint16_t blanksAtOnce = 0;
        // Both passes reuse one stream from the same start state, so their outputs and pending
        // blanks can be compared.
        for (const bool whole : {true, false}) {
            s.used = 0;
            s.blankRun = 0;
            s.previousAttribute = start;
            if (whole) ansiTextMode.cells(s, row.data(), count);
            else
                for (int c = 0; c < count; ++c) ansiTextMode.cell(s, row[static_cast<std::size_t>(c)]);
            (whole ? atOnce : oneByOne) = buffered(s);
            // Saved here because the cell-by-cell pass overwrites s, whose blankRun is then
            // compared.
            if (whole) blanksAtOnce = s.blankRun;
        }
        ASSERT_EQ(atOnce, oneByOne) << "row " << rowNumber;
        EXPECT_EQ(blanksAtOnce, s.blankRun) << "row " << rowNumber;
    }
}

// With no video preparation and no end-of-file byte, a saved file is just the reset header, the
// rows and the reset trailer.
class AnsiWriter : public ArtFixture {
protected:
    SaveContext context;

    void SetUp() override {
        ArtFixture::SetUp();
        context.choice.videoPreparation = VideoPreparation::None;
        settings.addEofChar = 0;
    }

    // Puts cells into scratch line l from column c.
    static void put(int l, int c, const std::string& text, std::uint8_t attr) {
        // Each character becomes one cell with the same attribute, in consecutive columns.
        for (char ch : text) scratchCell(c++, l) = Cell{static_cast<std::uint8_t>(ch), attr};
    }

    // Sets the row count, writes an ANSI file, closes it and marks the handle as closed with -1.
    std::string save(int rows) {
        context.choice.region.rows = static_cast<std::uint16_t>(rows);
        const std::string p = path("out.ans");
        context.handle = platform::dos::create(p);
        EXPECT_GE(context.handle, 0);
        writeTextStream(context, SaveFormat::Ansi);
        platform::dos::close(context.handle);
        context.handle = -1;
        return readFile(p);
    }

    // The data between the header and the trailer.
    std::string body(int rows) {
        // Strips the 4-byte reset at each end. The "empty row" file, for example, is ESC[0m CR LF
        // ESC[0m, leaving "\r\n".
        const std::string file = save(rows);
        EXPECT_EQ(file.substr(0, 4), E + "[0m");
        EXPECT_EQ(file.substr(file.size() - 4), E + "[0m");
        return file.substr(4, file.size() - 8);
    }
};

// Blanks on a black background end a row whatever their foreground. Bright blanks still switch to
// attribute 15 before the cursor move, and a space on a coloured background is written as a space.
TEST_F(AnsiWriter, RowsByTheBlankAndColourRules) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::uint8_t>> pieces;  // consecutive runs of cells from column 1
        std::string written;
    };
    const std::vector<Case> cases = {
        {"five blanks", {{"A", 7}, {"     ", 7}, {"B", 7}}, "A" + E + "[5CB\r\n"},
        {"three blanks", {{"A", 7}, {"   ", 7}, {"B", 7}}, "A   B\r\n"},
        {"four blanks", {{"A", 7}, {"    ", 7}, {"B", 7}}, "A" + E + "[4CB\r\n"},
        {"bright blanks keep their attribute", {{"A", 7}, {"     ", 15}, {"B", 7}},
         "A" + E + "[1;37m" + E + "[5C" + E + "[0mB\r\n"},
        {"spaces on a colour are kept", {{"A", 7}, {"  ", 0x17}}, "A" + E + "[44m  \r\n"},
        {"trailing blanks of any foreground dropped", {{"A", 7}, {"   ", 0x0F}}, "A\r\n"},
        {"nul and 255 end the row", {{std::string("A\0", 2), 7}, {"  ", 7}, {"\xff", 7}},
         std::string("A\0  \xff\r\n", 7)},
        {"first cell in attribute 7 needs no sequence", {{"X", 7}}, "X\r\n"},
        {"control bytes are written as they are", {{"\x1a\x1b", 0x1F}}, E + "[44;1;37m\x1a\x1b\r\n"},
        {"empty row", {}, "\r\n"},
    };
    for (const Case& c : cases) {
        for (int col = 1; col <= canvasWidth; ++col) scratchCell(col, 1) = blankCell;
        int column = 1;
        for (const auto& [text, attr] : c.pieces) {
            put(1, column, text, attr);
            column += static_cast<int>(text.size());
        }
        EXPECT_EQ(body(1), c.written) << c.name;
    }
}

// A row filled to the full width gets no CR LF, so Y follows on the same output line with the
// colour unchanged. The blank row 3 gives a bare CR LF. Z in the last column means a reset, a move
// of width-1 and no line end.
TEST_F(AnsiWriter, FullRowsHaveNoLineEndAndColoursCarryOver) {
    for (int width : {80, 160}) {
        SCOPED_TRACE(width);
        useCanvas(width, 5);
        put(1, 1, std::string(width, 'X'), 0x1E);
        put(2, 1, "Y", 0x1E);
        put(4, width, "Z", 7);
        EXPECT_EQ(body(4), E + "[44;1;33m" + std::string(width, 'X') + "Y\r\n\r\n" + E + "[0m" + E + "[" +
                               std::to_string(width - 1) + "CZ");
    }
}

// With zero rows, only the optional home or clear sequence sits between header and trailer. 0x1A
// is added only when the setting is on and no SAUCE is requested.
TEST_F(AnsiWriter, HeaderTrailerAndEndOfFileByte) {
    struct Case {
        VideoPreparation preparation;
        bool eofSetting, addSauce;
        std::string file;
    };
    const std::vector<Case> cases = {
        {VideoPreparation::None, false, false, E + "[0m" + E + "[0m"},
        {VideoPreparation::None, true, false, E + "[0m" + E + "[0m\x1a"},
        {VideoPreparation::None, true, true, E + "[0m" + E + "[0m"},
        {VideoPreparation::HomeCursor, false, false, E + "[0m" + E + "[0H" + E + "[0m"},
        {VideoPreparation::ClearScreen, true, false, E + "[0m" + E + "[2J" + E + "[0m\x1a"},
    };
    for (const Case& c : cases) {
        context.choice.videoPreparation = c.preparation;
        settings.addEofChar = c.eofSetting;
        pageFile(currentPage).addSauce = c.addSauce;
        EXPECT_EQ(save(0), c.file);
    }
}

TEST_F(AnsiWriter, SauceFollowsWithItsOwnSingleEndOfFileByte) {
    settings.addEofChar = 1;
    pageFile(currentPage).addSauce = true;
    context.choice.format = SaveFormat::Ansi;
    put(1, 1, "A", 7);
    context.choice.region.rows = 1;
    const std::string p = path("sauced.ans");
    context.handle = platform::dos::create(p);
    writeTextStream(context, SaveFormat::Ansi);
    writeSauce(context);
    platform::dos::close(context.handle);
    const std::string file = readFile(p);
    // The text is 11 bytes (4 + "A" + CR LF + 4), then one 0x1A, then the 128-byte record.
    EXPECT_EQ(file.substr(0, 17), E + "[0mA\r\n" + E + "[0m\x1aSAUCE");
    EXPECT_EQ(file.size(), 11u + 1 + 128);
}

// Rows whose output takes the buffer across its 8,192-byte mark at different
// offsets: the file holds exactly the bytes of every row, in order.
TEST_F(AnsiWriter, OutputAcrossTheBufferMark) {
    useCanvas(80, 200);
    for (int shift = 0; shift < 4; ++shift) {
        SCOPED_TRACE(shift);
        std::string expected;
        for (int l = 1; l <= 200; ++l) {
            // Lengths run from 37 to 77. The shift moves where each 8,192-byte refill falls within
            // the rows.
            const int length = 37 + (l * 7 + shift) % 41;
            std::string text;
            for (int i = 0; i < length; ++i) text += static_cast<char>('a' + (l + i) % 26);
            for (int col = 1; col <= 80; ++col) scratchCell(col, l) = blankCell;
            const std::uint8_t attr = l % 2 ? 0x1F : 0x07;
            put(l, 1, text, attr);
            // Attributes alternate, so every row opens with a sequence. The first row goes from
            // the header's 7 to 0x1F.
            expected += E + (attr == 0x1F ? "[44;1;37m" : "[0m") + text + "\r\n";
        }
        EXPECT_EQ(body(200), expected);
    }
}

// A disk that takes fewer bytes than offered: the flag is set, the bytes
// written so far stay and no trailer follows.
TEST_F(AnsiWriter, ShortWriteSetsWriteFailed) {
    useCanvas(80, 300);
    for (int l = 1; l <= 300; ++l)
        put(l, 1, std::string(79, static_cast<char>('a' + l % 26)), l % 2 ? 0x1F : 0x07);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Caps the file at 10000 bytes so later writes come up short. The old limit is restored before
    // the checks.
    limited.rlim_cur = 10000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string file = save(300);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_TRUE(context.writeFailed);
    EXPECT_EQ(file.size(), 10000u);
    // The file is exactly the capped size and begins with the header; no trailer was written.
    EXPECT_EQ(file.substr(0, 4), E + "[0m");
}

}  // namespace
