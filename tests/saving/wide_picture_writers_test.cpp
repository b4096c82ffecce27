// Every writer on pictures far wider than the editor's canvas, as a
// conversion or a drawing session holds them: 6,000 columns and 65,535 (the
// widest XBin), the colour changing at every cell. What a reader reads is
// read back; the other formats are decoded here.
#include <gtest/gtest.h>
#include <spng.h>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>
#include "art_fixture.h"
#include "core/document.h"
#include "loading/load_context.h"
#include "loading/load_file.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/standard_data.h"
#include "program/batch_convert.h"
#include "saving/png_writer.h"
#include "saving/save_context.h"
#include "saving/utf8_ansi_writer.h"
#include "written_file.h"

namespace {

constexpr int kRows = 3;

// Characters every format carries as themselves: no control codes, none of
// the "@" and "|" that start colour codes, no line-drawing characters (their
// ninth dot is not the background).
const std::string kCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&()*+-./:;<=>?[]^_{}~\xb0\xb1\xb2\xe1\xf8\xfe";

class WidePictureWriters : public ArtFixture {
protected:
    Document doc;

    void SetUp() override {
        ArtFixture::SetUp();
        settings.addEofChar = 0;
    }
    void TearDown() override {
        doc.release();
        ArtFixture::TearDown();
    }

    // Line 1: a new colour at every cell (attributes that switch blink and
    // bold on and off); line 2: a character at both ends, blanks between
    // (in ANSI, a move longer than a reader takes in one);
    // line 3: a word, then blanks to the end.
    void drawPicture(int width) {
        doc.release();
        doc.allocateGrowing(width, kRows);
        std::copy_n(vgaPalette, sizeof doc.look.palette, doc.look.palette);
        std::copy_n(vgaFont8x16, sizeof doc.look.font, doc.look.font);
        doc.file.addSauce = true;
        for (int c = 1; c <= width; ++c) {
            const char ch = kCharacters[static_cast<std::size_t>(c) % kCharacters.size()];
            doc.cell(c, 1) = Cell{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(c * 37 + 11)};
            doc.cell(c, 2) = doc.cell(c, 3) = Cell{32, 7};
        }
        doc.cell(1, 2) = Cell{'<', 0x1E};
        doc.cell(width, 2) = Cell{'>', 0x4F};
        for (int c = 1; c <= 3; ++c) doc.cell(c, 3) = Cell{static_cast<std::uint8_t>("END"[c - 1]), 0x0A};
    }

    std::vector<Cell> pictureCells(bool charactersOnly) {
        std::vector<Cell> cells;
        for (int l = 1; l <= kRows; ++l)
            for (int c = 1; c <= doc.width; ++c)
                cells.push_back(charactersOnly ? Cell{doc.cell(c, l).ch, 7} : doc.cell(c, l));
        return cells;
    }

    // The picture saved as the conversion and the drawing session save it,
    // then read back by the reader of its extension onto a document as wide.
    std::vector<Cell> savedAndRead(const std::string& extension) {
        const std::string file = path("wide." + extension);
        EXPECT_EQ(writePictureFile(file, kRows, false, doc), "");
        Document read;
        read.allocateGrowing(doc.width, kRows);
        LoadContext load;
        load.showsProgress = false;
        EXPECT_TRUE(readIntoPage(load, read, file, {}, false)) << load.refusal;
        std::vector<Cell> cells;
        for (int l = 1; l <= std::min(kRows, read.lines); ++l)
            cells.insert(cells.end(), read.cells[l], read.cells[l] + read.width);
        read.release();
        return cells;
    }
};

// Empty when the cells are the expected ones, else where they first differ.
template <class T>
std::string difference(const std::vector<T>& got, const std::vector<T>& expected) {
    const auto [g, e] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    if (g == got.end() && e == expected.end()) return {};
    return std::to_string(got.size()) + " cells of " + std::to_string(expected.size()) + ", the first difference at " +
           std::to_string(g - got.begin());
}

// The cells of a source file's picture: a character in apostrophes or a
// number (0x and two hex digits, # or nothing and three decimal ones), then
// the attribute as a number, between commas and line starts.
std::vector<Cell> sourceCells(const std::string& source, std::string_view pictureOpens) {
    std::vector<std::uint8_t> values;
    std::size_t p = source.rfind(pictureOpens);
    if (p == std::string::npos) return {};
    p += pictureOpens.size();
    for (;;) {
        while (p < source.size() && std::string_view(", \nDB").find(source[p]) != std::string_view::npos) ++p;
        if (p >= source.size()) break;
        if (source[p] == '\'') {
            values.push_back(static_cast<std::uint8_t>(source[p + 1]));
            p += 3;
        } else if (source.compare(p, 2, "0x") == 0) {
            values.push_back(static_cast<std::uint8_t>(std::stoi(source.substr(p + 2, 2), nullptr, 16)));
            p += 4;
        } else if (source[p] == '#' || (source[p] >= '0' && source[p] <= '9')) {
            p += source[p] == '#';
            values.push_back(static_cast<std::uint8_t>(std::stoi(source.substr(p, 3))));
            p += 3;
        } else {
            break;
        }
    }
    std::vector<Cell> cells;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) cells.push_back(Cell{values[i], values[i + 1]});
    return cells;
}

