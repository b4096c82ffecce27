#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The keys of a PC keyboard with the US layout and the codes each gives: the
// make code the keyboard controller sends (its break code has bit 7 set) and
// the 16-bit codes of the enhanced BIOS keyboard service (scan code high,
// character low; 0xE0 as character for the grey cursor block) plain and with
// Shift, Ctrl or Alt. Every display maps its own names for keys to these keys
// and takes all codes from here.
namespace platform::keys {

// Named as a browser's KeyboardEvent.code names the key at that position.
enum class KeyId : std::uint8_t {
    Escape,
    Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
    Minus, Equal, Backspace, Tab,
    KeyQ, KeyW, KeyE, KeyR, KeyT, KeyY, KeyU, KeyI, KeyO, KeyP, BracketLeft, BracketRight, Enter,
    KeyA, KeyS, KeyD, KeyF, KeyG, KeyH, KeyJ, KeyK, KeyL, Semicolon, Quote, Backquote, Backslash,
    KeyZ, KeyX, KeyC, KeyV, KeyB, KeyN, KeyM, Comma, Period, Slash, Space, IntlBackslash,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, PrintScreen,
    Insert, Delete, Home, End, PageUp, PageDown, ArrowUp, ArrowDown, ArrowLeft, ArrowRight,
    Numpad7, Numpad8, Numpad9, Numpad4, Numpad5, Numpad6, Numpad1, Numpad2, Numpad3, Numpad0,
    NumpadDecimal, NumpadDivide, NumpadMultiply, NumpadSubtract, NumpadAdd, NumpadEnter,
    ShiftLeft, ShiftRight, ControlLeft, ControlRight, AltLeft, AltRight,
    CapsLock, NumLock, ScrollLock, MetaLeft, MetaRight, ContextMenu,
};

enum class Kind : std::uint8_t {
    Character,  // types a character of the US layout, plain and with Shift
    Control,    // Esc, Enter, Tab, Backspace, function, grey and pad operator keys
    Pad,        // numeric-pad digit key: plain its cursor code, with NumLock its digit
    Modifier,   // shifts, locks and system keys: a make code, nothing for the buffer
};

struct PcKey {
    KeyId id;
    const char* domCode;  // the browser's KeyboardEvent.code
    std::uint8_t make;    // make code
    Kind kind;
    // BIOS codes; 0 where the BIOS stores none. A pad key's shift code is
    // its digit, given with Shift or NumLock (not both).
    std::uint16_t plain, shift, ctrl, alt;
    // The characters the key types, plain and with Shift (0 for none).
    char character() const { return kind == Kind::Character ? static_cast<char>(plain & 0xFF) : 0; }
    char shiftedCharacter() const { return kind == Kind::Character ? static_cast<char>(shift & 0xFF) : 0; }
};

// The shifts held with a key. Alt decides over Ctrl, Ctrl over Shift.
struct Held {
    bool shift = false, ctrl = false, alt = false, numLock = false;
};

const PcKey& key(KeyId id);
std::span<const PcKey> allKeys();

// The BIOS code of a key with the shifts held; 0 when it stores none.
std::uint16_t codeFor(const PcKey& key, Held held);

// The key for a browser's KeyboardEvent.code ("KeyA", "Digit1", "F5",
// "ArrowUp", "NumpadEnter"); nullptr for a key a PC lacks.
const PcKey* keyByDomCode(std::string_view domCode);

// The key that types a printable ASCII character (space included), and
// whether it takes Shift to type it.
struct Typing {
    const PcKey* key;
    bool shift;
};
std::optional<Typing> keyTyping(char32_t ch);

// The key that gives a BIOS code with some shifts; nullptr for codes no key
// gives (e.g. characters entered with Alt and the numeric pad).
const PcKey* keyGiving(std::uint16_t biosCode);

}  // namespace platform::keys
