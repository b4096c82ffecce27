/*
 * Checks the picture size a load gives the page. A SAUCE record's width and line count are used
 * where present, or else the lines and longest line the file holds, held to the canvas's lines,
 * with an empty file getting 80 by 25. Each case sets the canvas, writes the file, loads it and
 * compares editorPage.file.picture. An XBin takes its size from its header.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "art_fixture.h"
#include "core/canvas.h"
#include "loading/load_file.h"

namespace {

using LoadedPicture = ArtFixture;

// A SAUCE record of a character picture (data type 1) or a binary one (5).
std::string sauceOf(std::uint8_t dataType, std::uint8_t fileType, std::uint16_t width, std::uint16_t lines,
                    std::uint8_t flags = 0) {
    SauceRecord record;
    record.dataType = dataType;
    record.fileType = fileType;
    record.tInfo1 = width;
    record.tInfo2 = lines;
    record.flags = flags;
    // The 0x1A mark goes ahead of the 128-byte record, as the loader expects at a file's end.
    return "\x1a" + ArtFixture::record(record);
}

// Lines of text, each ended by CR LF.
std::string textLines(int count, const std::string& line) {
    std::string text;
    // Every line, the last one included, ends with CR LF, so the count of lines is exactly count.
    for (int l = 0; l < count; ++l) text += line + "\r\n";
    return text;
}

TEST_F(LoadedPicture, TheSizeComesFromTheRecordOrTheFilesExtent) {
    struct Case {
        const char* name;
        int canvasWidth, canvasLines;
        std::string file;
        PictureSize size;
    };
    // Two bytes per cell, so 160 bytes are one row of 80 cells. In "cells160.bin" the file type 80
    // gives width 160, and 640 bytes are 320 cells, or 2 lines.
    const std::string binLine(160, '\0');  // 80 cells
    // The third line has no CR LF and is 100 characters long, which is where the width of 100 on
    // the 160-column canvas comes from.
    std::string wide = textLines(2, "a") + std::string(99, ' ') + "z";
    const std::vector<Case> cases = {
        {"ansi.ans", 80, 1000, textLines(3, "Hi"), {80, 3}},
        {"short.ans", 80, 1000, "Hi", {80, 1}},
        {"counted.ans", 80, 1000, textLines(2, "Hi") + sauceOf(1, 1, 80, 30), {80, 30}},
        {"narrow.ans", 80, 1000, textLines(2, "Hi") + sauceOf(1, 1, 40, 2), {40, 2}},
        {"lying.ans", 80, 1000, textLines(9, "Hi") + sauceOf(1, 1, 80, 4), {80, 9}},
        {"wide.ans", 160, 500, wide, {100, 3}},
        {"wide160.ans", 160, 500, "x" + sauceOf(1, 1, 160, 25), {160, 25}},
        {"tall.ans", 80, 1000, textLines(1200, "Hi"), {80, 1000}},
        {"cells.bin", 80, 1000, binLine + binLine + binLine, {80, 3}},
        {"cells160.bin", 160, 500, binLine + binLine + binLine + binLine + sauceOf(5, 80, 0, 0), {160, 2}},
        {"cells80on160.bin", 160, 500, binLine + binLine + sauceOf(5, 40, 0, 0), {80, 2}},
        {"empty.ans", 80, 1000, "", {80, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useCanvas(c.canvasWidth, c.canvasLines);
        // A case whose load fails stops the test, since its size would mean nothing.
        ASSERT_TRUE(loadFile(writeFile(c.name, c.file)));
        EXPECT_EQ(editorPage.file.picture, c.size);
    }
}

TEST_F(LoadedPicture, AnXBinIsAsLargeAsItsHeaderSays) {
    useCanvas(160, 500);
    std::string file = "XBIN\x1a";
    // Width and height are each two bytes, low byte first.
    file += std::string{char(100), 0, char(3), 0, char(16), 0};  // 100 x 3, no palette or font
    // 300 cells of two bytes each follow the header.
    file += std::string(100 * 3 * 2, '\x07');
    ASSERT_TRUE(loadFile(writeFile("pic.xb", file)));
    EXPECT_EQ(editorPage.file.picture, (PictureSize{100, 3}));
}

}  // namespace
