/*
 * Golden tests for the assembler, Pascal and C source writers: each test fills the scratch canvas,
 * palette or font with known values, saves through the fixture, and compares the text exactly or
 * matches data lines against regexes. They fix the header, eight cells or twelve or sixteen bytes
 * per data line, how Complete files join palette, font and picture, and the Pascal row limit.
 */
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "save_fixture.h"

namespace {

// Builds the repeated data lines of the golden strings; n of zero gives an empty string.
std::string repeat(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// Splits at newlines; a text ending in two newlines yields one final empty element.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class SourceWriter : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        // Palette bytes run 0 to 63 three times and font bytes 0 to 255 sixteen times, so the
        // first and last data lines are predictable.
        for (int i = 0; i < 192; ++i) activePalette[i] = static_cast<std::uint8_t>(i % 64);
        for (int i = 0; i < 4096; ++i) activeFont[i] = static_cast<std::uint8_t>(i % 256);
    }
};

TEST_F(SourceWriter, OneRowPictureGolden) {
    // An apostrophe is written as a number, every other byte between apostrophes.
    put(1, 1, "A'", 0x07);
    // Gives the apostrophe's cell attribute 0x1F, so it appears as 039,031 in assembler, #039,#031
    // in Pascal and 0x27,0x1F in C.
    scratchCell(2, 1).attr = 0x1F;
    // Column 80 is the row's last cell, so 0xFF closes the last data line: 8 cells on the first,
    // nine more lines of 8; it stays in apostrophes.
    put(1, 80, "\xff", 0x07);
    struct Case {
        SaveFormat format;
        std::string file;
    };
    const std::vector<Case> cases = {
        {SaveFormat::AsmImage,
         "; saved using Tessary v0.20Beta\n\n"
         "PIC_WIDTH EQU 80\nPIC_DEPTH EQU 1\nPIC_LENGTH EQU 160\nPIC LABEL BYTE"
         "\n  DB 'A',007,039,031," + repeat("' ',007,", 5) + "' ',007" +
             repeat("\n  DB " + repeat("' ',007,", 7) + "' ',007", 8) +
             "\n  DB " + repeat("' ',007,", 7) + "'\xff',007"},
        {SaveFormat::PascalImage,
         "{ saved using Tessary v0.20Beta }\n\nconst\n"
         "  PIC_WIDTH=80;\n  PIC_DEPTH=1;\n  PIC_LENGTH=160;\n  PIC: array[1..160] of Char = ("
         "\n  'A',#007,#039,#031," + repeat("' ',#007,", 6) +
             repeat("\n  " + repeat("' ',#007,", 8), 8) +
             "\n  " + repeat("' ',#007,", 7) + "'\xff',#007);"},
        {SaveFormat::CImage,
         "/* saved using Tessary v0.20Beta */\n\nconst\n"
         "#define PIC_WIDTH 80\n#define PIC_DEPTH 1\n#define PIC_LENGTH 160\nunsigned char PIC [] = {"
         "\n  'A',0x07,0x27,0x1F," + repeat("' ',0x07,", 6) +
             repeat("\n  " + repeat("' ',0x07,", 8), 8) +
             "\n  " + repeat("' ',0x07,", 7) + "'\xff',0x07};"},
    };
    // One row of 80 columns gives LENGTH 80 × 2 = 160 bytes.
    for (const Case& c : cases) EXPECT_EQ(save(c.format, 1), c.file) << int(c.format);
}

