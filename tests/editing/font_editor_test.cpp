/*
 * Drives the font editor with keys queued on the dialog fixture's feeder and checks the 16-byte
 * glyphs it leaves in activeFont and in the VGA font plane, the selected character in
 * fontEditorChar, and the screens the feeder saved. Every run appends Esc and calls runFontEditor,
 * so each run opens the editor afresh on whatever activeFont then holds.
 */
#include "editing/font_editor.h"
#include <algorithm>
#include <array>
#include <string>
#include <vector>
#include "console/vga_look.h"
#include "dialog_fixture.h"
#include "platform/standard_data.h"

namespace {

using Glyph = std::array<std::uint8_t, 16>;

// The grey and pad versions of Insert have different codes, and the cases below expect only the
// grey one to change the glyph.
constexpr std::uint16_t kSpace = 0x3920, kGreyInsert = 0x52E0, kGreyDelete = 0x53E0, kPadInsert = 0x5200,
                        kPadPlus = 0x4E2B, kPadMinus = 0x4A2D, kTab = 0x0F09, kGreyLeft = 0x4BE0, kGreyDown = 0x50E0,
                        kGreyRight = 0x4DE0, kCtrlRight = 0x74E0, kCtrlUp = 0x8DE0, kCtrlX = 0x2D18,
                        kCtrlY = 0x1519, kCtrlI = 0x1709, kCtrlD = 0x2004, kAltC = 0x2E00, kAltX = 0x2D00,
                        kAltV = 0x2F00, kAltD = 0x2000, kAltR = 0x1300, kAltDown = 0xA000,
                        kAltRight = 0x9D00, kViewNext = 0x2D78, kViewBack = 0x2C7A;

constexpr Glyph kA = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};

// Every one of the 16 rows holds the same byte, so filled(0xFF) has every pixel set and
// filled(0x81) only the leftmost and rightmost pixel of each row.
Glyph filled(std::uint8_t row) {
    Glyph g;
    g.fill(row);
    return g;
}

// The standard font with the program's interface glyphs, in the page and in
// the settings block, loaded into the VGA; character A selected.
class FontEditorTest : public DialogTest {
protected:
    // The interface glyphs are stamped before resetFont copies the font, so Alt+D returns to the
    // stamped font, and loadFont makes the VGA plane match activeFont before any key.
    void SetUp() override {
        DialogTest::SetUp();
        makeCanvas(80, 50);
        std::copy_n(vgaFont8x16, 4096, activeFont);
        stampInterfaceGlyphs(activeFont);
        std::copy_n(activeFont, 4096, resetFont);
        loadFont(activeFont);
    }

    static Glyph glyph(int code) {
        Glyph g;
        std::copy_n(activeFont + 16 * code, 16, g.begin());
        return g;
    }
    static Glyph shownGlyph(int code) {
        Glyph g;
        std::copy_n(platform::vga::fontPlane() + 32 * code, 16, g.begin());
        return g;
    }
    static void setGlyph(int code, const Glyph& g) { std::copy(g.begin(), g.end(), activeFont + 16 * code); }

    // The keys, then Esc.
    void run(const std::vector<std::uint16_t>& codes) {
        feeder->keys.insert(feeder->keys.end(), codes.begin(), codes.end());
        feed({kEsc});
        runFontEditor();
    }
};

