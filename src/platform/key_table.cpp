/*
 * Builds the constant table of PC keys, one entry per KeyId in that order, through small
 * constructors that derive each key's BIOS codes from its make code and characters. Lookups go by
 * id (a direct index), by browser code, by character or by BIOS code, all over the same table, and
 * codeFor picks one of a key's four codes from the shifts held. A static_assert checks at compile
 * time that the table follows the order of KeyId, which the direct index in key relies on.
 */
#include "platform/key_table.h"

#include <array>
#include <cstddef>

namespace platform::keys {
namespace {

// Packs a BIOS code with the scan code high and the character low; code(0x1E) is 0x1E00.
constexpr std::uint16_t code(std::uint8_t scan, std::uint8_t ch = 0) {
    return static_cast<std::uint16_t>(scan << 8 | ch);
}

// Letters derive all four codes: for 'c' with make 0x2E, plain 0x2E63, Shift 0x2E43, Ctrl 0x2E03
// (the letter's position counted from 1) and Alt 0x2E00.
constexpr PcKey letter(KeyId id, const char* domCode, std::uint8_t make, char lower) {
    const auto ch = static_cast<std::uint8_t>(lower);
    return {id, domCode, make, Kind::Character, code(make, ch), code(make, ch - 'a' + 'A'),
            code(make, ch - 'a' + 1), code(make)};
}

// Plain and shifted codes carry the make code and the two characters; the Ctrl and Alt codes are
// given whole, 0 where none is stored.
constexpr PcKey character(KeyId id, const char* domCode, std::uint8_t make, char plain, char shifted,
                          std::uint16_t ctrl, std::uint16_t alt) {
    return {id, domCode, make, Kind::Character, code(make, static_cast<std::uint8_t>(plain)),
            code(make, static_cast<std::uint8_t>(shifted)), ctrl, alt};
}

constexpr PcKey control(KeyId id, const char* domCode, std::uint8_t make, std::uint16_t plain,
                        std::uint16_t shift, std::uint16_t ctrl, std::uint16_t alt) {
    return {id, domCode, make, Kind::Control, plain, shift, ctrl, alt};
}

// Function key: scan codes alone, one set for each shift.
constexpr PcKey functionKey(KeyId id, const char* domCode, std::uint8_t make, std::uint8_t plain,
                            std::uint8_t shift, std::uint8_t ctrl, std::uint8_t alt) {
    // F1, for example, gives 0x3B00 plain and 0x5400 with Shift.
    return control(id, domCode, make, code(plain), code(shift), code(ctrl), code(alt));
}

// Grey cursor-block key: 0xE0 as character, with Ctrl too; Alt gives a
// scan code of its own with 0.
constexpr PcKey greyKey(KeyId id, const char* domCode, std::uint8_t make, std::uint8_t ctrl,
                        std::uint8_t alt) {
    // Insert, for example, gives 0x52E0 plain and with Shift, 0x92E0 with Ctrl and 0xA200 with
    // Alt.
    return control(id, domCode, make, code(make, 0xE0), code(make, 0xE0), code(ctrl, 0xE0), code(alt));
}

// Numeric-pad digit key: its cursor code with 0 as character, or its digit.
constexpr PcKey padKey(KeyId id, const char* domCode, std::uint8_t make, char digit, std::uint8_t ctrl) {
    // The Shift slot holds the digit: Numpad7 gives 0x4700 plain, 0x4737 as digit, 0x7700 with
    // Ctrl and 0 with Alt, so Alt with a pad digit stores nothing from this table.
    return {id, domCode, make, Kind::Pad, code(make), code(make, static_cast<std::uint8_t>(digit)),
            code(ctrl), 0};
}

constexpr PcKey modifier(KeyId id, const char* domCode, std::uint8_t make) {
    // Modifiers give a make code and no BIOS code at all.
    return {id, domCode, make, Kind::Modifier, 0, 0, 0, 0};
}

using K = KeyId;

// In the order of KeyId.
constexpr PcKey kKeys[] = {
    control(K::Escape, "Escape", 0x01, 0x011B, 0x011B, 0x011B, 0x0100),
    character(K::Digit1, "Digit1", 0x02, '1', '!', 0, 0x7800),
    character(K::Digit2, "Digit2", 0x03, '2', '@', 0x0300, 0x7900),
    character(K::Digit3, "Digit3", 0x04, '3', '#', 0, 0x7A00),
    character(K::Digit4, "Digit4", 0x05, '4', '$', 0, 0x7B00),
    character(K::Digit5, "Digit5", 0x06, '5', '%', 0, 0x7C00),
    character(K::Digit6, "Digit6", 0x07, '6', '^', 0x071E, 0x7D00),
    character(K::Digit7, "Digit7", 0x08, '7', '&', 0, 0x7E00),
    character(K::Digit8, "Digit8", 0x09, '8', '*', 0, 0x7F00),
    character(K::Digit9, "Digit9", 0x0A, '9', '(', 0, 0x8000),
    character(K::Digit0, "Digit0", 0x0B, '0', ')', 0, 0x8100),
    character(K::Minus, "Minus", 0x0C, '-', '_', 0x0C1F, 0x8200),
    character(K::Equal, "Equal", 0x0D, '=', '+', 0, 0x8300),
    control(K::Backspace, "Backspace", 0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0E00),
    control(K::Tab, "Tab", 0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500),
    letter(K::KeyQ, "KeyQ", 0x10, 'q'),
    letter(K::KeyW, "KeyW", 0x11, 'w'),
    letter(K::KeyE, "KeyE", 0x12, 'e'),
    letter(K::KeyR, "KeyR", 0x13, 'r'),
    letter(K::KeyT, "KeyT", 0x14, 't'),
    letter(K::KeyY, "KeyY", 0x15, 'y'),
    letter(K::KeyU, "KeyU", 0x16, 'u'),
    letter(K::KeyI, "KeyI", 0x17, 'i'),
    letter(K::KeyO, "KeyO", 0x18, 'o'),
    letter(K::KeyP, "KeyP", 0x19, 'p'),
    character(K::BracketLeft, "BracketLeft", 0x1A, '[', '{', 0x1A1B, 0x1A00),
    character(K::BracketRight, "BracketRight", 0x1B, ']', '}', 0x1B1D, 0x1B00),
    control(K::Enter, "Enter", 0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00),
    letter(K::KeyA, "KeyA", 0x1E, 'a'),
    letter(K::KeyS, "KeyS", 0x1F, 's'),
    letter(K::KeyD, "KeyD", 0x20, 'd'),
    letter(K::KeyF, "KeyF", 0x21, 'f'),
    letter(K::KeyG, "KeyG", 0x22, 'g'),
    letter(K::KeyH, "KeyH", 0x23, 'h'),
    letter(K::KeyJ, "KeyJ", 0x24, 'j'),
    letter(K::KeyK, "KeyK", 0x25, 'k'),
    letter(K::KeyL, "KeyL", 0x26, 'l'),
    character(K::Semicolon, "Semicolon", 0x27, ';', ':', 0, 0x2700),
    character(K::Quote, "Quote", 0x28, '\'', '"', 0, 0x2800),
    character(K::Backquote, "Backquote", 0x29, '`', '~', 0, 0x2900),
    character(K::Backslash, "Backslash", 0x2B, '\\', '|', 0x2B1C, 0x2B00),
    letter(K::KeyZ, "KeyZ", 0x2C, 'z'),
    letter(K::KeyX, "KeyX", 0x2D, 'x'),
    letter(K::KeyC, "KeyC", 0x2E, 'c'),
    letter(K::KeyV, "KeyV", 0x2F, 'v'),
    letter(K::KeyB, "KeyB", 0x30, 'b'),
    letter(K::KeyN, "KeyN", 0x31, 'n'),
    letter(K::KeyM, "KeyM", 0x32, 'm'),
    character(K::Comma, "Comma", 0x33, ',', '<', 0, 0x3300),
    character(K::Period, "Period", 0x34, '.', '>', 0, 0x3400),
    character(K::Slash, "Slash", 0x35, '/', '?', 0, 0x3500),
    character(K::Space, "Space", 0x39, ' ', ' ', 0x3920, 0x3920),
    // The 102nd key, beside the left Shift on keyboards of other countries.
    character(K::IntlBackslash, "IntlBackslash", 0x56, '\\', '|', 0, 0),

    functionKey(K::F1, "F1", 0x3B, 0x3B, 0x54, 0x5E, 0x68),
    functionKey(K::F2, "F2", 0x3C, 0x3C, 0x55, 0x5F, 0x69),
    functionKey(K::F3, "F3", 0x3D, 0x3D, 0x56, 0x60, 0x6A),
    functionKey(K::F4, "F4", 0x3E, 0x3E, 0x57, 0x61, 0x6B),
    functionKey(K::F5, "F5", 0x3F, 0x3F, 0x58, 0x62, 0x6C),
    functionKey(K::F6, "F6", 0x40, 0x40, 0x59, 0x63, 0x6D),
    functionKey(K::F7, "F7", 0x41, 0x41, 0x5A, 0x64, 0x6E),
    functionKey(K::F8, "F8", 0x42, 0x42, 0x5B, 0x65, 0x6F),
    functionKey(K::F9, "F9", 0x43, 0x43, 0x5C, 0x66, 0x70),
    functionKey(K::F10, "F10", 0x44, 0x44, 0x5D, 0x67, 0x71),
    functionKey(K::F11, "F11", 0x57, 0x85, 0x87, 0x89, 0x8B),
    functionKey(K::F12, "F12", 0x58, 0x86, 0x88, 0x8A, 0x8C),
    // Print Screen stores a code only with Ctrl.
    control(K::PrintScreen, "PrintScreen", 0x37, 0, 0, 0x7200, 0),

    greyKey(K::Insert, "Insert", 0x52, 0x92, 0xA2),
    greyKey(K::Delete, "Delete", 0x53, 0x93, 0xA3),
    greyKey(K::Home, "Home", 0x47, 0x77, 0x97),
    greyKey(K::End, "End", 0x4F, 0x75, 0x9F),
    greyKey(K::PageUp, "PageUp", 0x49, 0x84, 0x99),
    greyKey(K::PageDown, "PageDown", 0x51, 0x76, 0xA1),
    greyKey(K::ArrowUp, "ArrowUp", 0x48, 0x8D, 0x98),
    greyKey(K::ArrowDown, "ArrowDown", 0x50, 0x91, 0xA0),
    greyKey(K::ArrowLeft, "ArrowLeft", 0x4B, 0x73, 0x9B),
    greyKey(K::ArrowRight, "ArrowRight", 0x4D, 0x74, 0x9D),

    padKey(K::Numpad7, "Numpad7", 0x47, '7', 0x77),
    padKey(K::Numpad8, "Numpad8", 0x48, '8', 0x8D),
    padKey(K::Numpad9, "Numpad9", 0x49, '9', 0x84),
    padKey(K::Numpad4, "Numpad4", 0x4B, '4', 0x73),
    padKey(K::Numpad5, "Numpad5", 0x4C, '5', 0x8F),
    padKey(K::Numpad6, "Numpad6", 0x4D, '6', 0x74),
    padKey(K::Numpad1, "Numpad1", 0x4F, '1', 0x75),
    padKey(K::Numpad2, "Numpad2", 0x50, '2', 0x91),
    padKey(K::Numpad3, "Numpad3", 0x51, '3', 0x76),
    padKey(K::Numpad0, "Numpad0", 0x52, '0', 0x92),
    padKey(K::NumpadDecimal, "NumpadDecimal", 0x53, '.', 0x93),
    control(K::NumpadDivide, "NumpadDivide", 0x35, 0xE02F, 0xE02F, 0x9500, 0xA400),
    control(K::NumpadMultiply, "NumpadMultiply", 0x37, 0x372A, 0x372A, 0x9600, 0x3700),
    control(K::NumpadSubtract, "NumpadSubtract", 0x4A, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00),
    control(K::NumpadAdd, "NumpadAdd", 0x4E, 0x4E2B, 0x4E2B, 0x9000, 0x4E00),
    control(K::NumpadEnter, "NumpadEnter", 0x1C, 0xE00D, 0xE00D, 0xE00A, 0xA600),

    modifier(K::ShiftLeft, "ShiftLeft", 0x2A),
    modifier(K::ShiftRight, "ShiftRight", 0x36),
    modifier(K::ControlLeft, "ControlLeft", 0x1D),
    modifier(K::ControlRight, "ControlRight", 0x1D),
    modifier(K::AltLeft, "AltLeft", 0x38),
    modifier(K::AltRight, "AltRight", 0x38),
    modifier(K::CapsLock, "CapsLock", 0x3A),
    modifier(K::NumLock, "NumLock", 0x45),
    modifier(K::ScrollLock, "ScrollLock", 0x46),
    modifier(K::MetaLeft, "MetaLeft", 0x5B),
    modifier(K::MetaRight, "MetaRight", 0x5C),
    modifier(K::ContextMenu, "ContextMenu", 0x5D),
};

// Each entry must sit at the index of its id, and the table must end at ContextMenu, so that key
// can index the table directly.
constexpr bool inIdOrder() {
    for (std::size_t i = 0; i < std::size(kKeys); ++i)
        if (static_cast<std::size_t>(kKeys[i].id) != i) return false;
    return static_cast<std::size_t>(KeyId::ContextMenu) + 1 == std::size(kKeys);
}
static_assert(inIdOrder(), "the key table follows the order of KeyId");

}  // namespace

// Direct index; valid for every KeyId because of the order check above.
const PcKey& key(KeyId id) { return kKeys[static_cast<std::size_t>(id)]; }

std::span<const PcKey> allKeys() { return kKeys; }

// Alt is tested first, then Ctrl, so Ctrl+Alt gives the Alt code. A pad key types its digit when
// exactly one of Shift and NumLock is held: Numpad7 with NumLock alone gives 0x4737, with Shift
// too 0x4700.
std::uint16_t codeFor(const PcKey& k, Held held) {
    if (held.alt) return k.alt;
    if (held.ctrl) return k.ctrl;
    const bool shifted = k.kind == Kind::Pad ? held.shift != held.numLock : held.shift;
    return shifted ? k.shift : k.plain;
}

// Linear search by exact string; an unknown name gives nullptr.
const PcKey* keyByDomCode(std::string_view domCode) {
    for (const PcKey& k : kKeys)
        if (domCode == k.domCode) return &k;
    return nullptr;
}

std::optional<Typing> keyTyping(char32_t ch) {
    // Looked up by character, from a table made once: a paste types every
    // character through here. The first key of the table that types it wins.
    static const auto byCharacter = [] {
        // Indexes 0 to 0x7E; only the printable slots 0x20 to 0x7E are ever filled.
        std::array<std::optional<Typing>, 0x7F> typing{};
        auto take = [&typing](char c, const PcKey& k, bool shift) {
            const auto at = static_cast<unsigned char>(c);
            // A slot already set is kept, so Backslash wins over IntlBackslash for '\\' and '|'.
            if (at >= 0x20 && at <= 0x7E && !typing[at]) typing[at] = Typing{&k, shift};
        };
        for (const PcKey& k : kKeys) {
            // The plain character is taken before the shifted one, so Space, which types ' ' both
            // ways, is typed without Shift.
            take(k.character(), k, false);
            take(k.shiftedCharacter(), k, true);
        }
        return typing;
    }();
    // The range check keeps the index inside the array; control characters and anything past '~'
    // have no key.
    if (ch < 0x20 || ch > 0x7E) return std::nullopt;
    return byCharacter[ch];
}

const PcKey* keyGiving(std::uint16_t biosCode) {
    // 0 is refused because unused slots hold 0 and would otherwise match Digit1, the first key
    // with such a slot.
    if (biosCode == 0) return nullptr;
    // Slots are compared in table order and the first match wins: 0x4700 gives Numpad7, since Home
    // gives 0x47E0; 0x011B gives Escape, which repeats it in three slots.
    for (const PcKey& k : kKeys)
        if (biosCode == k.plain || biosCode == k.shift || biosCode == k.ctrl || biosCode == k.alt) return &k;
    return nullptr;
}

}  // namespace platform::keys
