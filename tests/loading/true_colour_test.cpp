#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include "art_fixture.h"
#include "loading/load_file.h"
#include "loading/true_colour.h"
#include "platform/standard_data.h"

namespace {

std::string esc(const std::string& rest) { return "\x1b[" + rest; }

// The standard text colours in 8-bit levels.
constexpr int kVga[16][3] = {{0, 0, 0},      {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
                             {170, 0, 0},    {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
                             {85, 85, 85},   {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
                             {255, 85, 85},  {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

class TrueColour : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        std::memcpy(activePalette, vgaPalette, sizeof activeLook.palette);
        editorState.iceColors = 0;
    }

    void TearDown() override {
        editorState.iceColors = 0;
        ArtFixture::TearDown();
    }

    std::vector<Cell> load(const std::string& name, const std::string& bytes) {
        clearCanvas();
        EXPECT_TRUE(loadFile(writeFile(name, bytes)));
        std::vector<Cell> cells;
        for (int l = 1; l <= canvasLines; ++l) cells.insert(cells.end(), canvas[l], canvas[l] + canvasWidth);
        return cells;
    }
};

std::string sauceWithIceFlag(std::size_t fileSize) {
    SauceRecord record;
    std::memcpy(record.id, "SAUCE", 5);
    std::memcpy(record.version, "00", 2);
    record.fileSize = static_cast<std::uint32_t>(fileSize);
    record.dataType = 1;
    record.fileType = 1;
    record.flags = 1;
    return "\x1a" + ArtFixture::record(record);
}

// Each code, alone and among the colour codes, on the attribute of the 'A'
// drawn after it.
TEST_F(TrueColour, EachCodeReadsAsTheNearestColourOfThePagesPalette) {
    struct Case {
        const char* name;
        std::string bytes;
        std::uint8_t attr;
        bool ice = false;
    };
    const Case cases[] = {
        {"ForegroundExact", esc("1;255;85;85t") + "A", 0x0C},
        {"ForegroundNear", esc("1;20;20;160t") + "A", 0x01},
        {"ForegroundKeepsBackgroundAndBlink", esc("5;44m") + esc("1;0;170;0t") + "A", 0x92},
        {"BoldAfterwardsActsOnTheNearestColour", esc("1;0;170;0t") + esc("1m") + "A", 0x0A},
        // A code chooses a colour and leaves the bold and blink of the
        // colour codes as they were: a colour code after it brings them back.
        {"ColourAfterwardsTakesTheBoldOfTheColourCodes", esc("1;255;255;85t") + esc("31m") + "A", 0x04},
        {"BrightForegroundLeavesBoldOff", esc("0m") + esc("1;85;85;85t") + "x" + esc("34m") + "A", 0x01},
        {"DarkForegroundLeavesBoldOn", esc("1m") + esc("1;0;0;170t") + "x" + esc("34m") + "A", 0x09},
        {"BoldCodeAfterTheColourIsBold", esc("1;85;85;85t") + esc("1m") + "x" + esc("31m") + "A", 0x0C},
        {"ResetAfterTheColour", esc("1;255;255;255t") + esc("0;45m") + "x" + esc("32m") + "A", 0x52},
        {"BackgroundColourCodeAfterwardsKeepsTheForeground", esc("1;85;85;85t") + esc("44m") + "A", 0x18},
        {"BrightBackgroundLeavesBlinkOff", esc("0;250;250;250t") + "x" + esc("44m") + "A", 0x17, true},
        {"DarkBackgroundLeavesBlinkOn", esc("5m") + esc("0;0;0;170t") + "x" + esc("41m") + "A", 0xC7, true},
        {"BlinkCodeAfterTheBackground", esc("0;0;0;170t") + esc("5m") + "x" + esc("41m") + "A", 0xC7, true},
        {"ForegroundCodeAfterwardsKeepsTheBrightBackground", esc("0;250;250;250t") + esc("31m") + "A", 0xF4, true},
        {"BackgroundExact", esc("0;0;0;170t") + "A", 0x17},
        {"BackgroundOfTheEightKeepsBlink", esc("5m") + esc("0;0;170;170t") + "A", 0xB7},
        {"BrightBackgroundWithoutIceIsOfTheEight", esc("0;250;250;250t") + "A", 0x77},
        {"BrightBackgroundWithIce", esc("0;250;250;250t") + "A", 0xF7, true},
        {"BothAfterAReset", esc("1;40m") + esc("0;0;0;0t") + esc("1;87;255;87t") + "A", 0x0A},
        {"ManyDigitsTakeTheGeneralWay", esc("1;00255;0000;00255t") + "A", 0x0D},
        {"TextAfterTheCodeKeepsIt", esc("1;170;85;0t") + "xyzA", 0x06},
        {"LevelAbove255ChangesNothing", esc("1;256;0;0t") + "A", 0x07},
        {"ThreeLevelsChangeNothing", esc("1;255;0t") + "A", 0x07},
        {"OtherFirstValueChangesNothing", esc("2;255;0;0t") + esc("8;25;80t") + "A", 0x07},
        {"NegativeLevelChangesNothing", esc("0;-1;0;0t") + "A", 0x07},
    };
    for (const Case& c : cases) {
        // At the file's start, and past its first 16 bytes, where the reader
        // takes colour art its quicker ways.
        for (const std::string& before : {std::string(), std::string(20, '.')}) {
            SCOPED_TRACE(std::string(c.name) + (before.empty() ? "" : ", after 20 bytes"));
            editorState.iceColors = c.ice;
            const std::vector<Cell> cells = load("case.ans", before + c.bytes);
            const auto found = std::find_if(cells.begin(), cells.end(), [](Cell cell) { return cell.ch == 'A'; });
            ASSERT_NE(found, cells.end());
            EXPECT_EQ(found->attr, c.attr);
        }
    }
}

// A picture whose SAUCE record asks for iCE colours reads bright backgrounds.
TEST_F(TrueColour, TheIceFlagOfTheSauceRecordGivesSixteenBackgrounds) {
    const std::string picture = esc("0;85;85;255t") + "A";
    EXPECT_EQ(load("plain.ans", picture)[0].attr, 0x17);
    EXPECT_EQ(load("ice.ans", picture + sauceWithIceFlag(picture.size()))[0].attr, 0x97);
}

// The page's palette, not the standard one, decides; equally near colours
// give the lowest number.
TEST_F(TrueColour, ThePagesOwnPaletteDecides) {
    activePalette[3 * 2 + 0] = 63;  // colour 2 becomes magenta (DAC register 2)
    activePalette[3 * 2 + 2] = 63;
    activePalette[3 * 2 + 1] = 0;
    EXPECT_EQ(load("own.ans", esc("1;250;0;250t") + "A")[0].attr, 0x02);
    activePalette[3 * 62 + 0] = activePalette[3 * 63 + 0];  // colour 14 becomes white, as 15
    activePalette[3 * 62 + 1] = activePalette[3 * 63 + 1];
    activePalette[3 * 62 + 2] = activePalette[3 * 63 + 2];
    EXPECT_EQ(TextColourMatcher().nearest(255, 255, 255, 16, activePalette), 14);
}

// Every true-colour code of the three pictures a peer editor wrote with
// them: the nearest colour by the rule (listed with its CIE76 distance and
// the runner-up where the choice is not plain), and the picture read as if
// each code named that colour exactly.
TEST_F(TrueColour, TheCorpusPicturesReadTheirCodesAsTheNearestColours) {
    SKIP_WITHOUT_CORPUS();
    using Code = std::tuple<int, int, int, int>;  // 0 background, 1 foreground; red, green, blue
    const std::map<Code, int> foregrounds = {
        {{1, 0, 0, 0}, 0},         {{1, 0, 0, 171}, 1},       {{1, 0, 171, 0}, 2},
        {{1, 0, 171, 171}, 3},     {{1, 171, 0, 0}, 4},       {{1, 171, 0, 171}, 5},
        {{1, 171, 87, 0}, 6},      {{1, 171, 171, 171}, 7},   {{1, 87, 87, 87}, 8},
        {{1, 87, 87, 255}, 9},     {{1, 87, 255, 87}, 10},    {{1, 87, 255, 255}, 11},
        {{1, 255, 87, 87}, 12},    {{1, 255, 87, 255}, 13},   {{1, 255, 255, 87}, 14},
        {{1, 255, 255, 255}, 15},
        {{1, 27, 73, 37}, 8},      // dark grey 31.4, black 40.5, green 65
        {{1, 81, 40, 0}, 6},       // brown 37.5, dark grey 37.7, black 40.5
        {{1, 89, 2, 4}, 4},        // red 38.9, brown 43.2
        {{1, 255, 128, 0}, 6},     // brown 31.2, red 43.5, light red 43.7
        {{0, 0, 0, 0}, 0},         {{0, 0, 0, 171}, 1},
    };
    struct Picture {
        const char* file;
        bool ice;                  // the SAUCE record's iCE flag
        int brightBlueBackground;  // ESC[0;87;87;255t: light blue 9 of the 16, blue 1 (28.9) of the 8
        bool between;              // it names colours between the palette's, which the colour codes before
                                   // them do not give; the others name the palette's own
    };
    for (const Picture& p : {Picture{"5mooth-mist25.ans", true, 9, true}, Picture{"mrc-minimal.132.ans", true, 9, false},
                             Picture{"mrc-original.160.ans", false, 1, false}}) {
        SCOPED_TRACE(p.file);
        useCanvas(160, 200);
        editorState.iceColors = 0;  // a picture before may have switched them on
        const std::string original = readFile(std::string(TESSARY_CORPUS_DIR) + "/" + p.file);
        std::map<Code, int> expected = foregrounds;
        expected[{0, 87, 87, 255}] = p.brightBlueBackground;

        // The codes, each replaced by the exact levels of its colour.
        std::string exact, stripped;
        std::size_t from = 0, codes = 0;
        TextColourMatcher colours;
        for (std::size_t at = original.find("\x1b["); at != std::string::npos; at = original.find("\x1b[", at + 1)) {
            int values[4];
            int used = 0;
            if (std::sscanf(original.c_str() + at, "\x1b[%d;%d;%d;%dt%n", &values[0], &values[1], &values[2],
                            &values[3], &used) != 4 || used == 0)
                continue;
            const Code code{values[0], values[1], values[2], values[3]};
            ASSERT_TRUE(expected.count(code)) << "a code not in the list at byte " << at;
            const int colour = expected.at(code);
            EXPECT_EQ(colours.nearest(values[1], values[2], values[3], values[0] == 1 || p.ice ? 16 : 8, activePalette), colour)
                << values[0] << ";" << values[1] << ";" << values[2] << ";" << values[3];
            const int* rgb = kVga[colour];
            exact += original.substr(from, at - from) + esc(std::to_string(values[0]) + ";" + std::to_string(rgb[0]) +
                                                            ";" + std::to_string(rgb[1]) + ";" + std::to_string(rgb[2]) + "t");
            stripped += original.substr(from, at - from);
            from = at + static_cast<std::size_t>(used);
            ++codes;
        }
        exact += original.substr(from);
        stripped += original.substr(from);
        EXPECT_GT(codes, 100u);

        const std::vector<Cell> read = load("picture.ans", original);
        EXPECT_TRUE(read == load("exact.ans", exact));
        EXPECT_EQ(read == load("stripped.ans", stripped), !p.between);
    }
}

}  // namespace
