/*
 * Tests the palette editor by queueing keys, always ending with Esc, and running it on an 80 x 50
 * canvas where the active and reset palettes both start as copies of vgaPalette. Each test then
 * checks the palette array and the DAC contents, which should agree after every edit. The helpers
 * read and write one entry as three bytes at 3 × index, and setEntry reloads the DAC so both stay
 * in step. runOnRow moves down to a colour row before the keys, and the screen test reads the
 * frames the feeder captured.
 */
#include "editing/palette_editor.h"
#include <algorithm>
#include <array>
#include "console/vga_look.h"
#include "dialog_fixture.h"
#include "platform/standard_data.h"

namespace {

constexpr std::uint16_t kAltR = 0x1300, kAltD = 0x2000, kRight = 0x4D00, kGreyDown = 0x50E0;

// The standard palette as the page's and as the settings block's palette.
class PaletteEditorTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        makeCanvas(80, 50);
        // 192 bytes are the 64 entries of three levels each, so both palettes cover every entry
        // the editor can reach.
        std::copy_n(vgaPalette, 192, activePalette);
        std::copy_n(vgaPalette, 192, resetPalette);
        // The DAC is loaded here so that dacEntry matches entry before any key is pressed.
        loadPalette(activePalette);
    }

    static std::array<int, 3> entry(int index) {
        return {activePalette[3 * index], activePalette[3 * index + 1], activePalette[3 * index + 2]};
    }
    static void setEntry(int index, std::array<int, 3> rgb) {
        for (int c = 0; c < 3; ++c) activePalette[3 * index + c] = static_cast<std::uint8_t>(rgb[c]);
        loadPalette(activePalette);
    }
    static std::array<int, 3> dacEntry(int index) {
        const std::uint8_t* dac = platform::vga::dac() + 3 * index;
        return {dac[0], dac[1], dac[2]};
    }
    // The keys, then Esc.
    void run(std::initializer_list<std::uint16_t> codes) {
        feed(codes);
        feed({kEsc});
        runPaletteEditor();
    }
    // Down to colour row `row` first.
    void runOnRow(int row, std::initializer_list<std::uint16_t> codes) {
        // The downs are queued before run adds its keys, so the editor is on the chosen row when
        // they arrive.
        for (int i = 0; i < row; ++i) feeder->keys.push_back(kGreyDown);
        run(codes);
    }
    static std::uint16_t ch(char c) { return platform::keyCodeForCharacter(static_cast<std::uint8_t>(c)); }
};

// Levels stay between 0 and 63. The bracket keys step all three levels together and are refused if
// any one would pass a limit: {62, 10, 10} with ']' gives {63, 11, 11}, but {63, 10, 10} stays as
// it is.
TEST_F(PaletteEditorTest, LevelsStopAtTheirLimits) {
    const struct {
        std::array<int, 3> before;
        char key;
        std::array<int, 3> after;
    } cases[] = {
        {{63, 5, 5}, '+', {63, 5, 5}},
        {{0, 5, 5}, '-', {0, 5, 5}},
        {{62, 5, 5}, 'q', {63, 5, 5}},     // lower case works as plus
        {{1, 5, 5}, 'a', {0, 5, 5}},       // and as minus
        {{63, 10, 10}, ']', {63, 10, 10}},  // no step that would change the hue
        {{0, 30, 30}, '[', {0, 30, 30}},
        {{62, 10, 10}, ']', {63, 11, 11}},
        {{1, 30, 30}, '[', {0, 29, 29}},
    };
    for (const auto& c : cases) {
        // Each case starts a fresh editor on row 0. As the cases show, the first key acts on the
        // red level of entry 0.
        setEntry(0, c.before);
        run({ch(c.key)});
        EXPECT_EQ(entry(0), c.after) << "key " << c.key;
        EXPECT_EQ(dacEntry(0), c.after) << "the DAC shows the palette";
    }
}

