#pragma once
#include <cstdint>

// VGA hardware of the emulated PC: DAC, character generator, sequencer and
// graphics registers, attribute controller, retrace, and mode-13h memory.
namespace platform::vga {

void reset();                           // standard palette, 8x16 font, 9-dot cells

// What a BIOS mode set leaves in the hardware: the registers of text mode 3
// or mode 13h, the standard palette (text: DAC 0-63; 13h: the 16 text colours
// and the grey ramp in 0-31), the 8x16 font in plane 2, cleared frame memory.
void programMode(std::uint8_t mode);

// Port I/O: 3C0h (attribute controller, with the 3DAh flip-flop), 3C2h/3CCh
// (miscellaneous output), 3C4h/3C5h (sequencer), 3C7h/3C8h/3C9h (DAC read
// index, write index, data: three 6-bit reads or writes per entry, index
// advancing after blue), 3CEh/3CFh (graphics controller), 3DAh (input status:
// bit 3 vertical retrace, bit 0 display disabled; reading it resets the
// attribute flip-flop).
void out(std::uint16_t port, std::uint8_t value);
void outWord(std::uint16_t port, std::uint16_t value);  // index low, value high
std::uint8_t in(std::uint16_t port);

// Video memory at segment A000h. While the sequencer maps plane 2 (map mask
// 04h, memory mode 07h, read map 02h) these address the character generator:
// glyph g at offset 32 x g. Otherwise they address the mode-13h frame.
void writeMemory(std::uint32_t offset, std::uint8_t value);
std::uint8_t readMemory(std::uint32_t offset);

// Direct views for the raster and the hosts.
const std::uint8_t* dac();              // 256 entries x 3 bytes, 6-bit values
std::uint8_t* dacMutable();
const std::uint8_t* fontPlane();        // 256 glyphs x 32 rows
std::uint8_t* fontPlaneMutable();
std::uint8_t* frame13h();               // 320 x 200 bytes
bool eightDotCells();                   // sequencer register 1 bit 0
std::uint8_t attributePalette(int colour);  // attribute controller registers 0-15
std::uint8_t horizontalPanning();       // attribute controller register 13h
// Attribute controller registers 00h-14h (10h mode control: bit 3 blink,
// bit 2 line-graphics 9th column); the BIOS sets them directly.
std::uint8_t attributeRegister(int index);
void setAttributeRegister(int index, std::uint8_t value);
bool displayEnabled();                  // bit 5 of the last attribute index written
std::uint8_t sequencerRegister(int index);
std::uint8_t graphicsRegister(int index);
std::uint8_t miscOutput();              // bits 2-3: 0 25 MHz (8-dot), 1 28 MHz (9-dot)

void waitRetrace();                     // until bit 3 of 3DAh is clear, then set
std::uint32_t changeCount();            // bumps on every DAC, font or register change
void noteChange();                      // for writers through the mutable views

}  // namespace platform::vga
