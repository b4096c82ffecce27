#pragma once
#include <cstdint>

// Keys from the BIOS keyboard service, read without waiting, and the raw
// scan-code hook used while the graphics view runs.

struct KeyEvent {
    std::uint16_t keyCode = 0;  // enhanced peek: scan code high, character low (0xE0 for grey keys)
    std::uint8_t keyChar = 0;   // character from the standard read; 0 for extended keys
    std::uint8_t keyScan = 0;   // scan code of an extended key, else 0
};

extern KeyEvent keyEvent;   // the current event, overwritten by every successful readKey
extern KeyEvent mainKey;    // the main loop's copy

// Key codes the dispatchers compare (keypad forms; grey keys carry 0xE0 low).
namespace keys {
inline constexpr std::uint8_t Enter = 13, Escape = 27, Backspace = 8, Tab = 9;
inline constexpr std::uint8_t ScanHome = 0x47, ScanUp = 0x48, ScanPageUp = 0x49, ScanLeft = 0x4B,
                              ScanRight = 0x4D, ScanEnd = 0x4F, ScanDown = 0x50, ScanPageDown = 0x51,
                              ScanInsert = 0x52, ScanDelete = 0x53;
}  // namespace keys

// A character entered as such rather than by a key: no scan code, as Alt with
// the numeric pad and pasted text give it. Typed even below 32, never a command.
bool enteredAsCharacter(const KeyEvent& key);

std::uint16_t keyAvailable();  // waiting key's code or 0; consumes nothing
bool readKey();                // true when a key was read into keyEvent; never waits
std::uint8_t mainKeyChar();
std::uint8_t mainKeyScan();
std::uint8_t keyCharOf();
std::uint8_t keyScanOf();

extern std::uint8_t rawScanCode;  // last make/break code while the raw hook is in
// Makes that began a press while the raw hook is in (after the key's break or
// another key), the make code of the last of them (kept after its break, so a
// press and release between two looks still counts), and whether the key down
// now repeats: its make came again without a break, as the keyboard's
// auto-repeat sends it while a key is held.
extern std::uint32_t rawPresses;
extern std::uint8_t rawLastPress;
extern bool rawKeyRepeating;
void installRawKeyboard();
void removeRawKeyboard();

void resetKeyboardInput();     // clears keyEvent, mainKey and the raw hook's state
