/*
 * Emulates the VGA's registers, DAC and two 64 KiB memories in one file-scope State that every
 * function reads and writes. Port writes through out() and memory writes update that state and
 * bump a change counter that displays can poll. programMode loads a BIOS mode's registers, palette
 * and standard font. reset also restarts the retrace simulation and runs once during static
 * initialisation, so the hardware is usable before anyone calls it. writeMemory and readMemory
 * pick the font plane or the mode-13h frame from the current sequencer and graphics registers, so
 * a font load must program those registers before touching memory.
 */
#include "platform/vga.h"
#include <algorithm>
#include <array>
#include <cstring>
#include "platform/standard_data.h"

namespace platform::vga {
namespace {

// Offsets are masked with kPlaneSize - 1, so this must stay a power of two; offset 0x10005 wraps
// to 5.
constexpr int kPlaneSize = 65536;
constexpr int kSequencerCount = 5;
constexpr int kGraphicsCount = 9;
constexpr int kAttributeCount = 0x15;

// The attribute palette every mode leaves behind: colours 6 and 8-15 point
// at the EGA-compatible DAC entries.
constexpr std::uint8_t kPowerOnPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7,
                                              56, 57, 58, 59, 60, 61, 62, 63};
// Grey ramp of the mode-13h default palette, DAC entries 16-31.
constexpr std::uint8_t kGreyRamp[16] = {0, 5, 8, 11, 14, 17, 20, 24,
                                        28, 32, 36, 40, 45, 50, 56, 63};

// Index cycle of one DAC port pair: entry index and component 0-2.
struct DacCursor {
    // A uint8_t, so after entry 255's blue the index wraps to 0 and positions stay below 768.
    std::uint8_t index = 0;
    int component = 0;
    void start(std::uint8_t i) { index = i; component = 0; }
    // Returns the position before stepping: after start(2), three calls give 6, 7, 8 and leave
    // index at 3.
    int advance() {
        int position = index * 3 + component;
        if (++component == 3) { component = 0; ++index; }
        return position;
    }
};

// The single emulated adapter; there is no per-instance state anywhere in this file.
struct State {
    std::array<std::uint8_t, 768> dac{};
    DacCursor dacRead, dacWrite;
    bool dacReadMode = false;            // which of 3C7h/3C8h was written last
    std::array<std::uint8_t, kPlaneSize> plane2{};   // character generator
    std::array<std::uint8_t, kPlaneSize> frame{};    // mode-13h memory
    std::array<std::uint8_t, kSequencerCount> sequencer{};
    std::uint8_t sequencerIndex = 0;
    std::array<std::uint8_t, kGraphicsCount> graphics{};
    std::uint8_t graphicsIndex = 0;
    std::array<std::uint8_t, kAttributeCount> attribute{};
    // Bit 5 is what displayEnabled reports, so starting at 20h keeps the display on.
    std::uint8_t attributeIndex = 0x20;
    // False means the next 3C0h write is an index. Each 3C0h write toggles it, and each 3DAh read
    // clears it.
    bool attributeExpectsData = false;
    std::uint8_t misc = 0x67;
    // Counts 3DAh reads; the count modulo 20 is the position within the simulated frame.
    std::uint32_t statusReads = 0;
    std::uint32_t changes = 0;
};

State state;

void changed() { ++state.changes; }

// A000h is the font plane while writes go to plane 2 alone in sequential
// (neither odd/even nor chain-4) addressing; reads also need read map 2.
bool sequentialAddressing() { return (state.sequencer[4] & 0x0C) == 0x04; }
// Mode 3 leaves memory mode 02h (bits 2-3 clear) and mode 13h leaves 0Eh (chain-4), so after any
// mode set writes reach the frame until a program sets memory mode bits 2-3 to 01b and map mask
// bit 2.
bool writesToFontPlane() { return sequentialAddressing() && (state.sequencer[2] & 0x04); }
// Reads also depend on graphics register 4 (read map select) equalling 2, independently of the map
// mask.
bool readsFromFontPlane() { return sequentialAddressing() && (state.graphics[4] & 3) == 2; }

std::uint8_t readStatus() {
    // A simulated frame: 20 reads of the status port per frame, the last
    // three in vertical retrace; the display is blanked in retrace and on
    // every other read (horizontal blanking).
    state.attributeExpectsData = false;
    // Phases 17-19 return 09h, odd phases below 17 return 01h, and even ones return 0.
    std::uint32_t phase = state.statusReads++ % 20;
    bool vertical = phase >= 17;
    std::uint8_t value = 0;
    if (vertical) value |= 0x08;
    if (vertical || (phase & 1)) value |= 0x01;
    return value;
}

void writeAttribute(std::uint8_t value) {
    // The index keeps six bits. Toggling bit 5 turns the display on or off, so it counts as a
    // change.
    if (!state.attributeExpectsData) {
        std::uint8_t before = state.attributeIndex;
        state.attributeIndex = value & 0x3F;
        if ((before ^ value) & 0x20) changed();
    } else {
        // Indexes 15h-1Fh pass the mask but are ignored; the flip-flop still toggles for them.
        int index = state.attributeIndex & 0x1F;
        if (index < kAttributeCount && state.attribute[index] != value) {
            state.attribute[index] = value;
            changed();
        }
    }
    state.attributeExpectsData = !state.attributeExpectsData;
}

void loadStandardFont() {
    // Zeroing first leaves bytes 16-31 of every 32-byte glyph slot empty; glyph g lands at offset
    // 32 x g.
    state.plane2.fill(0);
    for (int g = 0; g < 256; ++g)
        std::memcpy(&state.plane2[32 * g], &vgaFont8x16[16 * g], 16);
}

}  // namespace

