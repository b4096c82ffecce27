#pragma once
#include <cstdint>

// BIOS keyboard of the emulated PC: the 16-entry buffer of 16-bit codes
// (scan code high, character low; 0xE0 as character for the grey keys), the
// shift-flags byte at 0040:0017 and the raw scan-code hook (INT 09h).
namespace platform::keyboard {

inline constexpr std::uint8_t kShiftRight = 0x01, kShiftLeft = 0x02, kCtrl = 0x04,
                              kAlt = 0x08;

void reset();

// Host side. keyEvent: a make (or break, bit 7 set) scan code with the BIOS code
// it produces (0 for none, e.g. breaks and bare shifts). While the raw hook is
// installed only the scan code is delivered to it and nothing is buffered.
void keyEvent(std::uint8_t scanCode, std::uint16_t biosCode);
bool push(std::uint16_t biosCode);     // into the buffer; false when it is full
void setShiftFlags(std::uint8_t flags);
// Keys waiting (the byte a DOS read still owes counts as one); no pumping.
int buffered();

// Program side. Each call first pumps the display host (present, read input);
// peek, read, charReady and readChar do so only while the buffer has room for
// a key or the raw hook is installed (a full buffer takes nothing from it).
std::uint16_t peek();                  // INT 16h AH=11h: waiting code or 0
std::uint16_t read();                  // INT 16h AH=10h: blocks until a key
// DOS character input: charReady like INT 21h AH=0Bh; readChar like AH=07h,
// blocking, delivering 0 and then the scan code for an extended key.
bool charReady();
std::uint8_t readChar();
void flush();                          // empties the buffer
std::uint8_t shiftFlags();             // 0040:0017

using RawHandler = void (*)(std::uint8_t scanCode);
void installRawHandler(RawHandler handler);  // replaces INT 09h
void removeRawHandler();
bool rawHandlerInstalled();

}  // namespace platform::keyboard