TEST_F(SourceWriter, EmptyPictureGolden) {
    struct Case {
        SaveFormat format;
        std::string file;
    };
    const std::vector<Case> cases = {
        {SaveFormat::AsmImage,
         "; saved using Tessary v0.20Beta\n\nPIC_WIDTH EQU 80\nPIC_DEPTH EQU 0\nPIC_LENGTH EQU 0\nPIC LABEL BYTE"},
        {SaveFormat::PascalImage,
         "{ saved using Tessary v0.20Beta }\n\nconst\n  PIC_WIDTH=80;\n  PIC_DEPTH=0;\n  PIC_LENGTH=0;\n"
         "  PIC: array[1..0] of Char = ();"},
        {SaveFormat::CImage,
         "/* saved using Tessary v0.20Beta */\n\nconst\n#define PIC_WIDTH 80\n#define PIC_DEPTH 0\n"
         "#define PIC_LENGTH 0\nunsigned char PIC [] = {};"},
    };
    // Zero rows give DEPTH and LENGTH 0 and no data lines, leaving Pascal an array[1..0] and C an
    // empty brace pair.
    for (const Case& c : cases) EXPECT_EQ(save(c.format, 0), c.file) << int(c.format);
}

// 160 cells a row run on across data lines of 8 cells.
TEST_F(SourceWriter, WideCanvasPictureGolden) {
    // One row of 160 columns gives 320 bytes: 20 data lines of 8 cells, the last ending with Z and
    // its 0x70 attribute.
    useCanvas(160, 3);
    put(1, 160, "Z", 0x70);
    EXPECT_EQ(save(SaveFormat::CImage, 1),
              "/* saved using Tessary v0.20Beta */\n\nconst\n"
              "#define PIC_WIDTH 160\n#define PIC_DEPTH 1\n#define PIC_LENGTH 320\nunsigned char PIC [] = {" +
                  repeat("\n  " + repeat("' ',0x07,", 8), 19) + "\n  " + repeat("' ',0x07,", 7) + "'Z',0x70};");
}

TEST_F(SourceWriter, PascalPaletteHasSixteenLinesOfTwelve) {
    const std::vector<std::string> file = lines(save(SaveFormat::PascalPalette, 5));
    // Comment, blank, const and declaration, then 192 / 12 = 16 data lines, then the empty line
    // left by the two closing newlines.
    ASSERT_EQ(file.size(), 21u);
    EXPECT_EQ(file[0], "{ saved using Tessary v0.20Beta }");
    EXPECT_EQ(file[1], "");
    EXPECT_EQ(file[2], "const");
    EXPECT_EQ(file[3], "  PIC_PAL: array[1..192] of Char = (");
    EXPECT_EQ(file[4], "  #000,#001,#002,#003,#004,#005,#006,#007,#008,#009,#010,#011,");
    const std::regex dataLine("  (#0[0-6][0-9],){12}");
    for (int l = 4; l < 19; ++l) EXPECT_TRUE(std::regex_match(file[static_cast<std::size_t>(l)], dataLine)) << file[static_cast<std::size_t>(l)];
    EXPECT_EQ(file[19], "  #052,#053,#054,#055,#056,#057,#058,#059,#060,#061,#062,#063);");
    EXPECT_EQ(file[20], "");
}

TEST_F(SourceWriter, CFontHas256LinesOfSixteen) {
    const std::string text = save(SaveFormat::CFont, 5);
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 4), "};\n\n");
    const std::vector<std::string> file = lines(text);
    // Comment, blank and const, the declaration, 4096 / 16 = 256 data lines, and the empty line
    // left by the two closing newlines.
    ASSERT_EQ(file.size(), 3u + 1 + 256 + 1);
    EXPECT_EQ(file[3], "unsigned char PIC_FONT [] = {");
    EXPECT_EQ(file[4], "  0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09,0x0A,0x0B,0x0C,0x0D,0x0E,0x0F,");
    const std::regex dataLine("  (0x[0-9A-F]{2},){16}");
    for (int l = 4; l < 259; ++l) EXPECT_TRUE(std::regex_match(file[static_cast<std::size_t>(l)], dataLine)) << l;
    EXPECT_EQ(file[259], "  0xF0,0xF1,0xF2,0xF3,0xF4,0xF5,0xF6,0xF7,0xF8,0xF9,0xFA,0xFB,0xFC,0xFD,0xFE,0xFF};");
}

