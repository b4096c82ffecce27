/*
 * Tests writing XBIN pictures by round trip through the shared canvas, active palette, active font
 * and editor page of the fixture. Each test fills the canvas, writes it with writeXbin, then reads
 * the file back into the editor page. It compares cells, palette and font with copies taken before
 * writing. The header bytes show which parts were stored.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "art_fixture.h"
#include "console/vga_look.h"
#include "loading/load_context.h"
#include "loading/load_file.h"
#include "loading/xbin_reader.h"
#include "platform/dos.h"
#include "platform/standard_data.h"
#include "saving/xbin_writer.h"

namespace {

class XbinWriter : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        // Starting from the VGA palette and font makes the look standard, so the second test
        // expects the header to leave both out.
        std::memcpy(activePalette, vgaPalette, sizeof activeLook.palette);
        std::memcpy(activeFont, vgaFont8x16, sizeof activeLook.font);
    }

    // Cells with runs of every kind and every character the readers keep.
    static void fillCanvas() {
        // Characters in this list are replaced by 'x' so that the cells read back equal the cells
        // written.
        static constexpr std::uint8_t kDropped[] = {0, 7, 8, 9, 10, 13, 26};
        int n = 0;
        for (int l = 1; l <= canvasLines; ++l)
            for (int c = 1; c <= canvasWidth; ++c, ++n) {
                // Every third line is all 'R', which gives character runs. The lines where l % 4
                // == 1 share attribute 0x1E, which gives attribute runs. Other cells vary: at n =
                // 3 the character is 21 and the attribute is 1.
                std::uint8_t ch = static_cast<std::uint8_t>(l % 3 == 0 ? 'R' : n * 7);
                const std::uint8_t attr = static_cast<std::uint8_t>(l % 4 == 1 ? 0x1E : n / 3);
                if (std::find(std::begin(kDropped), std::end(kDropped), ch) != std::end(kDropped)) ch = 'x';
                canvasCell(c, l) = Cell{ch, attr};
            }
    }

    std::vector<Cell> cells() const {
        std::vector<Cell> all;
        for (int l = 1; l <= canvasLines; ++l) all.insert(all.end(), canvas[l], canvas[l] + canvasWidth);
        return all;
    }

    // The canvas, palette and font are cleared before reading, so whatever matches afterwards came
    // from the file. xbinAcceptsAnyFont lets the reader keep the font written. The function
    // returns the bytes written.
    std::string writeAndReadBack(bool compressed, int rows) {
        const std::string file = path("PIC.XB");
        SaveContext save;
        save.handle = platform::dos::create(file);
        writeXbin(save, canvasWidth, rows, true, compressed);
        platform::dos::close(save.handle);
        EXPECT_FALSE(save.writeFailed);
        const std::string bytes = readFile(file);
        clearCanvas();
        std::memset(activePalette, 0, sizeof activeLook.palette);
        std::memset(activeFont, 0, sizeof activeLook.font);
        LoadContext load;
        load.xbinAcceptsAnyFont = true;
        EXPECT_TRUE(readIntoPage(load, editorPage, file, {}, false)) << load.refusal;
        return bytes;
    }
};

TEST_F(XbinWriter, CellsPaletteAndFontRoundTripCompressedAndRaw) {
    for (const bool compressed : {true, false}) {
        SCOPED_TRACE(compressed ? "compressed" : "raw");
        useCanvas(160, 30);
        fillCanvas();
        // Changing one palette byte and one glyph byte makes the look non-standard, so the header
        // must carry both the palette and the font.
        activePalette[3 * 20 + 1] = 33;
        activeFont[16 * 'Q' + 5] = 0xA5;
        std::uint8_t palette[192], font[4096];
        std::memcpy(palette, activePalette, sizeof palette);
        std::memcpy(font, activeFont, sizeof font);
        const std::vector<Cell> before = cells();

        const std::string bytes = writeAndReadBack(compressed, 30);
        EXPECT_EQ(bytes[10], XbinHasPalette | XbinHasFont | XbinNonBlink | (compressed ? XbinCompressed : 0));
        if (compressed) {
            // The bound is 11 header bytes, plus 48 palette bytes, plus 4096 font bytes, plus 160
            // × 30 × 2 = 9600 raw cell bytes.
            EXPECT_LT(bytes.size(), 11 + 48 + 4096 + 160 * 30 * 2u);
        }
        EXPECT_EQ(cells(), before);
        // Only the 16 DAC entries that colourDacIndex maps are compared, because the 48 palette
        // bytes hold 16 colours.
        for (int c = 0; c < 16; ++c)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(activePalette[3 * colourDacIndex[c] + k], palette[3 * colourDacIndex[c] + k]);
        EXPECT_EQ(std::memcmp(activeFont, font, sizeof font), 0);
    }
}

TEST_F(XbinWriter, StandardLookIsLeftOutAndAStoredFontGoesBackAsStored) {
    useCanvas(80, 2);
    fillCanvas();
    std::string bytes = writeAndReadBack(true, 2);
    EXPECT_EQ(bytes[10], XbinCompressed | XbinNonBlink);
    // Bytes 5 to 8 are the width (80) and the row count (2), each as a little-endian 16-bit value.
    EXPECT_EQ(bytes.substr(5, 4), std::string("\x50\x00\x02\x00", 4));

    StoredFont& font = editorPage.file.xbinFont;
    // This is a stored font of 512 glyphs at 10 bytes each, 5120 bytes in all. Byte 9 of the
    // header must give its height of 10.
    font.height = 10;
    font.glyphs = 512;
    font.bits.assign(5120, 0);
    for (std::size_t i = 0; i < font.bits.size(); ++i) font.bits[i] = static_cast<std::uint8_t>(i * 13);
    const std::vector<std::uint8_t> stored = font.bits;
    bytes = writeAndReadBack(true, 2);
    EXPECT_EQ(bytes[9], 10);
    EXPECT_EQ(font.glyphs, 512);
    EXPECT_EQ(font.bits, stored);
}

}  // namespace
