/*
 * Turns SDL key events into PC keyboard input. translateKey finds the PC key for an SDL key
 * position, or for a US character symbol, and picks its BIOS code. KeyboardFeed sends make and
 * break codes and the shift flags to the keyboard service, and pushes characters that arrive as
 * SDL text input. A character key pressed without Alt or Ctrl sends only its scan code and waits
 * for the text event, which supplies the character; any other key swallows the next text event.
 * Numeric pad digits typed with Alt build a character code that is stored when Alt is released.
 */
#include "platform/hosts/window_keys.h"

#include <optional>

#include "platform/cp437.h"
#include "platform/key_table.h"
#include "platform/keyboard.h"

namespace platform::window {
namespace {

using keys::KeyId;
using keys::Kind;
using keys::PcKey;

// SDL's key positions (USB usages) and the PC keys at them.
struct Position {
    SDL_Scancode sdl;
    KeyId key;
};

// keyAtPosition searches this table in order; two SDL positions, the backslash and the non-US
// hash, map to the same PC key.
constexpr Position kPositions[] = {
    {SDL_SCANCODE_ESCAPE, KeyId::Escape},
    {SDL_SCANCODE_1, KeyId::Digit1}, {SDL_SCANCODE_2, KeyId::Digit2}, {SDL_SCANCODE_3, KeyId::Digit3},
    {SDL_SCANCODE_4, KeyId::Digit4}, {SDL_SCANCODE_5, KeyId::Digit5}, {SDL_SCANCODE_6, KeyId::Digit6},
    {SDL_SCANCODE_7, KeyId::Digit7}, {SDL_SCANCODE_8, KeyId::Digit8}, {SDL_SCANCODE_9, KeyId::Digit9},
    {SDL_SCANCODE_0, KeyId::Digit0}, {SDL_SCANCODE_MINUS, KeyId::Minus},
    {SDL_SCANCODE_EQUALS, KeyId::Equal}, {SDL_SCANCODE_BACKSPACE, KeyId::Backspace},
    {SDL_SCANCODE_TAB, KeyId::Tab},
    {SDL_SCANCODE_Q, KeyId::KeyQ}, {SDL_SCANCODE_W, KeyId::KeyW}, {SDL_SCANCODE_E, KeyId::KeyE},
    {SDL_SCANCODE_R, KeyId::KeyR}, {SDL_SCANCODE_T, KeyId::KeyT}, {SDL_SCANCODE_Y, KeyId::KeyY},
    {SDL_SCANCODE_U, KeyId::KeyU}, {SDL_SCANCODE_I, KeyId::KeyI}, {SDL_SCANCODE_O, KeyId::KeyO},
    {SDL_SCANCODE_P, KeyId::KeyP}, {SDL_SCANCODE_LEFTBRACKET, KeyId::BracketLeft},
    {SDL_SCANCODE_RIGHTBRACKET, KeyId::BracketRight}, {SDL_SCANCODE_RETURN, KeyId::Enter},
    {SDL_SCANCODE_A, KeyId::KeyA}, {SDL_SCANCODE_S, KeyId::KeyS}, {SDL_SCANCODE_D, KeyId::KeyD},
    {SDL_SCANCODE_F, KeyId::KeyF}, {SDL_SCANCODE_G, KeyId::KeyG}, {SDL_SCANCODE_H, KeyId::KeyH},
    {SDL_SCANCODE_J, KeyId::KeyJ}, {SDL_SCANCODE_K, KeyId::KeyK}, {SDL_SCANCODE_L, KeyId::KeyL},
    {SDL_SCANCODE_SEMICOLON, KeyId::Semicolon}, {SDL_SCANCODE_APOSTROPHE, KeyId::Quote},
    {SDL_SCANCODE_GRAVE, KeyId::Backquote}, {SDL_SCANCODE_BACKSLASH, KeyId::Backslash},
    {SDL_SCANCODE_NONUSHASH, KeyId::Backslash},
    {SDL_SCANCODE_Z, KeyId::KeyZ}, {SDL_SCANCODE_X, KeyId::KeyX}, {SDL_SCANCODE_C, KeyId::KeyC},
    {SDL_SCANCODE_V, KeyId::KeyV}, {SDL_SCANCODE_B, KeyId::KeyB}, {SDL_SCANCODE_N, KeyId::KeyN},
    {SDL_SCANCODE_M, KeyId::KeyM}, {SDL_SCANCODE_COMMA, KeyId::Comma},
    {SDL_SCANCODE_PERIOD, KeyId::Period}, {SDL_SCANCODE_SLASH, KeyId::Slash},
    {SDL_SCANCODE_SPACE, KeyId::Space}, {SDL_SCANCODE_NONUSBACKSLASH, KeyId::IntlBackslash},

    {SDL_SCANCODE_F1, KeyId::F1}, {SDL_SCANCODE_F2, KeyId::F2}, {SDL_SCANCODE_F3, KeyId::F3},
    {SDL_SCANCODE_F4, KeyId::F4}, {SDL_SCANCODE_F5, KeyId::F5}, {SDL_SCANCODE_F6, KeyId::F6},
    {SDL_SCANCODE_F7, KeyId::F7}, {SDL_SCANCODE_F8, KeyId::F8}, {SDL_SCANCODE_F9, KeyId::F9},
    {SDL_SCANCODE_F10, KeyId::F10}, {SDL_SCANCODE_F11, KeyId::F11}, {SDL_SCANCODE_F12, KeyId::F12},
    {SDL_SCANCODE_PRINTSCREEN, KeyId::PrintScreen},

    {SDL_SCANCODE_INSERT, KeyId::Insert}, {SDL_SCANCODE_DELETE, KeyId::Delete},
    {SDL_SCANCODE_HOME, KeyId::Home}, {SDL_SCANCODE_END, KeyId::End},
    {SDL_SCANCODE_PAGEUP, KeyId::PageUp}, {SDL_SCANCODE_PAGEDOWN, KeyId::PageDown},
    {SDL_SCANCODE_UP, KeyId::ArrowUp}, {SDL_SCANCODE_DOWN, KeyId::ArrowDown},
    {SDL_SCANCODE_LEFT, KeyId::ArrowLeft}, {SDL_SCANCODE_RIGHT, KeyId::ArrowRight},

    {SDL_SCANCODE_KP_7, KeyId::Numpad7}, {SDL_SCANCODE_KP_8, KeyId::Numpad8},
    {SDL_SCANCODE_KP_9, KeyId::Numpad9}, {SDL_SCANCODE_KP_4, KeyId::Numpad4},
    {SDL_SCANCODE_KP_5, KeyId::Numpad5}, {SDL_SCANCODE_KP_6, KeyId::Numpad6},
    {SDL_SCANCODE_KP_1, KeyId::Numpad1}, {SDL_SCANCODE_KP_2, KeyId::Numpad2},
    {SDL_SCANCODE_KP_3, KeyId::Numpad3}, {SDL_SCANCODE_KP_0, KeyId::Numpad0},
    {SDL_SCANCODE_KP_PERIOD, KeyId::NumpadDecimal}, {SDL_SCANCODE_KP_DIVIDE, KeyId::NumpadDivide},
    {SDL_SCANCODE_KP_MULTIPLY, KeyId::NumpadMultiply}, {SDL_SCANCODE_KP_MINUS, KeyId::NumpadSubtract},
    {SDL_SCANCODE_KP_PLUS, KeyId::NumpadAdd}, {SDL_SCANCODE_KP_ENTER, KeyId::NumpadEnter},

    {SDL_SCANCODE_LSHIFT, KeyId::ShiftLeft}, {SDL_SCANCODE_RSHIFT, KeyId::ShiftRight},
    {SDL_SCANCODE_LCTRL, KeyId::ControlLeft}, {SDL_SCANCODE_RCTRL, KeyId::ControlRight},
    {SDL_SCANCODE_LALT, KeyId::AltLeft}, {SDL_SCANCODE_RALT, KeyId::AltRight},
    {SDL_SCANCODE_CAPSLOCK, KeyId::CapsLock}, {SDL_SCANCODE_NUMLOCKCLEAR, KeyId::NumLock},
    {SDL_SCANCODE_SCROLLLOCK, KeyId::ScrollLock}, {SDL_SCANCODE_LGUI, KeyId::MetaLeft},
    {SDL_SCANCODE_RGUI, KeyId::MetaRight}, {SDL_SCANCODE_APPLICATION, KeyId::ContextMenu},
};

// nullptr for a position missing from the table; such a key sends no scan code in keyDown or
// keyUp.
const PcKey* keyAtPosition(SDL_Scancode scancode) {
    for (const Position& p : kPositions)
        if (p.sdl == scancode) return &keys::key(p.key);
    return nullptr;
}

// The US key whose unshifted character is ch (letters in lower case).
const PcKey* keyTypingUnshifted(SDL_Keycode ch) {
    // Only printable ASCII without space counts, so control codes, space and SDL keycodes of
    // non-character keys keep the key at their position.
    if (ch < 0x21 || ch > 0x7E) return nullptr;
    const auto typing = keys::keyTyping(static_cast<char32_t>(ch));
    // A symbol that a US key types only with Shift, such as '!', chooses no key, and the position
    // decides.
    return typing && !typing->shift ? typing->key : nullptr;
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
    // Keys that are not Character keys, such as F1 or the arrows, keep their position whatever
    // symbol the layout gives them.
    if (key == nullptr || key->kind == Kind::Character) {
        // Character keys count by their symbol when it is a US key's character,
        // so Alt+X and Ctrl+Z are the keys labelled X and Z on any layout.
        if (const PcKey* bySymbol = keyTypingUnshifted(keysym.sym)) key = bySymbol;
    }
    if (key == nullptr) return {};

    KeyPress press;
    press.makeCode = key->make;
    const keys::Held held{(modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_CTRL) != 0, altHeld(modifiers),
                          (modifiers & KMOD_NUM) != 0};
    switch (key->kind) {
    case Kind::Modifier:
        return press;
    case Kind::Character:
        // A plain or shifted character key leaves the character to the text event, which carries
        // the layout's own character, so only the scan code goes out now.
        if (!held.alt && !held.ctrl) {
            press.awaitsText = true;
            return press;
        }
        break;
    case Kind::Pad:
        // Alt with a pad key, without Ctrl, is one digit of an Alt entry, taken from the low byte
        // of the key's shift code; a pad key whose low byte is no digit sends no BIOS code either.
        if (held.alt && !held.ctrl) {
            const auto digit = static_cast<char>(key->shift & 0xFF);
            if (digit >= '0' && digit <= '9') press.padDigit = digit - '0';
            return press;
        }
        break;
    case Kind::Control:
        break;
    }
    // Reached by Control keys, by character keys with Alt or Ctrl, and by pad keys without Alt or
    // with Ctrl.
    press.biosCode = keys::codeFor(*key, held);
    return press;
}

std::uint8_t shiftFlagsOf(std::uint16_t modifiers) {
    std::uint8_t flags = 0;
    if (modifiers & KMOD_RSHIFT) flags |= keyboard::kShiftRight;
    if (modifiers & KMOD_LSHIFT) flags |= keyboard::kShiftLeft;
    if (modifiers & KMOD_CTRL) flags |= keyboard::kCtrl;
    if (altHeld(modifiers)) flags |= keyboard::kAlt;
    // Scroll, Num and Caps Lock take bits 4, 5 and 6 of the BIOS shift flags; AltGr does not set
    // the Alt bit.
    if (modifiers & KMOD_SCROLL) flags |= 0x10;
    if (modifiers & KMOD_NUM) flags |= 0x20;
    if (modifiers & KMOD_CAPS) flags |= 0x40;
    return flags;
}

// 0 when no US key types the character.
std::uint8_t makeCodeOfCharacter(std::uint8_t ch) {
    const auto typing = keys::keyTyping(ch);
    return typing ? typing->key->make : 0;
}

// The shift flags are set after each scan code: the keyboard service tracks
// the shifts from the scan codes too, but only SDL knows AltGr from Alt and
// the lock states.
void KeyboardFeed::keyDown(const SDL_Keysym& key, std::uint16_t modifiers) {
    const KeyPress press = translateKey(key, modifiers);
    // After a key that awaits no text, the next text event is dropped, so a character SDL may
    // report for it, as with Ctrl or Alt held, is not pushed besides its BIOS code.
    swallowText_ = !press.awaitsText;
    textMakeCode_ = press.awaitsText ? press.makeCode : 0;
    const PcKey* pcKey = keyAtPosition(key.scancode);
    if (press.padDigit >= 0) {
        // The BIOS keeps the code in a byte: 300 enters 44.
        altEntry_ = ((altEntry_ < 0 ? 0 : altEntry_) * 10 + press.padDigit) & 0xFF;
    } else if (pcKey == nullptr || pcKey->kind != Kind::Modifier) {
        altEntry_ = -1;  // any other key than a shift ends the entry
    }
    // Keys that translate to nothing have make code 0 and send nothing; an awaited character's
    // BIOS code is left out because text() pushes it.
    if (press.makeCode != 0)
        keyboard::keyEvent(press.makeCode, press.awaitsText ? 0 : press.biosCode);
    keyboard::setShiftFlags(shiftFlagsOf(modifiers));
}

void KeyboardFeed::keyUp(const SDL_Keysym& key, std::uint16_t modifiers) {
    swallowText_ = false;  // a key's text input comes before its release
    if (const PcKey* pcKey = keyAtPosition(key.scancode)) {
        // A break code is the make code with bit 7 set, e.g. 0x1E becomes 0x9E.
        keyboard::keyEvent(static_cast<std::uint8_t>(pcKey->make | 0x80), 0);
        // Releasing Alt stores the character entered on the numeric pad, with
        // scan code 0; an entry of 0 stores nothing.
        if (isAltKey(key.scancode) && !altHeld(modifiers) && altEntry_ >= 0) {
            // Nothing is pushed while rawHandlerInstalled() holds; the scan codes already sent
            // stand alone.
            if (altEntry_ != 0 && !keyboard::rawHandlerInstalled())
                keyboard::push(static_cast<std::uint16_t>(altEntry_));
            altEntry_ = -1;
        }
    }
    keyboard::setShiftFlags(shiftFlagsOf(modifiers));
}

void KeyboardFeed::text(std::string_view utf8) {
    // Only one text event is dropped, then text passes again.
    if (swallowText_) {
        swallowText_ = false;
        return;
    }
    for (std::size_t at = 0; at < utf8.size();) {
        // nextCodePoint advances at, so the loop moves on even when a character is skipped;
        // characters with no code page 437 form, and NUL, are skipped.
        const std::optional<std::uint8_t> code = cp437::fromUnicode(cp437::nextCodePoint(utf8, at));
        if (!code || *code == 0) continue;
        // Codes from 0x80 up have no US key and take the scan code of the key that awaited the
        // text, which is 0 when the text followed no such key.
        std::uint8_t make = *code < 0x80 ? makeCodeOfCharacter(*code) : 0;
        if (make == 0) make = textMakeCode_;
        if (!keyboard::rawHandlerInstalled())
            keyboard::push(static_cast<std::uint16_t>(make << 8 | *code));
    }
}

// Called when the window loses focus or resumes, so an unfinished Alt entry, a pending swallow or
// a stale make code does not reach later input.
void KeyboardFeed::reset() {
    textMakeCode_ = 0;
    swallowText_ = false;
    altEntry_ = -1;
}

}  // namespace platform::window