std::vector<std::uint16_t> repeat(std::uint16_t code, int n) { return std::vector<std::uint16_t>(static_cast<std::size_t>(n), code); }
std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a, const std::vector<std::uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(FontEditorTest, KeysChangeTheSelectedGlyph) {
    Glyph topRow{};
    topRow[0] = 0xFF;
    Glyph bottomRow{};
    bottomRow[15] = 0xFF;
    Glyph flippedA{}, invertedA{}, spaceAtEnd = kA, spaceTwice = kA, plusMinus = kA;
    // flippedA moves each bit b of a row of kA to bit 7 - b, mirroring it left to right; invertedA
    // complements every row.
    for (int r = 0; r < 16; ++r) {
        std::uint8_t m = 0;
        for (int b = 0; b < 8; ++b)
            if (kA[r] & (1 << b)) m = static_cast<std::uint8_t>(m | (0x80 >> b));
        flippedA[r] = m;
        invertedA[r] = static_cast<std::uint8_t>(~kA[r]);
    }
    // Five Down keys reach row 5, 0xC6 in kA; seven Right keys reach bit 0, Space sets it (0xC7)
    // and leaves the cursor there, then Left and Space clear bit 1, giving 0xC5.
    spaceAtEnd[5] = 0xC5;   // bit 0 toggled at the right edge, the cursor stayed, then bit 1
    // Space toggles bit 7 of 0xC6 and moves right, and the second Space toggles bit 6: 0xC6 ^ 0xC0
    // = 0x06.
    spaceTwice[5] = 0x06;   // bits 7 and 6: Space moves right
    // Pad Plus sets bit 7 of row 0; two Down and three Right reach bit 4 of row 2, whose 0x10 Pad
    // Minus clears.
    plusMinus[0] = 0x80;
    plusMinus[2] = 0x00;

    // Scrolling rotates: 0x81 shifted left carries its top bit round to 0x03. In the last case the
    // first Tab moves to the character window, where the keys before the second Tab leave the
    // glyph alone, and Grey Insert then fills it.
    const struct {
        const char* name;
        Glyph before;
        std::vector<std::uint16_t> keys;
        Glyph after;
    } cases[] = {
        {"space at the rightmost pixel", kA, repeat(kDown, 5) + repeat(kGreyRight, 7) + std::vector<std::uint16_t>{kSpace, kGreyLeft, kSpace}, spaceAtEnd},
        {"space moves right", kA, repeat(kDown, 5) + std::vector<std::uint16_t>{kSpace, kSpace}, spaceTwice},
        {"pad plus and minus", kA, {kPadPlus, kGreyDown, kGreyDown, kGreyRight, kGreyRight, kGreyRight, kPadMinus}, plusMinus},
        {"scroll left wraps", filled(0x81), {kCtrlLeft}, filled(0x03)},
        {"scroll right wraps", filled(0x81), {kCtrlRight}, filled(0xC0)},
        {"scroll up wraps", topRow, {kCtrlUp}, bottomRow},
        {"scroll down wraps", bottomRow, {kCtrlDown}, topRow},
        {"x flip", kA, {kCtrlX}, flippedA},
        {"y flip", topRow, {kCtrlY}, bottomRow},
        {"invert", kA, {kCtrlI}, invertedA},
        {"grey insert fills", kA, {kGreyInsert}, filled(0xFF)},
        {"pad insert does nothing", kA, {kPadInsert, 0x5300}, kA},
        {"grey delete clears", kA, {kGreyDelete}, Glyph{}},
        {"copy, clear, paste", kA, {kAltC, kGreyDelete, kAltV}, kA},
        {"cut an empty glyph keeps the clipboard", kA, {kAltX, kAltX, kAltV}, kA},
        {"paste at opening pastes nothing", kA, {kAltV}, Glyph{}},
        {"default char", filled(0x55), {kCtrlD}, kA},
        {"glyph-window keys do nothing in the character window", kA, {kTab, kSpace, kEnter, kPadPlus, 0x51E0, kTab, kGreyInsert}, filled(0xFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setGlyph('A', c.before);
        run(c.keys);
        EXPECT_EQ(glyph('A'), c.after);
        EXPECT_EQ(shownGlyph('A'), c.after) << "loaded into the VGA";
        EXPECT_EQ(fontEditorChar, 'A');
        setGlyph('A', kA);
    }
}

// Moves that would leave the 256-character table keep the character: a row holds 16, so Down from
// 5 gives 21 and Alt+Down from 239 gives 255, while from 250 it would pass 255 and stays.
TEST_F(FontEditorTest, CharacterMovesStopAtTheTableEdges) {
    const struct {
        int start;
        std::vector<std::uint16_t> keys;
        int after;
    } cases[] = {
        {5, {kTab, kGreyUp}, 5},
        {5, {kTab, kGreyDown}, 21},
        {250, {kAltDown}, 250},
        {239, {kAltDown}, 255},
        {0, {kTab, kGreyLeft}, 0},
        {0, {kPgUp}, 0},
        {255, {kPgDn, kAltRight}, 255},
        {65, {kPgDn, kTab, kGreyRight, kTab, 0x4900}, 66},
    };
    for (const auto& c : cases) {
        fontEditorChar = static_cast<std::uint8_t>(c.start);
        run(c.keys);
        EXPECT_EQ(fontEditorChar, c.after) << "from " << c.start;
    }
}

TEST_F(FontEditorTest, ResetFontUndoesEverythingSinceOpeningDefaultFontTakesTheSettings) {
    setGlyph('Z', filled(0x3C));
    // Alt+D leaves the whole font equal to resetFont, so Z, set before opening, is undone too; the
    // PgDn selection of B outlasts the run.
    run({kGreyInsert, kPgDn, kCtrlI, kAltD});
    EXPECT_TRUE(std::equal(resetFont, resetFont + 4096, activeFont));
    EXPECT_EQ(fontEditorChar, 'B') << "kept for the next use";

    setGlyph('Z', filled(0x3C));
    const std::vector<std::uint8_t> reopened(activeFont, activeFont + 4096);
    // Alt+R returns to the font as this run opened it, so Z keeps its 0x3C rows even after Alt+D
    // replaced them.
    run({kGreyDelete, kAltD, kPgUp, kCtrlX, kAltR});
    EXPECT_TRUE(std::equal(reopened.begin(), reopened.end(), activeFont));
    EXPECT_EQ(shownGlyph('Z'), filled(0x3C));
}

TEST_F(FontEditorTest, InterfaceGlyphsAreStampedAgainOnLeaving) {
    const Glyph pixelShape = glyph(8);
    fontEditorChar = 8;
    // Fill character 8, move to 9 and clear it; leaving stamps the interface glyphs again, so 8
    // keeps its shape and 9 is not left blank, in activeFont and the VGA alike.
    run({kGreyInsert, kAltRight, kGreyDelete});
    EXPECT_EQ(glyph(8), pixelShape);
    EXPECT_EQ(glyph(9), shownGlyph(9));
    EXPECT_NE(glyph(9), Glyph{});
    EXPECT_EQ(shownGlyph(8), pixelShape);
}

TEST_F(FontEditorTest, ScreenPlacesFollowTheCanvasTop) {
    for (bool onTop : {false, true}) {
        editorState.statusBarOnTop = onTop;
        computeLayout();
        // t is the screen row where the canvas starts; each expected place below is an offset from
        // it, checked with the status bar in both places.
        const int t = layout.canvasTop;
        ASSERT_EQ(t, onTop ? 2 : 1);
        fontEditorChar = 'A';
        run({kDown, kGreyRight});  // pixel cursor on row 2, bit 6
        // The screens are cleared at the end of each pass so that back() is this pass's last
        // screen.
        const std::vector<Cell>& s = feeder->screens.back();
        SCOPED_TRACE(onTop ? "status bar on top" : "status bar at the bottom");
        EXPECT_EQ(savedText(s, 29, t, 1), "\xDA") << "frame corner";
        EXPECT_EQ(savedText(s, 33, t + 3, 3), "\x07\x08\x09");
        EXPECT_EQ(savedAttr(s, 33, t + 3), 0x08);
        EXPECT_EQ(savedAttr(s, 45, t + 10), 0x0F) << "row 8 of A (0xFE), bit 3";
        EXPECT_EQ(savedAttr(s, 36, t + 4), 0x78) << "the cursor on a clear pixel";
        EXPECT_EQ(savedText(s, 60, t + 7, 3), "@AB");
        EXPECT_EQ(savedAttr(s, 61, t + 7), 0x7F);
        EXPECT_EQ(savedAttr(s, 62, t + 7), 0x08);
        EXPECT_EQ(savedText(s, 31, t + 20, 17), "    ASCII #65    ");
        EXPECT_EQ(savedAttr(s, 42, t + 20), 0x03);
        EXPECT_EQ(savedText(s, 55, t + 20, 20), std::string(20, 'A'));
        EXPECT_EQ(savedText(s, 79, t + 22, 1), "\xB3");
        feeder->screens.clear();
    }
}

TEST_F(FontEditorTest, InformationViewsAndTheirFieldsInPlace) {
    fontEditorChar = '{';
    run({kAltRight, kTab, kViewNext, kViewNext, kViewNext, kViewBack});
    const auto& s = feeder->screens;
    // One screen is saved per key read, the six keys and Esc, s[i] before key i; so s[1] already
    // shows code 124 after Alt+Right from '{'.
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(savedText(s[1], 31, 21, 48),
              "    ASCII #124   TILING " + std::string(20, '|') + "    ");
    EXPECT_EQ(savedText(s[1], 31, 22, 48), "      HEX $007C  " + std::string(27, '|') + "    ");
    EXPECT_EQ(savedText(s[1], 31, 23, 48), "   SYMBOL \"|\"    " + std::string(27, '|') + "    ");
    EXPECT_EQ(savedAttr(s[1], 42, 23), 0x03);
    EXPECT_EQ(savedAttr(s[1], 71, 11), 0x08);
    EXPECT_EQ(savedAttr(s[1], 72, 11), 0x7F);
    EXPECT_EQ(savedText(s[3], 31, 21, 9), " ARROWS M") << "X: view 1";
    EXPECT_EQ(savedText(s[4], 31, 23, 9), "CTRL+I In") << "view 2";
    EXPECT_EQ(savedText(s[5], 31, 21, 17), "    ASCII #124   ") << "round to view 0";
    EXPECT_EQ(savedText(s[6], 31, 23, 8), "CTRL+I I") << "Z: back to view 2";
}

TEST_F(FontEditorTest, AltFFromFiftyRowsEditsWithTheCustomFontAndComesBack) {
    freeCanvas();
    makeCanvas(80, 100, 50);
    // press runs one main-loop pass whose key opens the editor on the fed Grey Insert and Esc; it
    // fills A, and on leaving the 50-row mode is back.
    feed({kGreyInsert, kEsc});
    press(0x2100);
    EXPECT_EQ(glyph('A'), filled(0xFF));
    EXPECT_EQ(platform::video::textRows(), 50);
    EXPECT_EQ(editorState.artworxMode, 0);
}

}  // namespace
