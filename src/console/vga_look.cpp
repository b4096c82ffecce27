/*
 * Reads and writes the DAC palette and the character generator through the VGA ports, stamps the
 * program's own glyphs into a font buffer and switches cells to 8 dots. Font access opens plane 2
 * by switching the sequencer and graphics controller to planar addressing, then sets them back to
 * text addressing after each glyph. Palette buffers hold 64 RGB triples and font buffers 256
 * glyphs of 16 rows.
 */
#include "console/vga_look.h"
#include <algorithm>
#include "core/canvas.h"
#include "platform/vga.h"

namespace {

namespace vga = platform::vga;

constexpr std::uint16_t kAttributePort = 0x3C0, kMiscWrite = 0x3C2, kSequencer = 0x3C4,
                        kSequencerData = 0x3C5, kDacReadIndex = 0x3C7, kDacWriteIndex = 0x3C8,
                        kDacData = 0x3C9, kMiscRead = 0x3CC, kGraphics = 0x3CE, kInputStatus = 0x3DA;
constexpr int kGlyphBytes = 16, kGlyphStride = 32;

void indexed(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
    // A word write to an index port sends the index in the low byte and the value in the high
    // byte, so the data port at port + 1 takes the value.
    vga::outWord(port, static_cast<std::uint16_t>(index | (value << 8)));
}

// Selects plane 2, where the font lives, for both writes and reads with sequential addressing.
// restoreTextAddressing must follow before text memory is used again.
void openFontPlane() {
    indexed(kSequencer, 2, 0x04);
    indexed(kSequencer, 4, 0x07);
    indexed(kGraphics, 4, 0x02);
    indexed(kGraphics, 5, 0x00);
    indexed(kGraphics, 6, 0x00);
}

void restoreTextAddressing() {
    indexed(kSequencer, 2, 0x03);
    indexed(kSequencer, 4, 0x03);
    indexed(kGraphics, 4, 0x00);
    indexed(kGraphics, 5, 0x10);
    indexed(kGraphics, 6, 0x0E);
}

// Fourteen rows for each of glyphs 7, 8 and 9, stamped into rows 1-14.
constexpr std::uint8_t kInterfaceImages[3][14] = {
    {0x7F, 0x7F, 0x5F, 0x2F, 0x55, 0x2A, 0x55, 0x2A, 0x55, 0x2A, 0x55, 0x2A, 0x55, 0x2A},
    {0xFF, 0xDF, 0x7F, 0xED, 0x5F, 0xEE, 0x55, 0xAE, 0x55, 0xAB, 0x55, 0xAA, 0x55, 0xAA},
    {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xEE, 0xBE, 0x74, 0xAE, 0x76, 0xAA, 0x54, 0xAE},
};
constexpr int kFirstInterfaceGlyph = 7;

}  // namespace

void loadPalette(const std::uint8_t* palette) {
    // Without a VGA display nothing is written; readPalette has no such check.
    if (!vgaAvailable) return;
    for (int i = 0; i < 64; ++i) {
        // The DAC write index advances after each triple, but it is set again for every register.
        vga::out(kDacWriteIndex, static_cast<std::uint8_t>(i));
        for (int c = 0; c < 3; ++c) vga::out(kDacData, palette[i * 3 + c]);
    }
}

void readPalette(std::uint8_t* palette) {
    for (int i = 0; i < 64; ++i) {
        vga::out(kDacReadIndex, static_cast<std::uint8_t>(i));
        for (int c = 0; c < 3; ++c) palette[i * 3 + c] = vga::in(kDacData);
    }
}

void loadFont(const std::uint8_t* font) {
    for (int g = 0; g < 256; ++g) {
        openFontPlane();
        for (int r = 0; r < kGlyphBytes; ++r)
            vga::writeMemory(static_cast<std::uint32_t>(g * kGlyphStride + r), font[g * kGlyphBytes + r]);
        restoreTextAddressing();
    }
}

void readFont(std::uint8_t* font) {
    for (int g = 0; g < 256; ++g) {
        openFontPlane();
        for (int r = 0; r < kGlyphBytes; ++r)
            font[g * kGlyphBytes + r] = vga::readMemory(static_cast<std::uint32_t>(g * kGlyphStride + r));
        // Text addressing is restored after every glyph, not once at the end.
        restoreTextAddressing();
    }
}

void stampInterfaceGlyphs(std::uint8_t* font) {
    for (int k = 0; k < 3; ++k) {
        std::uint8_t* glyph = font + (kFirstInterfaceGlyph + k) * kGlyphBytes;
        // Rows 0 and 15 are cleared, so each image sits between two blank rows.
        std::fill_n(glyph, kGlyphBytes, 0);
        std::copy_n(kInterfaceImages[k], 14, glyph + 1);
    }
}

void setEightDotMode() {
    // Clears bits 2-3 of the miscellaneous output, then sets bit 0 of sequencer register 1 while
    // the sequencer is held in reset (index 0 set to 1, then back to 3).
    vga::out(kMiscWrite, static_cast<std::uint8_t>(vga::in(kMiscRead) & ~0x0C));
    indexed(kSequencer, 0, 0x01);
    vga::out(kSequencer, 1);
    vga::out(kSequencerData, static_cast<std::uint8_t>(vga::in(kSequencerData) | 0x01));
    indexed(kSequencer, 0, 0x03);
    // Reading input status resets the attribute controller's flip-flop, so the next write is taken
    // as an index. Panning register 0x13 is set to 0, and index 0x20 turns the display back on.
    vga::in(kInputStatus);
    vga::out(kAttributePort, 0x13);
    vga::out(kAttributePort, 0x00);
    vga::out(kAttributePort, 0x20);
}
