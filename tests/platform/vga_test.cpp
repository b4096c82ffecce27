/*
 * Drives the emulated VGA through port reads and writes as a DOS program would, then checks the
 * state through the vga accessors. It covers the DAC index auto-increment and 6-bit masking, font
 * access through plane 2, and the attribute controller's index/data flip-flop. It also covers the
 * editor's 8-dot switch, retrace on the status port, and a change counter. openFontPlane and
 * restoreTextAddressing must be called as a pair, because the A000h window reaches the font only
 * between them.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "platform/standard_data.h"
#include "platform/vga.h"
#include "platform/video.h"

using namespace platform;

namespace {

class Vga : public ::testing::Test {
protected:
    void SetUp() override { video::reset(); }
    void TearDown() override { video::reset(); }
};

// The register writes that put plane 2 at A000h, and the ones that restore
// text addressing, as the editor's font routines make them.
void openFontPlane() {
    // outWord puts the register index in the low byte and its value in the high byte, so 0x0402
    // writes 4 to sequencer register 2.
    vga::outWord(0x3C4, 0x0402);
    vga::outWord(0x3C4, 0x0704);
    vga::outWord(0x3CE, 0x0204);
    vga::outWord(0x3CE, 0x0005);
    vga::outWord(0x3CE, 0x0006);
}

void restoreTextAddressing() {
    // Writes the same five registers openFontPlane changed, in the same order, back to text
    // values.
    vga::outWord(0x3C4, 0x0302);
    vga::outWord(0x3C4, 0x0304);
    vga::outWord(0x3CE, 0x0004);
    vga::outWord(0x3CE, 0x1005);
    vga::outWord(0x3CE, 0x0E06);
}

}  // namespace

TEST_F(Vga, DacWritesAdvanceAfterBlueAndKeepSixBits) {
    vga::out(0x3C8, 10);
    // Six values fill entries 10 and 11; 0x41 keeps only its low 6 bits (0x01), and 0xFF becomes
    // 0x3F.
    for (std::uint8_t v : {0x3F, 0x41, 0x02, 0x10, 0x20, 0xFF}) vga::out(0x3C9, v);
    const std::uint8_t* dac = vga::dac();
    EXPECT_EQ(dac[30], 0x3F);
    EXPECT_EQ(dac[31], 0x01);   // 41h masked to 6 bits
    EXPECT_EQ(dac[32], 0x02);
    EXPECT_EQ(dac[33], 0x10);   // entry 11 follows entry 10
    EXPECT_EQ(dac[35], 0x3F);
    // After two complete triples the write index has moved on to 12.
    EXPECT_EQ(vga::in(0x3C8), 12);

    // Setting the read index to 10 returns the six stored values in order.
    vga::out(0x3C7, 10);
    std::uint8_t back[6];
    for (auto& b : back) b = vga::in(0x3C9);
    EXPECT_EQ(std::memcmp(back, dac + 30, 6), 0);

    // Writing the index again restarts at red.
    vga::out(0x3C8, 1);
    vga::out(0x3C9, 5);
    // Rewriting the index drops the half-written triple, so red of entry 1 is 6 and its green
    // keeps the palette value.
    vga::out(0x3C8, 1);
    vga::out(0x3C9, 6);
    EXPECT_EQ(dac[3], 6);
    EXPECT_EQ(dac[4], vgaPalette[4]);
}

TEST_F(Vga, GlyphWrittenThroughPlaneTwoReadsBack) {
    const std::uint8_t glyph[16] = {0x81, 0x42, 0x24, 0x18, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    openFontPlane();
    // Glyph 0x41 starts at 32*0x41 in plane 2, with one byte per row.
    for (int row = 0; row < 16; ++row) vga::writeMemory(32 * 0x41 + row, glyph[row]);
    restoreTextAddressing();

    EXPECT_EQ(std::memcmp(vga::fontPlane() + 32 * 0x41, glyph, 16), 0);
    // The next glyph keeps its 8x16 default, so the writes stayed within their 32-byte slot.
    EXPECT_EQ(std::memcmp(vga::fontPlane() + 32 * 0x42, vgaFont8x16 + 16 * 0x42, 16), 0);
    // With text addressing back, A000h no longer reaches the font.
    EXPECT_NE(vga::readMemory(32 * 0x41), glyph[0]);

    openFontPlane();
    std::uint8_t back[16];
    for (int row = 0; row < 16; ++row) back[row] = vga::readMemory(32 * 0x41 + row);
    restoreTextAddressing();
    EXPECT_EQ(std::memcmp(back, glyph, 16), 0);
}

TEST_F(Vga, AttributeControllerTakesIndexThenDataAfterStatusRead) {
    EXPECT_EQ(vga::attributePalette(6), 20);
    EXPECT_EQ(vga::attributePalette(8), 56);
    // After a stray write the next write would be taken as data; reading the status port puts the
    // flip-flop back on the index.
    vga::out(0x3C0, 0x55);           // leaves the flip-flop expecting data
    vga::in(0x3DA);                  // back to the index
    // An index without bit 5 (0x20) blanks the display until an index with that bit is written;
    // 0x00 then goes into register 0x13.
    vga::out(0x3C0, 0x13);
    EXPECT_FALSE(vga::displayEnabled());
    vga::out(0x3C0, 0x00);
    vga::out(0x3C0, 0x20);
    EXPECT_TRUE(vga::displayEnabled());
    EXPECT_EQ(vga::horizontalPanning(), 0);
    vga::out(0x3C0, 0x03);           // palette register 3
    EXPECT_EQ(vga::in(0x3C1), 3);
}

TEST_F(Vga, EightDotModeAsTheEditorSwitchesIt) {
    EXPECT_FALSE(vga::eightDotCells());
    EXPECT_EQ(vga::in(0x3CC) & 0x0C, 0x04);   // 28 MHz clock for 9-dot cells
    // The editor's order: clear the clock bits, hold the sequencer in reset, set bit 0 of register
    // 1, then release the reset with 3.
    vga::out(0x3C2, vga::in(0x3CC) & ~0x0C);
    vga::outWord(0x3C4, 0x0100);
    vga::out(0x3C4, 1);
    vga::out(0x3C5, vga::in(0x3C5) | 1);
    vga::outWord(0x3C4, 0x0300);
    EXPECT_TRUE(vga::eightDotCells());
    EXPECT_EQ(vga::miscOutput() & 0x0C, 0);
}

TEST_F(Vga, RetraceWaitEndsAndVisibleChangesCount) {
    vga::waitRetrace();
    // waitRetrace returns as retrace begins, so an immediate status read still has bit 3 set.
    EXPECT_TRUE(vga::in(0x3DA) & 0x08);   // just after its start, still in retrace
    bool sawRetrace = false, sawDisplay = false;
    // 100 status reads must see both states, so polling bit 3 always ends.
    for (int i = 0; i < 100; ++i) (vga::in(0x3DA) & 0x08 ? sawRetrace : sawDisplay) = true;
    EXPECT_TRUE(sawRetrace && sawDisplay);

    struct Case { const char* what; void (*change)(); };
    const Case cases[] = {
        {"DAC", [] { vga::out(0x3C8, 0); vga::out(0x3C9, 1); }},
        {"font", [] { openFontPlane(); vga::writeMemory(0, 0xAA); restoreTextAddressing(); }},
        {"sequencer", [] { vga::outWord(0x3C4, 0x0101); }},
        {"attribute", [] { vga::in(0x3DA); vga::out(0x3C0, 0x01); vga::out(0x3C0, 0x3F); }},
    };
    for (const auto& c : cases) {
        // Each visible change must raise the counter, which the renderer can compare to notice a
        // new frame.
        std::uint32_t before = vga::changeCount();
        c.change();
        EXPECT_GT(vga::changeCount(), before) << c.what;
    }
    // Status reads and DAC reads change nothing visible, so the counter must stay put.
    std::uint32_t before = vga::changeCount();
    vga::in(0x3DA);
    vga::out(0x3C7, 0);
    vga::in(0x3C9);
    EXPECT_EQ(vga::changeCount(), before);
}
