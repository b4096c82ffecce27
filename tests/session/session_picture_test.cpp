// A session's picture as the server holds it: sized by the same rule as the
// editor's pages, grown (never shrunk) by Resize within the server's limits,
// its SAUCE record kept and written back, and palette or font edits refused
// where its file cannot hold them.
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include "art_fixture.h"
#include "loading/sauce.h"
#include "session/session_picture.h"

namespace session {
namespace {

class SessionPictureTest : public ArtFixture {
protected:
    // A SAUCE record for a character picture of width x lines, titled.
    static std::string sauceBytes(std::uint8_t dataType, int width, int lines, const char* title,
                                  std::uint8_t flags = 0) {
        // Fills the record field by field: the file type is 1 for data type 1 and 0 otherwise, the
        // title is padded with spaces first so a short title like "WIDE" leaves the rest of the
        // field blank, and the bytes returned are the end-of-file byte 0x1A followed by the
        // record's raw bytes.
        SauceRecord record;
        record.dataType = dataType;
        record.fileType = dataType == 1 ? 1 : 0;
        record.tInfo1 = static_cast<std::uint16_t>(width);
        record.tInfo2 = static_cast<std::uint16_t>(lines);
        record.flags = flags;
        std::memset(record.title, ' ', sizeof record.title);
        std::memcpy(record.title, title, std::strlen(title));
        // For a BIN record (data type 5) the file type holds half the width, so 80 columns give 40
        // and 132 would give 66.
        if (dataType == 5) record.fileType = static_cast<std::uint8_t>(width / 2);
        std::string bytes = "\x1a";
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
        return bytes;
    }
    // Three lines of text as BIN cells, 80 columns.
    static std::string binLines() {
        // Each cell is two bytes, character then attribute 0x07, so three lines of 80 columns come
        // to 480 bytes with no record.
        std::string bytes;
        for (const char* line : {"ONE", "TWO", "SIX"})
            for (int column = 0; column < 80; ++column)
                bytes += {column < 3 ? line[column] : ' ', '\x07'};
        return bytes;
    }
    static std::string cellText(const SessionPicture& picture, int line, int columns) {
        std::string text;
        for (int column = 1; column <= columns; ++column)
            text += static_cast<char>(picture.document().cells.line[line][column - 1].ch);
        return text;
    }
    // Left and top are 0-based picture coordinates; the cell always carries attribute 0x07.
    static Cells oneCell(int column, int line, char ch) {
        Cells cells;
        cells.left = static_cast<std::uint16_t>(column);
        cells.top = static_cast<std::uint32_t>(line);
        cells.width = cells.height = 1;
        cells.cells = {Cell{static_cast<std::uint8_t>(ch), 0x07}};
        return cells;
    }
    static Resize resizeTo(int width, int lines) {
        Resize resize;
        resize.width = static_cast<std::uint16_t>(width);
        resize.lines = static_cast<std::uint32_t>(lines);
        return resize;
    }
};

// A record's line count sizes an ANS picture (counted.ans: 3 drawn lines, 25 served) and its width
// can exceed the default (wide.ans: 132), but a BIN record's 25 lines do not stretch the 3 lines
// its cells hold.
TEST_F(SessionPictureTest, IsServedAtThePicturesOwnSizeWhateverItsFormat) {
    const struct {
        const char* name;
        std::string bytes;
        int width, lines;
    } cases[] = {
        {"three.ans", "ONE\r\nTWO\r\nSIX\r\n", 80, 3},
        {"three.bin", binLines(), 80, 3},
        // A record counts lines past the last one drawn: they are the picture's.
        {"counted.ans", "ONE\r\nTWO\r\nSIX\r\n" + sauceBytes(1, 80, 25, "COUNTED"), 80, 25},
        {"counted.bin", binLines() + sauceBytes(5, 80, 25, "COUNTED"), 80, 3},
        {"wide.ans", "ONE\r\n" + sauceBytes(1, 132, 2, "WIDE"), 132, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.name, c.bytes);
        SessionPicture picture(path(c.name));
        ASSERT_EQ(picture.load(80, 25), "");
        EXPECT_EQ(picture.width(), c.width);
        EXPECT_EQ(picture.lines(), static_cast<std::uint32_t>(c.lines));
        EXPECT_EQ(cellText(picture, 1, 3), "ONE");
        // What opens it holds exactly that many lines.
        const std::vector<Message> snapshot = picture.snapshot(0);
        EXPECT_EQ(std::get<PictureStart>(snapshot.front()).lines, static_cast<std::uint32_t>(c.lines));
        std::size_t cells = 0;
        for (const Message& part : snapshot)
            if (const auto* rectangle = std::get_if<Cells>(&part)) cells += rectangle->cells.size();
        EXPECT_EQ(cells, static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.lines));
    }
    // A file that does not exist yet loads as a blank picture at the size passed to load, here 160
    // x 25.
    SessionPicture blank(path("new.xb"));
    ASSERT_EQ(blank.load(160, 25), "");
    EXPECT_EQ(blank.width(), 160);
    EXPECT_EQ(blank.lines(), 25u);
}

TEST_F(SessionPictureTest, ResizeGrowsWithinTheLimitsAndNeverShrinks) {
    writeFile("three.bin", binLines());
    SessionPicture picture(path("three.bin"));
    ASSERT_EQ(picture.load(80, 25), "");
    SessionPicture copy(path("copy.bin"));
    // Change tracking is turned on before the copy takes the snapshot, so cellChange can later
    // report which sequence last touched a cell.
    copy.noteChanges();
    for (const Message& part : picture.snapshot(0))
        if (const auto* start = std::get_if<PictureStart>(&part)) copy.start(*start);
        else ASSERT_TRUE(copy.follow(part));

    // A cell past the picture's edge is not the picture's until it grows.
    Message outside = oneCell(0, 5, 'X');
    EXPECT_FALSE(picture.apply(outside, 1));
    const struct {
        int width, lines;        // asked for
        int grownWidth, grownLines;
    } steps[] = {
        {80, 6, 80, 6},
        {40, 4, 80, 6},            // never smaller
        {120, 6, 120, 6},          // wider: the cells stay where they were
        {5000, 90000, 160, 1500},  // as far as the limits
    };
    // apply rewrites the Resize message in place to the size actually granted, and that rewritten
    // message is what the copy then follows, so both sides end at the same size.
    for (const auto& step : steps) {
        Message resize = resizeTo(step.width, step.lines);
        ASSERT_TRUE(picture.apply(resize, 1));
        EXPECT_EQ(std::get<Resize>(resize).width, step.grownWidth);
        EXPECT_EQ(std::get<Resize>(resize).lines, static_cast<std::uint32_t>(step.grownLines));
        EXPECT_EQ(picture.width(), step.grownWidth);
        EXPECT_EQ(picture.lines(), static_cast<std::uint32_t>(step.grownLines));
        ASSERT_TRUE(copy.follow(resize));
        EXPECT_EQ(copy.width(), step.grownWidth);
        EXPECT_EQ(copy.lines(), static_cast<std::uint32_t>(step.grownLines));
    }
    EXPECT_EQ(cellText(picture, 3, 3), "SIX");
    EXPECT_EQ(cellText(copy, 3, 3), "SIX");
    outside = oneCell(159, 1499, 'X');
    ASSERT_TRUE(picture.apply(outside, 1));
    ASSERT_TRUE(copy.follow(outside));
    // The outside cell was the latest change, so it carries the copy's current sequence; cell (2,
    // 2) was only moved by the widening, never changed, and still reads 0.
    EXPECT_EQ(copy.cellChange(159, 1499), copy.sequence());
    EXPECT_EQ(copy.cellChange(2, 2), 0u);  // the rows moved with the wider picture

    // The save writes the grown size, blank lines included.
    ASSERT_EQ(picture.save(), "");
    // 160 x 1500 cells at two bytes each give 480000 bytes; the 129 bytes allowed above that are
    // the 0x1A byte plus a 128-byte record.
    const auto bytes = std::filesystem::file_size(path("three.bin"));
    EXPECT_GE(bytes, 160u * 1500u * 2u);
    EXPECT_LE(bytes, 160u * 1500u * 2u + 129u) << "the cells and at most a record";
}

// A record already in the file survives an edit and a save with its title, its 10 lines and its
// flags; a file without one gets a record only after a Sauce message is applied.
TEST_F(SessionPictureTest, ItsSauceRecordIsKeptAndADescriptionGivenInTheSessionIsWritten) {
    writeFile("titled.ans", "ONE\r\n" + sauceBytes(1, 80, 10, "KEPT TITLE", 1));
    writeFile("bare.ans", "ONE\r\n");
    for (const char* name : {"titled.ans", "bare.ans"}) {
        SCOPED_TRACE(name);
        SessionPicture picture(path(name));
        ASSERT_EQ(picture.load(80, 25), "");
        Message cell = oneCell(1, 0, 'Z');
        ASSERT_TRUE(picture.apply(cell, 1));
        ASSERT_EQ(picture.save(), "");
        const std::optional<SauceRecord> saved = probeSauce(path(name));
        if (std::string(name) == "bare.ans") {
            EXPECT_FALSE(saved) << "a record where the file had none and nobody gave one";
            Sauce sauce;
            std::memcpy(sauce.title.data(), "GIVEN", 5);
            Message given = sauce;
            ASSERT_TRUE(picture.apply(given, 1));
            ASSERT_EQ(picture.save(), "");
            const std::optional<SauceRecord> written = probeSauce(path(name));
            ASSERT_TRUE(written);
            EXPECT_EQ(sauceFieldText(written->title), "GIVEN");
            continue;
        }
        ASSERT_TRUE(saved);
        EXPECT_EQ(sauceFieldText(saved->title), "KEPT TITLE");
        // The record's 10 lines are kept even though the ANS file itself holds only one drawn
        // line.
        EXPECT_EQ(saved->tInfo2, 10);
        EXPECT_EQ(saved->flags & 1, 1) << "the iCE flag";
    }
}

// ANS and BIN files refuse palette and font changes and XBIN and ADF files accept them, while a
// cell change is refused by none; refusal returns the reason, or an empty string when the change
// may be taken.
TEST_F(SessionPictureTest, PaletteAndFontEditsAreRefusedWhereTheFileCannotHoldThem) {
    Palette palette;
    palette.rgb = {63, 0, 0};
    Font font;
    font.glyphs.assign(kGlyphBytes, 0xFF);
    const struct {
        const char* name;
        bool refused;
    } cases[] = {{"plain.ans", true}, {"cells.bin", true}, {"own.xb", false}, {"own.adf", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionPicture picture(path(c.name));
        ASSERT_EQ(picture.load(80, 25), "");
        for (const Message& change : {Message(palette), Message(font)}) {
            const std::string why = picture.refusal(change);
            EXPECT_EQ(!why.empty(), c.refused) << why;
        }
        EXPECT_EQ(picture.refusal(oneCell(0, 0, 'A')), "");
    }
    SessionPicture ansi(path("plain.ans"));
    ASSERT_EQ(ansi.load(80, 25), "");
    // The reason names the format and what it cannot hold, here the palette of an ANS file.
    EXPECT_EQ(ansi.refusal(palette), "an ANS file holds no palette");
}

}  // namespace
}  // namespace session
