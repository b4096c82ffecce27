/*
 * Covers reading, loading, writing and probing SAUCE records. readSauce is run on files with or
 * without the 0x1A mark, with comment blocks and with impossible comment counts; the tests check
 * the picture length it gives and that the file is left at offset 0. Loading checks that a page
 * takes the file's record or a default one and keeps its addSauce flag. writeSauce is checked per
 * save format for the type fields, flags, filler, date and size it fills in. probeSauce finds a
 * record behind picture data and nothing for a bare record, a plain file, a missing path or a
 * directory.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "art_fixture.h"
#include "loading/load_context.h"
#include "loading/load_file.h"
#include "loading/sauce.h"
#include "platform/dos.h"
#include "saving/sauce_writer.h"
#include "core/page_store.h"

namespace {

SauceRecord makeRecord(const char* title, std::uint8_t comments = 0, const char* version = "00") {
    // The version and title are fixed-width fields; the title is padded with spaces and the title
    // given must fit its 35 bytes.
    SauceRecord r;
    std::memcpy(r.version, version, 2);
    std::memset(r.title, ' ', sizeof r.title);
    std::memcpy(r.title, title, std::strlen(title));
    r.comments = comments;
    return r;
}

// A comment block is "COMNT" followed by 64 bytes per comment line.
std::string commentBlock(int lines) { return "COMNT" + std::string(static_cast<std::size_t>(lines) * 64, 'c'); }

struct SauceCase {
    const char* name;
    std::string file;
    bool found;
    // The picture length readSauce gives. The mark counts toward it (200 data bytes plus 0x1A give
    // 201), while a comment block does not.
    std::uint32_t dataSize;
};

class ReadSauceCases : public ArtFixture, public ::testing::WithParamInterface<SauceCase> {};

TEST_P(ReadSauceCases, FindsTheRecordAndThePictureLength) {
    const SauceCase& c = GetParam();
    const std::string p = writeFile("pic.bin", c.file);
    LoadContext load;
    // readSauce takes an open handle, which it must leave rewound.
    load.handle = platform::dos::open(p, platform::dos::Access::Read);
    ASSERT_GE(load.handle, 0);
    SauceRecord r;
    std::uint64_t dataSize = 0;
    EXPECT_EQ(readSauce(load, r, dataSize), c.found);
    EXPECT_EQ(dataSize, c.dataSize);
    char first = 0;
    // Reading one byte shows where readSauce left the file; an empty file reads 0 bytes.
    ASSERT_EQ(platform::dos::read(load.handle, &first, 1), c.file.empty() ? 0 : 1);
    if (!c.file.empty()) {
        EXPECT_EQ(first, c.file[0]) << "the file is left at offset 0";
    }
    if (c.found) {
        EXPECT_EQ(std::string(r.title, 5), "Title");
    }
    platform::dos::close(load.handle);
}

const std::string kData(200, 'd');

INSTANTIATE_TEST_SUITE_P(
    Files, ReadSauceCases,
    ::testing::Values(
        SauceCase{"Empty", "", false, 0},
        SauceCase{"NoRecord", kData, false, 200},
        SauceCase{"RecordAfterMark", kData + "\x1a" + ArtFixture::record(makeRecord("Title")), true, 201},
        SauceCase{"RecordWithoutMark", kData + ArtFixture::record(makeRecord("Title")), true, 200},
        SauceCase{"OtherVersionAccepted", kData + ArtFixture::record(makeRecord("Title", 0, "99")), true, 200},
        SauceCase{"TwoCommentLines",
                  kData + "\x1a" + commentBlock(2) + ArtFixture::record(makeRecord("Title", 2)), true, 201},
        SauceCase{"CommentCountBeyondTheFile", "x" + ArtFixture::record(makeRecord("Title", 200)), true, 1},
        SauceCase{"ExactlyOneRecordIsNoRecord", ArtFixture::record(makeRecord("Title")), false, 128}),
    [](const auto& info) { return std::string(info.param.name); });

using Sauce = ArtFixture;

TEST_F(Sauce, LoadTakesTheFileRecordOrTheDefaultAndKeepsAddSauce) {
    // Set before both loads, so the checks below show that a load keeps the flag whether or not
    // the file has a record.
    pageFile(1).addSauce = true;
    ASSERT_TRUE(loadFile(writeFile("with.ans", "A\x1a" + record(makeRecord("Title")))));
    EXPECT_EQ(std::string(pageFile(1).sauce.title, 5), "Title");
    EXPECT_EQ(lineText(1), "A");

    ASSERT_TRUE(loadFile(writeFile("without.ans", "B")));
    // With no record in the file, the page gets the default: a blank title, "AUTHOR" and "GROUP",
    // each padded with spaces, and a data size of 1 for the one byte "B".
    EXPECT_EQ(std::string(pageFile(1).sauce.title, sizeof pageFile(1).sauce.title), std::string(35, ' '));
    EXPECT_EQ(std::string(pageFile(1).sauce.author, sizeof pageFile(1).sauce.author), "AUTHOR" + std::string(14, ' '));
    EXPECT_EQ(std::string(pageFile(1).sauce.group, sizeof pageFile(1).sauce.group), "GROUP" + std::string(15, ' '));
    EXPECT_TRUE(pageFile(1).addSauce);
    EXPECT_EQ(pageFile(1).dataSize, 1u);
}

TEST_F(Sauce, ResetGivesEveryPageTheDefaultRecordAndAddSauceSetting) {
    // resetAll must pass this setting, and the default record, to every page from 1 to kMaxPages.
    settings.addSauceByDefault = 1;
    resetAll();
    for (int page = 1; page <= kMaxPages; ++page) {
        EXPECT_EQ(std::string(pageFile(page).sauce.author, 6), "AUTHOR");
        EXPECT_TRUE(pageFile(page).addSauce);
    }
}

struct TypeCase {
    SaveFormat format;
    int width;
    std::uint8_t dataType, fileType;
    std::uint16_t tInfo1, tInfo2;
    std::uint8_t flags;
};

class WriteSauceTypes : public ArtFixture, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(WriteSauceTypes, CompletesTheRecordForTheFormat) {
    const TypeCase& c = GetParam();
    // The canvas has 30 lines, but the region saved is 25 rows, and it is that 25 the text formats
    // write into tInfo2.
    useCanvas(c.width, 30);
    SaveContext save;
    save.choice.format = c.format;
    save.choice.region.rows = 25;
    save.choice.iceColours = true;
    // The record is prefilled with comments 3, filler 'f' and tInfo3 9, so the checks show which
    // of these writeSauce keeps and which it resets.
    pageFile(1).sauce = makeRecord("Kept title", 3);
    std::memset(pageFile(1).sauce.filler, 'f', sizeof pageFile(1).sauce.filler);
    pageFile(1).sauce.tInfo3 = 9;

    const std::string p = path("out.dat");
    save.handle = platform::dos::create(p);
    ASSERT_GE(save.handle, 0);
    // Seven picture bytes are written first, so the record's fileSize must come out as 7.
    ASSERT_TRUE(writeSaveBytes(save, "picture", 7));
    writeSauce(save);
    platform::dos::close(save.handle);

    const std::string file = readFile(p);
    // Picture, one 0x1A mark, then the 128-byte record.
    ASSERT_EQ(file.size(), 7u + 1 + 128);
    EXPECT_EQ(file.substr(0, 8), std::string("picture\x1a"));
    SauceRecord r;
    std::memcpy(&r, file.data() + 8, 128);
    EXPECT_EQ(std::string(r.id, 7), "SAUCE00");
    EXPECT_EQ(std::string(r.title, 10), "Kept title");
    EXPECT_EQ(std::uint32_t{r.fileSize}, 7u);
    EXPECT_EQ(r.dataType, c.dataType);
    EXPECT_EQ(r.fileType, c.fileType);
    EXPECT_EQ(std::uint16_t{r.tInfo1}, c.tInfo1);
    EXPECT_EQ(std::uint16_t{r.tInfo2}, c.tInfo2);
    // A character or binary picture: the iCE flag of the save, its font name kept.
    const bool picture = c.dataType == 5 || (c.dataType == 1 && c.fileType != 7);
    // With iceColours on, a character or binary picture gets flags 1; the other formats get the
    // flags their case lists.
    EXPECT_EQ(r.flags, picture ? 1 : c.flags);
    EXPECT_EQ(std::uint16_t{r.tInfo3}, 0);
    EXPECT_EQ(r.comments, 0);
    // The filler survives only for picture formats and is zeroed for the others.
    EXPECT_EQ(std::string(r.filler, sizeof r.filler), std::string(sizeof r.filler, picture ? 'f' : '\0'));
    const platform::dos::Date d = platform::dos::today();
    char date[9];
    std::snprintf(date, sizeof date, "%04d%02d%02d", d.year, d.month, d.day);
    EXPECT_EQ(std::string(r.date, 8), date);
    EXPECT_EQ(std::memcmp(&r, &pageFile(1).sauce, 128), 0) << "the page keeps the completed record";
}

INSTANTIATE_TEST_SUITE_P(Formats, WriteSauceTypes,
                         ::testing::Values(TypeCase{SaveFormat::Ansi, 80, 1, 1, 80, 25, 1},
                                           TypeCase{SaveFormat::Ascii, 160, 1, 0, 160, 25, 1},
                                           TypeCase{SaveFormat::Binary, 160, 5, 80, 0, 0, 0},
                                           TypeCase{SaveFormat::PcBoard, 80, 1, 4, 80, 25, 1},
                                           TypeCase{SaveFormat::CComplete, 80, 1, 7, 0, 0, 1},
                                           TypeCase{SaveFormat::PascalImage, 80, 1, 7, 0, 0, 1},
                                           TypeCase{SaveFormat::Artworx, 80, 0, 0, 0, 0, 0},
                                           TypeCase{SaveFormat::PipeCode, 80, 0, 0, 0, 0, 0}),
                         [](const auto& info) {
                             // Names a case by the format's integer value and the width, for
                             // example "Format2On160Columns" when the enum value is 2.
                             return "Format" + std::to_string(static_cast<int>(info.param.format)) +
                                    "On" + std::to_string(info.param.width) + "Columns";
                         });

TEST_F(Sauce, ProbeReadsTheLastRecordOfAFile) {
    const std::string good = writeFile("good.ans", "art\x1a" + record(makeRecord("Title")));
    const std::string bare = writeFile("bare.ans", record(makeRecord("Title")));
    const std::string plain = writeFile("plain.ans", std::string(300, 'p'));

    const std::optional<SauceRecord> found = probeSauce(good);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(std::string(found->title, 5), "Title");
    // A bare record, a file with no record, a missing path and a directory all give no value.
    for (const std::string& p : {bare, plain, path("missing.ans"), dir.string()}) {
        EXPECT_FALSE(probeSauce(p).has_value()) << p;
    }
}

}  // namespace