TEST_F(SourceWriter, AssemblerPaletteAndFontLayout) {
    const std::string header = "; saved using Tessary v0.20Beta\n\n";
    const std::string palette = save(SaveFormat::AsmPalette, 0);
    EXPECT_TRUE(palette.starts_with(header + "PIC_PAL LABEL BYTE\n  DB 000,001,002,003,004,005,")) << palette;
    EXPECT_TRUE(palette.ends_with("051\n  DB 052,053,054,055,056,057,058,059,060,061,062,063")) << palette;

    // Three empty lines between the header and the font's label.
    const std::string font = save(SaveFormat::AsmFont, 0);
    EXPECT_TRUE(font.starts_with(header + "\n\nPIC_FONT LABEL BYTE\n"
                                 "  DB 000,001,002,003,004,005,006,007,008,009,010,011,012,013,014,015\n"
                                 "  DB 016,")) << font.substr(0, 200);
    EXPECT_TRUE(font.ends_with("\n  DB 240,241,242,243,244,245,246,247,248,249,250,251,252,253,254,255\n\n"));

    // Complete: palette, font, then the picture.
    const std::string complete = save(SaveFormat::AsmComplete, 0);
    // AsmComplete is the palette file, the font file without its header, then the picture's
    // definitions, so the header comment appears once.
    EXPECT_EQ(complete, palette + font.substr(header.size()) + "PIC_WIDTH EQU 80\nPIC_DEPTH EQU 0\nPIC_LENGTH EQU 0\nPIC LABEL BYTE");
}

TEST_F(SourceWriter, CompleteFileDeclaresConstOnce) {
    const std::string complete = save(SaveFormat::CComplete, 0);
    EXPECT_TRUE(complete.starts_with("/* saved using Tessary v0.20Beta */\n\nconst\nunsigned char PIC_PAL [] = {\n  0x00,"));
    EXPECT_NE(complete.find("0x3F};\n\nunsigned char PIC_FONT [] = {\n  0x00,"), std::string::npos);
    EXPECT_NE(complete.find("0xFF};\n\n#define PIC_WIDTH 80\n"), std::string::npos);
    // The comment and blank line take 37 characters, placing the only const at 37; a search from
    // 40 must find none.
    EXPECT_EQ(complete.find("const", 40), std::string::npos);
}

TEST_F(SourceWriter, FullScreenImageAndThePascalRowLimit) {
    useCanvas(80, 500);
    for (int l = 1; l <= 500; ++l) put(l, 1, "x", 0x1E);
    const std::vector<std::string> image = lines(save(SaveFormat::CImage, 25));
    EXPECT_EQ(image[5], "#define PIC_LENGTH 4000");
    // 25 rows of 80 cells are 2000 cells, 4000 bytes, in 250 data lines after seven lines of
    // comment, blank, const, three defines and declaration.
    EXPECT_EQ(image.size(), 7u + 250);

    const std::string pascal = save(SaveFormat::PascalImage, 500);
    // The Pascal writers cut the region to 400 rows (64000 bytes) and leave that in context; the
    // assembler writer keeps all 500.
    EXPECT_EQ(context.choice.region.rows, 400);
    EXPECT_NE(pascal.find("  PIC_DEPTH=400;\n  PIC_LENGTH=64000;\n  PIC: array[1..64000] of Char = ("), std::string::npos);
    save(SaveFormat::PascalComplete, 500);
    EXPECT_EQ(context.choice.region.rows, 400);
    EXPECT_NE(save(SaveFormat::AsmImage, 500).find("PIC_DEPTH EQU 500\n"), std::string::npos);
    EXPECT_FALSE(context.writeFailed);
}

TEST_F(SourceWriter, ShortWriteSetsWriteFailed) {
    useCanvas(80, 100);
    // A 20000-byte file size limit cuts the Pascal complete file short; the writer must flag the
    // short write, and the file holds exactly the bytes that fit.
    const std::string file = save(SaveFormat::PascalComplete, 100, 20000);
    EXPECT_TRUE(context.writeFailed);
    EXPECT_EQ(file.size(), 20000u);
}

}  // namespace
