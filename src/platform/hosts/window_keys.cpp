#include "platform/hosts/window_keys.h"

#include <array>
#include <optional>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace platform::window {
namespace {

enum class Kind : std::uint8_t {
    Character,  // types a character through text input unless Ctrl or Alt is held
    Control,    // delivered whole on the key press
    Pad,        // numeric pad: normal = cursor code, shift = digit code (NumLock)
    Modifier,   // shift, lock and system keys: a scan code, nothing for the buffer
};

struct PcKey {
    SDL_Scancode sdl;
    std::uint8_t make;
    Kind kind;
    std::uint16_t normal, shift, ctrl, alt;  // BIOS codes; 0 where the BIOS stores none
};

constexpr PcKey letter(SDL_Scancode sdl, std::uint8_t make, char lower) {
    const std::uint16_t high = static_cast<std::uint16_t>(make << 8);
    return {sdl,
            make,
            Kind::Character,
            static_cast<std::uint16_t>(high | static_cast<std::uint8_t>(lower)),
            static_cast<std::uint16_t>(high | static_cast<std::uint8_t>(lower - 'a' + 'A')),
            static_cast<std::uint16_t>(high | static_cast<std::uint8_t>(lower - 'a' + 1)),
            high};
}

constexpr PcKey character(SDL_Scancode sdl, std::uint8_t make, char normal, char shifted,
                          std::uint16_t ctrl, std::uint16_t alt) {
    const std::uint16_t high = static_cast<std::uint16_t>(make << 8);
    return {sdl,  make, Kind::Character,
            static_cast<std::uint16_t>(high | static_cast<std::uint8_t>(normal)),
            static_cast<std::uint16_t>(high | static_cast<std::uint8_t>(shifted)), ctrl, alt};
}

constexpr PcKey functionKey(SDL_Scancode sdl, std::uint8_t make, std::uint8_t normal,
                            std::uint8_t shift, std::uint8_t ctrl, std::uint8_t alt) {
    return {sdl,
            make,
            Kind::Control,
            static_cast<std::uint16_t>(normal << 8),
            static_cast<std::uint16_t>(shift << 8),
            static_cast<std::uint16_t>(ctrl << 8),
            static_cast<std::uint16_t>(alt << 8)};
}

// Grey cursor-block key: 0xE0 as character, Ctrl with 0xE0, Alt with 0.
constexpr PcKey greyKey(SDL_Scancode sdl, std::uint8_t make, std::uint8_t ctrl, std::uint8_t alt) {
    const auto code = static_cast<std::uint16_t>(make << 8 | 0xE0);
    return {sdl, make, Kind::Control, code, code, static_cast<std::uint16_t>(ctrl << 8 | 0xE0),
            static_cast<std::uint16_t>(alt << 8)};
}

// Numeric-pad key: cursor code with 0 as character, or the digit with NumLock.
constexpr PcKey padKey(SDL_Scancode sdl, std::uint8_t make, char digit, std::uint8_t ctrl) {
    return {sdl,
            make,
            Kind::Pad,
            static_cast<std::uint16_t>(make << 8),
            static_cast<std::uint16_t>(make << 8 | static_cast<std::uint8_t>(digit)),
            static_cast<std::uint16_t>(ctrl << 8),
            0};
}

constexpr PcKey modifier(SDL_Scancode sdl, std::uint8_t make) {
    return {sdl, make, Kind::Modifier, 0, 0, 0, 0};
}

constexpr PcKey kKeys[] = {
    // Main block, top row to bottom row.
    {SDL_SCANCODE_ESCAPE, 0x01, Kind::Control, 0x011B, 0x011B, 0x011B, 0x0100},
    character(SDL_SCANCODE_1, 0x02, '1', '!', 0, 0x7800),
    character(SDL_SCANCODE_2, 0x03, '2', '@', 0x0300, 0x7900),
    character(SDL_SCANCODE_3, 0x04, '3', '#', 0, 0x7A00),
    character(SDL_SCANCODE_4, 0x05, '4', '$', 0, 0x7B00),
    character(SDL_SCANCODE_5, 0x06, '5', '%', 0, 0x7C00),
    character(SDL_SCANCODE_6, 0x07, '6', '^', 0x071E, 0x7D00),
    character(SDL_SCANCODE_7, 0x08, '7', '&', 0, 0x7E00),
    character(SDL_SCANCODE_8, 0x09, '8', '*', 0, 0x7F00),
    character(SDL_SCANCODE_9, 0x0A, '9', '(', 0, 0x8000),
    character(SDL_SCANCODE_0, 0x0B, '0', ')', 0, 0x8100),
    character(SDL_SCANCODE_MINUS, 0x0C, '-', '_', 0x0C1F, 0x8200),
    character(SDL_SCANCODE_EQUALS, 0x0D, '=', '+', 0, 0x8300),
    {SDL_SCANCODE_BACKSPACE, 0x0E, Kind::Control, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {SDL_SCANCODE_TAB, 0x0F, Kind::Control, 0x0F09, 0x0F00, 0x9400, 0xA500},
    letter(SDL_SCANCODE_Q, 0x10, 'q'),
    letter(SDL_SCANCODE_W, 0x11, 'w'),
    letter(SDL_SCANCODE_E, 0x12, 'e'),
    letter(SDL_SCANCODE_R, 0x13, 'r'),
    letter(SDL_SCANCODE_T, 0x14, 't'),
    letter(SDL_SCANCODE_Y, 0x15, 'y'),
    letter(SDL_SCANCODE_U, 0x16, 'u'),
    letter(SDL_SCANCODE_I, 0x17, 'i'),
    letter(SDL_SCANCODE_O, 0x18, 'o'),
    letter(SDL_SCANCODE_P, 0x19, 'p'),
    character(SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{', 0x1A1B, 0x1A00),
    character(SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}', 0x1B1D, 0x1B00),
    {SDL_SCANCODE_RETURN, 0x1C, Kind::Control, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    letter(SDL_SCANCODE_A, 0x1E, 'a'),
    letter(SDL_SCANCODE_S, 0x1F, 's'),
    letter(SDL_SCANCODE_D, 0x20, 'd'),
    letter(SDL_SCANCODE_F, 0x21, 'f'),
    letter(SDL_SCANCODE_G, 0x22, 'g'),
    letter(SDL_SCANCODE_H, 0x23, 'h'),
    letter(SDL_SCANCODE_J, 0x24, 'j'),
    letter(SDL_SCANCODE_K, 0x25, 'k'),
    letter(SDL_SCANCODE_L, 0x26, 'l'),
    character(SDL_SCANCODE_SEMICOLON, 0x27, ';', ':', 0, 0x2700),
    character(SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"', 0, 0x2800),
    character(SDL_SCANCODE_GRAVE, 0x29, '`', '~', 0, 0x2900),
    character(SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|', 0x2B1C, 0x2B00),
    character(SDL_SCANCODE_NONUSHASH, 0x2B, '\\', '|', 0x2B1C, 0x2B00),
    letter(SDL_SCANCODE_Z, 0x2C, 'z'),
    letter(SDL_SCANCODE_X, 0x2D, 'x'),
    letter(SDL_SCANCODE_C, 0x2E, 'c'),
    letter(SDL_SCANCODE_V, 0x2F, 'v'),
    letter(SDL_SCANCODE_B, 0x30, 'b'),
    letter(SDL_SCANCODE_N, 0x31, 'n'),
    letter(SDL_SCANCODE_M, 0x32, 'm'),
    character(SDL_SCANCODE_COMMA, 0x33, ',', '<', 0, 0x3300),
    character(SDL_SCANCODE_PERIOD, 0x34, '.', '>', 0, 0x3400),
    character(SDL_SCANCODE_SLASH, 0x35, '/', '?', 0, 0x3500),
    character(SDL_SCANCODE_SPACE, 0x39, ' ', ' ', 0x3920, 0x3920),
    character(SDL_SCANCODE_NONUSBACKSLASH, 0x56, '\\', '|', 0, 0),

    // Function keys.
    functionKey(SDL_SCANCODE_F1, 0x3B, 0x3B, 0x54, 0x5E, 0x68),
    functionKey(SDL_SCANCODE_F2, 0x3C, 0x3C, 0x55, 0x5F, 0x69),
    functionKey(SDL_SCANCODE_F3, 0x3D, 0x3D, 0x56, 0x60, 0x6A),
    functionKey(SDL_SCANCODE_F4, 0x3E, 0x3E, 0x57, 0x61, 0x6B),
    functionKey(SDL_SCANCODE_F5, 0x3F, 0x3F, 0x58, 0x62, 0x6C),
    functionKey(SDL_SCANCODE_F6, 0x40, 0x40, 0x59, 0x63, 0x6D),
    functionKey(SDL_SCANCODE_F7, 0x41, 0x41, 0x5A, 0x64, 0x6E),
    functionKey(SDL_SCANCODE_F8, 0x42, 0x42, 0x5B, 0x65, 0x6F),
    functionKey(SDL_SCANCODE_F9, 0x43, 0x43, 0x5C, 0x66, 0x70),
    functionKey(SDL_SCANCODE_F10, 0x44, 0x44, 0x5D, 0x67, 0x71),
    functionKey(SDL_SCANCODE_F11, 0x57, 0x85, 0x87, 0x89, 0x8B),
    functionKey(SDL_SCANCODE_F12, 0x58, 0x86, 0x88, 0x8A, 0x8C),
    // Print Screen stores a code only with Ctrl.
    {SDL_SCANCODE_PRINTSCREEN, 0x37, Kind::Control, 0, 0, 0x7200, 0},

    // The grey cursor block.
    greyKey(SDL_SCANCODE_INSERT, 0x52, 0x92, 0xA2),
    greyKey(SDL_SCANCODE_DELETE, 0x53, 0x93, 0xA3),
    greyKey(SDL_SCANCODE_HOME, 0x47, 0x77, 0x97),
    greyKey(SDL_SCANCODE_END, 0x4F, 0x75, 0x9F),
    greyKey(SDL_SCANCODE_PAGEUP, 0x49, 0x84, 0x99),
    greyKey(SDL_SCANCODE_PAGEDOWN, 0x51, 0x76, 0xA1),
    greyKey(SDL_SCANCODE_UP, 0x48, 0x8D, 0x98),
    greyKey(SDL_SCANCODE_DOWN, 0x50, 0x91, 0xA0),
    greyKey(SDL_SCANCODE_LEFT, 0x4B, 0x73, 0x9B),
    greyKey(SDL_SCANCODE_RIGHT, 0x4D, 0x74, 0x9D),

    // The numeric pad.
    padKey(SDL_SCANCODE_KP_7, 0x47, '7', 0x77),
    padKey(SDL_SCANCODE_KP_8, 0x48, '8', 0x8D),
    padKey(SDL_SCANCODE_KP_9, 0x49, '9', 0x84),
    padKey(SDL_SCANCODE_KP_4, 0x4B, '4', 0x73),
    padKey(SDL_SCANCODE_KP_5, 0x4C, '5', 0x8F),
    padKey(SDL_SCANCODE_KP_6, 0x4D, '6', 0x74),
    padKey(SDL_SCANCODE_KP_1, 0x4F, '1', 0x75),
    padKey(SDL_SCANCODE_KP_2, 0x50, '2', 0x91),
    padKey(SDL_SCANCODE_KP_3, 0x51, '3', 0x76),
    padKey(SDL_SCANCODE_KP_0, 0x52, '0', 0x92),
    padKey(SDL_SCANCODE_KP_PERIOD, 0x53, '.', 0x93),
    {SDL_SCANCODE_KP_DIVIDE, 0x35, Kind::Control, 0xE02F, 0xE02F, 0x9500, 0xA400},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, Kind::Control, 0x372A, 0x372A, 0x9600, 0x3700},
    {SDL_SCANCODE_KP_MINUS, 0x4A, Kind::Control, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {SDL_SCANCODE_KP_PLUS, 0x4E, Kind::Control, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {SDL_SCANCODE_KP_ENTER, 0x1C, Kind::Control, 0xE00D, 0xE00D, 0xE00A, 0xA600},

    // Shifts, locks and the system keys.
    modifier(SDL_SCANCODE_LSHIFT, 0x2A),
    modifier(SDL_SCANCODE_RSHIFT, 0x36),
    modifier(SDL_SCANCODE_LCTRL, 0x1D),
    modifier(SDL_SCANCODE_RCTRL, 0x1D),
    modifier(SDL_SCANCODE_LALT, 0x38),
    modifier(SDL_SCANCODE_RALT, 0x38),
    modifier(SDL_SCANCODE_CAPSLOCK, 0x3A),
    modifier(SDL_SCANCODE_NUMLOCKCLEAR, 0x45),
    modifier(SDL_SCANCODE_SCROLLLOCK, 0x46),
    modifier(SDL_SCANCODE_LGUI, 0x5B),
    modifier(SDL_SCANCODE_RGUI, 0x5C),
    modifier(SDL_SCANCODE_APPLICATION, 0x5D),
};

const PcKey* keyAtPosition(SDL_Scancode scancode) {
    for (const PcKey& key : kKeys)
        if (key.sdl == scancode) return &key;
    return nullptr;
}

// The US key whose unshifted character is ch (letters in lower case).
const PcKey* keyTypingUnshifted(SDL_Keycode ch) {
    if (ch < 0x21 || ch > 0x7E) return nullptr;
    for (const PcKey& key : kKeys)
        if (key.kind == Kind::Character && (key.normal & 0xFF) == ch) return &key;
    return nullptr;
}

bool isAltKey(SDL_Scancode scancode) {
    return scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT;
}

bool altHeld(std::uint16_t modifiers) {
    // AltGr (KMOD_MODE) chooses characters of the layout, it is not Alt.
    return (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_MODE) == 0;
}

}  // namespace

KeyPress translateKey(const SDL_Keysym& keysym, std::uint16_t modifiers) {
    const PcKey* key = keyAtPosition(keysym.scancode);
    if (key == nullptr || key->kind == Kind::Character) {
        // Character keys count by their symbol when it is a US key's character,
        // so Alt+X and Ctrl+Z are the keys labelled X and Z on any layout.
        if (const PcKey* bySymbol = keyTypingUnshifted(keysym.sym)) key = bySymbol;
    }
    if (key == nullptr) return {};

    KeyPress press;
    press.makeCode = key->make;
    const bool alt = altHeld(modifiers);
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    switch (key->kind) {
    case Kind::Modifier:
        return press;
    case Kind::Character:
        if (!alt && !ctrl) {
            press.awaitsText = true;
            return press;
        }
        break;
    case Kind::Pad:
        if (alt && !ctrl) {
            const auto digit = static_cast<char>(key->shift & 0xFF);
            if (digit >= '0' && digit <= '9') press.padDigit = digit - '0';
            return press;
        }
        if (!ctrl) {
            const bool numLock = (modifiers & KMOD_NUM) != 0;
            press.biosCode = numLock != shift ? key->shift : key->normal;
            return press;
        }
        break;
    case Kind::Control:
        break;
    }
    press.biosCode = alt ? key->alt : ctrl ? key->ctrl : shift ? key->shift : key->normal;
    return press;
}

std::uint8_t shiftFlagsOf(std::uint16_t modifiers) {
    std::uint8_t flags = 0;
    if (modifiers & KMOD_RSHIFT) flags |= keyboard::kShiftRight;
    if (modifiers & KMOD_LSHIFT) flags |= keyboard::kShiftLeft;
    if (modifiers & KMOD_CTRL) flags |= keyboard::kCtrl;
    if (altHeld(modifiers)) flags |= keyboard::kAlt;
    if (modifiers & KMOD_SCROLL) flags |= 0x10;
    if (modifiers & KMOD_NUM) flags |= 0x20;
    if (modifiers & KMOD_CAPS) flags |= 0x40;
    return flags;
}

std::uint8_t makeCodeOfCharacter(std::uint8_t ch) {
    for (const PcKey& key : kKeys) {
        if (key.kind != Kind::Character) continue;
        if ((key.normal & 0xFF) == ch || (key.shift & 0xFF) == ch) return key.make;
    }
    return 0;
}

// The shift flags are set after each scan code: the keyboard service tracks
// the shifts from the scan codes too, but only SDL knows AltGr from Alt and
// the lock states.
void KeyboardFeed::keyDown(const SDL_Keysym& key, std::uint16_t modifiers) {
    const KeyPress press = translateKey(key, modifiers);
    swallowText_ = !press.awaitsText;
    textMakeCode_ = press.awaitsText ? press.makeCode : 0;
    const PcKey* pcKey = keyAtPosition(key.scancode);
    if (press.padDigit >= 0) {
        // The BIOS keeps the code in a byte: 300 enters 44.
        altEntry_ = ((altEntry_ < 0 ? 0 : altEntry_) * 10 + press.padDigit) & 0xFF;
    } else if (pcKey == nullptr || pcKey->kind != Kind::Modifier) {
        altEntry_ = -1;  // any other key than a shift ends the entry
    }
    if (press.makeCode != 0)
        keyboard::keyEvent(press.makeCode, press.awaitsText ? 0 : press.biosCode);
    keyboard::setShiftFlags(shiftFlagsOf(modifiers));
}

void KeyboardFeed::keyUp(const SDL_Keysym& key, std::uint16_t modifiers) {
    swallowText_ = false;  // a key's text input comes before its release
    if (const PcKey* pcKey = keyAtPosition(key.scancode)) {
        keyboard::keyEvent(static_cast<std::uint8_t>(pcKey->make | 0x80), 0);
        // Releasing Alt stores the character entered on the numeric pad, with
        // scan code 0; an entry of 0 stores nothing.
        if (isAltKey(key.scancode) && !altHeld(modifiers) && altEntry_ >= 0) {
            if (altEntry_ != 0 && !keyboard::rawHandlerInstalled())
                keyboard::push(static_cast<std::uint16_t>(altEntry_));
            altEntry_ = -1;
        }
    }
    keyboard::setShiftFlags(shiftFlagsOf(modifiers));
}

void KeyboardFeed::text(std::string_view utf8) {
    if (swallowText_) {
        swallowText_ = false;
        return;
    }
    for (std::size_t at = 0; at < utf8.size();) {
        const std::optional<std::uint8_t> code = cp437::fromUnicode(cp437::nextCodePoint(utf8, at));
        if (!code || *code == 0) continue;
        std::uint8_t make = *code < 0x80 ? makeCodeOfCharacter(*code) : 0;
        if (make == 0) make = textMakeCode_;
        if (!keyboard::rawHandlerInstalled())
            keyboard::push(static_cast<std::uint16_t>(make << 8 | *code));
    }
}

void KeyboardFeed::reset() {
    textMakeCode_ = 0;
    swallowText_ = false;
    altEntry_ = -1;
}

}  // namespace platform::window
