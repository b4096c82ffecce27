/*
 * Fills keyEvent from the platform keyboard without blocking, and while the raw hook is in, tracks
 * make and break codes to count presses and spot auto-repeat.
 */
#include "console/keyboard_input.h"
#include "platform/host.h"
#include "platform/keyboard.h"

KeyEvent keyEvent;
KeyEvent mainKey;
std::uint8_t rawScanCode = 0;
std::uint32_t rawPresses = 0;
std::uint8_t rawLastPress = 0;
bool rawKeyRepeating = false;

namespace {
void rawHandler(std::uint8_t scanCode) {
    // A code with bit 7 clear is a make; a break sets rawScanCode to the break code, so the next
    // make of that key counts as a new press. Example: 0x1E then 0x1E is a repeat; 0x1E, 0x9E,
    // 0x1E counts two presses.
    const bool make = (scanCode & 0x80) == 0;
    if (make && scanCode == rawScanCode) {
        rawKeyRepeating = true;
    } else {
        rawKeyRepeating = false;
        if (make) {
            ++rawPresses;
            rawLastPress = scanCode;
        }
    }
    rawScanCode = scanCode;
}
}  // namespace

bool enteredAsCharacter(const KeyEvent& key) { return key.keyChar != 0 && (key.keyCode >> 8) == 0; }

std::uint16_t keyAvailable() { return platform::keyboard::peek(); }

bool readKey() {
    keyEvent.keyCode = keyAvailable();
    keyEvent.keyChar = 0;
    keyEvent.keyScan = 0;
    if (keyEvent.keyCode != 0 && platform::keyboard::charReady()) {
        keyEvent.keyChar = platform::keyboard::readChar();
        // A zero character marks an extended key, whose scan code follows as a second read.
        if (keyEvent.keyChar == 0 && platform::keyboard::charReady())
            keyEvent.keyScan = platform::keyboard::readChar();
    }
    return keyEvent.keyCode != 0;
}

std::uint8_t mainKeyChar() { return mainKey.keyChar; }
std::uint8_t mainKeyScan() { return mainKey.keyScan; }
std::uint8_t keyCharOf() { return keyEvent.keyChar; }
std::uint8_t keyScanOf() { return keyEvent.keyScan; }

void installRawKeyboard() {
    rawScanCode = 0;
    rawKeyRepeating = false;
    platform::keyboard::installRawHandler(rawHandler);
}

void removeRawKeyboard() { platform::keyboard::removeRawHandler(); }

void resetKeyboardInput() {
    keyEvent = KeyEvent{};
    mainKey = KeyEvent{};
    rawScanCode = 0;
    rawPresses = 0;
    rawLastPress = 0;
    rawKeyRepeating = false;
}