// Rows stand for palette entries that are not consecutive: row 6 edits entry 20, row 8 edits entry
// 56 and row 15 edits entry 63.
TEST_F(PaletteEditorTest, RowsEditTheEntriesTheTextColoursShow) {
    const struct {
        int row, entry;
    } cases[] = {{6, 20}, {8, 56}, {15, 63}};
    for (const auto& c : cases) {
        const std::array<int, 3> before = entry(c.entry);
        // kRight moves from red to green, so '-' lowers only the middle level by one.
        runOnRow(c.row, {kRight, ch('-')});  // green
        EXPECT_EQ(entry(c.entry), (std::array<int, 3>{before[0], before[1] - 1, before[2]})) << "row " << c.row;
        EXPECT_TRUE(std::equal(activePalette, activePalette + 192, platform::vga::dac()));
    }
    // Entry 6 occupies bytes 18 to 20. No row edits it, so it keeps its standard values.
    EXPECT_TRUE(std::equal(vgaPalette + 18, vgaPalette + 21, activePalette + 18)) << "entry 6 is no text colour";
}

TEST_F(PaletteEditorTest, DefaultThenResetGoesBackToThePaletteAtOpening) {
    setEntry(1, {10, 20, 30});
    resetPalette[3] = 7;
    // The first run moves entry 0's red up by two. That result becomes the palette the next run
    // opens with.
    run({ch('+'), ch('+')});
    const std::array<int, 3> opened = entry(0);

    // Edits, Alt+D (the settings block's palette), then Alt+R.
    run({ch('q'), kAltD});
    // Alt+D replaces the whole active palette with resetPalette, so entry 1's red becomes the 7
    // written into resetPalette[3].
    EXPECT_TRUE(std::equal(resetPalette, resetPalette + 192, activePalette));
    EXPECT_EQ(dacEntry(1)[0], 7);
    // Alt+D changed entries 0 and 1, so both are put back before the second run opens.
    setEntry(0, opened);
    setEntry(1, {10, 20, 30});
    // Alt+R undoes 'q', ']' and Alt+D together, returning to the palette as it was when this run
    // opened.
    run({ch('q'), kGreyDown, ch(']'), kAltD, kAltR});
    EXPECT_EQ(entry(0), opened);
    EXPECT_EQ(entry(1), (std::array<int, 3>{10, 20, 30}));
    EXPECT_EQ(dacEntry(1), (std::array<int, 3>{10, 20, 30}));
}

TEST_F(PaletteEditorTest, ScreenShowsSwatchesAndTheSelectedLevel) {
    // Entry 57 is shown on row 9. The two Rights select its blue level.
    setEntry(57, {5, 40, 63});
    runOnRow(9, {kRight, kRight});
    const std::vector<Cell>& screen = feeder->screens.back();  // waiting for Esc
    EXPECT_EQ(savedText(screen, 66, 14, 10), "05  40  63");
    // The blue level at column 74 carries a different attribute from the green level at column 70
    // and from the row above it.
    EXPECT_EQ(savedAttr(screen, 74, 14), 0x3F);
    EXPECT_EQ(savedAttr(screen, 70, 14), 0x08);
    EXPECT_EQ(savedAttr(screen, 74, 13), 0x08);
    EXPECT_EQ(savedText(screen, 47, 14, 16),
              "\xB0\xB1\xB2" + std::string(10, '\xDB') + "\xB2\xB1\xB0");
    EXPECT_EQ(savedAttr(screen, 50, 14), 9);
    EXPECT_EQ(savedText(screen, 43, 3, 1), "\xB3") << "the frame";
}

}  // namespace

namespace {

TEST_F(PaletteEditorTest, AltPEditsInTwentyFiveRowsAndPutsTheDisplayBack) {
    freeCanvas();
    // The third argument gives a 50-row display, which the editor must leave and then restore.
    makeCanvas(80, 100, 50);
    feed({platform::keyCodeForCharacter('+'), kEsc});
    // press hands the key to the main loop, which opens the editor in 25 rows. '+' raises entry
    // 0's red in the palette array from 0 to 1.
    press(0x1900);
    EXPECT_EQ(activePalette[0], 1);
    EXPECT_EQ(platform::vga::dac()[0], 0) << "the standard palette of the 50-row mode is back";
    EXPECT_EQ(platform::video::textRows(), 50);
    EXPECT_EQ(editorState.artworxMode, 0);
    EXPECT_EQ(savedText(feeder->screens.back(), 56, 3, 7), "Palette");
}

}  // namespace