// The cells of UTF-8 ANSI with blinking backgrounds: per line, SGR sequences
// from the reset state and code page 437 characters in UTF-8, then a reset
// and a newline.
std::vector<Cell> utf8AnsiCells(const std::string& text) {
    constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    std::vector<Cell> cells;
    std::uint8_t attr = 7;
    for (std::size_t p = 0; p < text.size();) {
        if (text[p] == '\n') {
            ++p;
            continue;
        }
        if (text[p] == '\x1b') {
            const std::size_t end = text.find('m', p);
            int fg = 7, bg = 0, value = 0;
            for (std::size_t k = p + 2; k <= end; ++k) {
                if (k < end && text[k] != ';') {
                    value = value * 10 + (text[k] - '0');
                    continue;
                }
                if (value == 5) bg |= 8;
                else if (value >= 30 && value <= 37) fg = kAnsiToPc[value - 30];
                else if (value >= 90 && value <= 97) fg = 8 + kAnsiToPc[value - 90];
                else if (value >= 40 && value <= 47) bg = (bg & 8) | kAnsiToPc[value - 40];
                value = 0;
            }
            attr = static_cast<std::uint8_t>(bg << 4 | fg);
            p = end + 1;
            continue;
        }
        char32_t codePoint = 0;
        const long length = platform::cp437::decodeUtf8(std::string_view(text).substr(p), codePoint);
        if (length <= 0) return cells;
        const std::string code = platform::cp437::fromUtf8(text.substr(p, static_cast<std::size_t>(length)), 0);
        cells.push_back(Cell{static_cast<std::uint8_t>(code[0]), attr});
        p += static_cast<std::size_t>(length);
    }
    return cells;
}

// The background of every cell of a blinking PNG: its ninth dot, on the
// first scan line of its row.
std::vector<std::uint8_t> pngBackgrounds(const std::string& png, int columns, int rows) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    spng_ihdr ihdr{};
    std::vector<std::uint8_t> image, backgrounds;
    std::size_t size = 0;
    if (spng_get_ihdr(ctx, &ihdr) == 0 && ihdr.width == static_cast<std::uint32_t>(columns) * 9 &&
        ihdr.height == static_cast<std::uint32_t>(rows) * 16 && ihdr.bit_depth == 4 &&
        spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size) == 0) {
        image.resize(size);
        if (spng_decode_image(ctx, image.data(), size, SPNG_FMT_PNG, 0) == 0) {
            const std::size_t lineBytes = (ihdr.width + 1) / 2;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const std::size_t dot = static_cast<std::size_t>(c) * 9 + 8;
                    const std::uint8_t pair = image[static_cast<std::size_t>(r) * 16 * lineBytes + dot / 2];
                    backgrounds.push_back(dot % 2 ? pair & 15 : pair >> 4);
                }
        }
    }
    spng_ctx_free(ctx);
    return backgrounds;
}

TEST_F(WidePictureWriters, EveryFormatWritesEveryCell) {
    for (const int width : {6000, 65535}) {
        drawPicture(width);
        for (const char* extension : {"ANS", "PCB", "AN1", "BIN", "ADF", "XB"}) {
            SCOPED_TRACE(std::to_string(width) + " columns, " + extension);
            EXPECT_EQ(difference(savedAndRead(extension), pictureCells(false)), "");
        }
        SCOPED_TRACE(std::to_string(width) + " columns");
        EXPECT_EQ(difference(savedAndRead("TXT"), pictureCells(true)), "") << "TXT";

        for (const auto& [extension, pictureOpens] :
             {std::pair{"ASM", "IMAGE LABEL BYTE"}, std::pair{"PAS", "] of Char = ("}, std::pair{"H", "IMAGE [] = {"}}) {
            const std::string file = path(std::string("wide.") + extension);
            ASSERT_EQ(writePictureFile(file, kRows, false, doc), "");
            EXPECT_EQ(difference(sourceCells(readFile(file), pictureOpens), pictureCells(false)), "") << extension;
        }

        const std::string utf8 =
            writtenFile(path("wide.out"), [&](SaveContext& save) { writeUtf8Ansi(save, width, kRows, false, doc); });
        EXPECT_EQ(difference(utf8AnsiCells(utf8), pictureCells(false)), "") << "UTF-8 ANSI";

        const std::string png =
            writtenFile(path("wide.out"), [&](SaveContext& save) { writePng(save, width, kRows, {}, doc); });
        std::vector<std::uint8_t> backgrounds;
        for (const Cell cell : pictureCells(false)) backgrounds.push_back(cell.attr >> 4 & 7);
        EXPECT_EQ(difference(pngBackgrounds(png, width, kRows), backgrounds), "") << "PNG";
    }
}

}  // namespace
