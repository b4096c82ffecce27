#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "save_fixture.h"

namespace {

class CellFileWriter : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        for (int i = 0; i < 192; ++i) activePalette[i] = static_cast<std::uint8_t>(i % 64);
        for (int i = 0; i < 4096; ++i) activeFont[i] = static_cast<std::uint8_t>(i * 5);
    }
    static std::string paletteBytes() { return std::string(reinterpret_cast<char*>(activePalette), 192); }
    static std::string fontBytes() { return std::string(reinterpret_cast<char*>(activeFont), 4096); }

    // The cells of a row: the given text from column 1 in attr, then blank cells.
    static std::string row(const std::string& text, char attr) {
        std::string bytes;
        for (int c = 0; c < canvasWidth; ++c) {
            bytes += c < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(c)] : ' ';
            bytes += c < static_cast<int>(text.size()) ? attr : '\x07';
        }
        return bytes;
    }
};

TEST_F(CellFileWriter, FilesGolden) {
    for (int width : {80, 160}) {
        SCOPED_TRACE(width);
        useCanvas(width, 5);
        // A saved block: cells from column 1, blank cells to the canvas width.
        put(1, 1, "AB", 0x1F);
        put(2, 1, std::string("\0\x1a", 2), static_cast<char>(0x8E));
        const std::string picture = row("AB", 0x1F) + row(std::string("\0\x1a", 2), static_cast<char>(0x8E));
        const std::string header = "\x01" + paletteBytes() + fontBytes();
        EXPECT_EQ(save(SaveFormat::Binary, 2), picture);
        EXPECT_EQ(save(SaveFormat::Artworx, 2), header + picture);
        EXPECT_EQ(save(SaveFormat::Binary, 0), "");
        EXPECT_EQ(save(SaveFormat::Artworx, 0), header);
        EXPECT_EQ(save(SaveFormat::ArtworxPalette, 2), "\x01" + paletteBytes());
        EXPECT_EQ(save(SaveFormat::ArtworxFont, 2), "\x01" + fontBytes());
        EXPECT_FALSE(context.writeFailed);
    }
}

// A conversion's canvas may be of any width: rows that do not fill the
// buffer evenly go out whole, none cut or lost.
TEST_F(CellFileWriter, RowsOfAnyWidthGoOutWhole) {
    for (int width : {132, 90, 45}) {
        SCOPED_TRACE(width);
        useCanvas(width, 100);
        std::string picture;
        for (int l = 1; l <= 100; ++l) {
            const std::string text(static_cast<std::size_t>(width), static_cast<char>('!' + l % 90));
            put(l, 1, text, static_cast<char>(l));
            picture += row(text, static_cast<char>(l));
        }
        EXPECT_EQ(save(SaveFormat::Binary, 100), picture);
        EXPECT_FALSE(context.writeFailed);
    }
}

// Rows go out in pieces of 10,240 bytes: the size limit falls inside the
// second piece, which comes up short.
TEST_F(CellFileWriter, ShortWritesSetWriteFailed) {
    useCanvas(80, 200);
    for (int l = 1; l <= 200; ++l) put(l, 1, "row", static_cast<char>(l));
    const std::string binary = save(SaveFormat::Binary, 200, 15000);
    EXPECT_TRUE(context.writeFailed);
    EXPECT_EQ(binary.size(), 15000u);
    EXPECT_EQ(binary.substr(160 * 64, 4), "r\x41o\x41");  // line 65 in attribute 65

    context.writeFailed = false;
    EXPECT_EQ(save(SaveFormat::Artworx, 200, 4000).size(), 4000u);
    EXPECT_TRUE(context.writeFailed);
}

}  // namespace