void programMode(std::uint8_t mode) {
    // Any mode number other than 13h gets the text-mode set.
    bool graphics = mode == 0x13;
    state.dac.fill(0);
    if (graphics) {
        // Entry c copies the standard DAC entry the power-on palette names, so colour 6 takes
        // entry 20 and colour 8 takes entry 56. Entries 32-255 stay zero.
        for (int c = 0; c < 16; ++c)
            std::memcpy(&state.dac[3 * c], &vgaPalette[3 * kPowerOnPalette[c]], 3);
        for (int i = 0; i < 16; ++i)
            std::fill_n(&state.dac[3 * (16 + i)], 3, kGreyRamp[i]);
    } else {
        // Text mode copies the 64 standard entries as they stand and leaves entries 64-255 zero.
        std::memcpy(state.dac.data(), vgaPalette, sizeof vgaPalette);
    }
    // Both cursors restart, so a program's first 3C9h write lands on entry 0's red.
    state.dacRead.start(0);
    state.dacWrite.start(0);
    state.dacReadMode = false;
    loadStandardFont();
    state.frame.fill(0);

    if (graphics) {
        state.sequencer = {0x03, 0x01, 0x0F, 0x00, 0x0E};
        state.graphics = {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF};
        state.misc = 0x63;
    } else {
        state.sequencer = {0x03, 0x00, 0x03, 0x00, 0x02};
        state.graphics = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF};
        state.misc = 0x67;
    }
    state.sequencerIndex = 0;
    state.graphicsIndex = 0;
    if (graphics) {
        // An identity palette, so mode-13h pixel values 0-15 select DAC entries 0-15 directly.
        for (int c = 0; c < 16; ++c) state.attribute[c] = static_cast<std::uint8_t>(c);
    } else {
        std::copy(std::begin(kPowerOnPalette), std::end(kPowerOnPalette), state.attribute.begin());
    }
    state.attribute[0x10] = graphics ? 0x41 : 0x0C;
    state.attribute[0x11] = 0x00;
    state.attribute[0x12] = 0x0F;
    state.attribute[0x13] = graphics ? 0x00 : 0x08;
    state.attribute[0x14] = 0x00;
    // Bit 5 set with the flip-flop cleared leaves the display on and makes the next 3C0h write an
    // index.
    state.attributeIndex = 0x20;
    state.attributeExpectsData = false;
    // Counted unconditionally: a mode set always registers as a change, even when nothing differs.
    changed();
}

void reset() {
    // Restarts the simulated frame; the change counter is not reset.
    state.statusReads = 0;
    programMode(3);
}

namespace {
// The hardware is in its power-on state before anyone calls reset().
[[maybe_unused]] const bool poweredOn = (reset(), true);
}  // namespace

void out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
    case 0x3C0: writeAttribute(value); break;
    case 0x3C2:
        if (state.misc != value) { state.misc = value; changed(); }
        break;
    // The index is stored unchecked. An index of 5 or more makes 3C5h writes vanish and reads
    // return 0.
    case 0x3C4: state.sequencerIndex = value; break;
    case 0x3C5:
        if (state.sequencerIndex < kSequencerCount && state.sequencer[state.sequencerIndex] != value) {
            state.sequencer[state.sequencerIndex] = value;
            changed();
        }
        break;
    case 0x3C7: state.dacRead.start(value); state.dacReadMode = true; break;
    case 0x3C8: state.dacWrite.start(value); state.dacReadMode = false; break;
    case 0x3C9: {
        // Counts a change even when the value is unchanged. Only the low six bits are kept.
        int position = state.dacWrite.advance();
        state.dac[position] = value & 0x3F;
        changed();
        break;
    }
    case 0x3CE: state.graphicsIndex = value; break;
    case 0x3CF:
        if (state.graphicsIndex < kGraphicsCount && state.graphics[state.graphicsIndex] != value) {
            state.graphics[state.graphicsIndex] = value;
            changed();
        }
        break;
    // Unknown ports are ignored on output; on input they read FFh.
    default: break;
    }
}

// outWord(0x3C4, 0x0402) writes index 2 to 3C4h and then 04h to 3C5h, setting the map mask to
// plane 2.
void outWord(std::uint16_t port, std::uint16_t value) {
    out(port, static_cast<std::uint8_t>(value & 0xFF));
    out(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t in(std::uint16_t port) {
    switch (port) {
    case 0x3C0: return state.attributeIndex;
    case 0x3C1: {
        int index = state.attributeIndex & 0x1F;
        return index < kAttributeCount ? state.attribute[index] : 0;
    }
    case 0x3C4: return state.sequencerIndex;
    case 0x3C5:
        return state.sequencerIndex < kSequencerCount ? state.sequencer[state.sequencerIndex] : 0;
    // 03h after a read index was set, 00h after a write index.
    case 0x3C7: return state.dacReadMode ? 0x03 : 0x00;   // DAC state
    case 0x3C8: return state.dacWrite.index;
    // Reading advances the read cursor only; the write cursor is untouched.
    case 0x3C9: return state.dac[state.dacRead.advance()];
    case 0x3CC: return state.misc;
    case 0x3CE: return state.graphicsIndex;
    case 0x3CF:
        return state.graphicsIndex < kGraphicsCount ? state.graphics[state.graphicsIndex] : 0;
    case 0x3DA: return readStatus();
    default: return 0xFF;
    }
}

void writeMemory(std::uint32_t offset, std::uint8_t value) {
    offset &= kPlaneSize - 1;
    // The target is chosen on every write from the registers at that moment.
    auto& memory = writesToFontPlane() ? state.plane2 : state.frame;
    if (memory[offset] != value) {
        memory[offset] = value;
        changed();
    }
}

std::uint8_t readMemory(std::uint32_t offset) {
    offset &= kPlaneSize - 1;
    return readsFromFontPlane() ? state.plane2[offset] : state.frame[offset];
}

const std::uint8_t* dac() { return state.dac.data(); }
std::uint8_t* dacMutable() { return state.dac.data(); }
const std::uint8_t* fontPlane() { return state.plane2.data(); }
std::uint8_t* fontPlaneMutable() { return state.plane2.data(); }
std::uint8_t* frame13h() { return state.frame.data(); }
// Mode 3 leaves this bit clear (9-dot cells); mode 13h sets it.
bool eightDotCells() { return state.sequencer[1] & 0x01; }
std::uint8_t attributePalette(int colour) { return state.attribute[colour & 15]; }
std::uint8_t horizontalPanning() { return state.attribute[0x13]; }

std::uint8_t attributeRegister(int index) {
    return index >= 0 && index < kAttributeCount ? state.attribute[index] : 0;
}

// Writes the register directly, bypassing the index and the flip-flop. It counts a change only
// when the value differs.
void setAttributeRegister(int index, std::uint8_t value) {
    if (index < 0 || index >= kAttributeCount || state.attribute[index] == value) return;
    state.attribute[index] = value;
    changed();
}

// Read from the index register, not from any data register.
bool displayEnabled() { return state.attributeIndex & 0x20; }
std::uint8_t sequencerRegister(int index) {
    return index >= 0 && index < kSequencerCount ? state.sequencer[index] : 0;
}
std::uint8_t graphicsRegister(int index) {
    return index >= 0 && index < kGraphicsCount ? state.graphics[index] : 0;
}
std::uint8_t miscOutput() { return state.misc; }

// The first loop takes at most three reads to leave retrace, and the second takes at most 17 to
// reach phase 17. It returns at the start of a retrace, and every read also resets the attribute
// flip-flop.
void waitRetrace() {
    while (in(0x3DA) & 0x08) {}
    while (!(in(0x3DA) & 0x08)) {}
}

std::uint32_t changeCount() { return state.changes; }
// Writers through dacMutable or fontPlaneMutable must call this, because those writes bypass the
// counter.
void noteChange() { changed(); }

}  // namespace platform::vga
