#include "web/web_keys.h"

#include <optional>

#include "platform/cp437.h"
#include "platform/key_table.h"
#include "platform/keyboard.h"

namespace web {
namespace {

using platform::keys::Kind;
using platform::keys::PcKey;
namespace keyboard = platform::keyboard;
namespace keys = platform::keys;

constexpr std::uint16_t kEnter = 0x1C0D;

// The single character of a KeyboardEvent.key, as a code point; nullopt for
// key names ("Enter", "Dead") and empty keys.
std::optional<char32_t> singleCharacter(std::string_view key) {
    std::size_t at = 0;
    if (key.empty()) return std::nullopt;
    const char32_t ch = platform::cp437::nextCodePoint(key, at);
    if (at != key.size()) return std::nullopt;
    return ch;
}

// The BIOS code that types a code page 437 character: its US key's scan code,
// else fallbackMake.
std::uint16_t typedCode(std::uint8_t ch, std::uint8_t fallbackMake) {
    std::uint8_t make = fallbackMake;
    if (ch < 0x80)
        if (const auto typing = keys::keyTyping(ch)) make = typing->key->make;
    return static_cast<std::uint16_t>(make << 8 | ch);
}

bool altHeld(DomModifiers m) { return m.alt && !m.altGraph; }

bool isAltKey(std::string_view code) { return code == "AltLeft" || code == "AltRight"; }

}  // namespace

std::uint8_t shiftFlagsOf(DomModifiers m) {
    std::uint8_t flags = 0;
    if (m.shift) flags |= keyboard::kShiftLeft;
    if (m.ctrl && !m.altGraph) flags |= keyboard::kCtrl;
    if (altHeld(m)) flags |= keyboard::kAlt;
    if (m.scrollLock) flags |= 0x10;
    if (m.numLock) flags |= 0x20;
    if (m.capsLock) flags |= 0x40;
    return flags;
}

bool DomKeyboard::keyDown(std::string_view code, std::string_view key, DomModifiers m) {
    if (m.altGraph) m.ctrl = false;  // AltGr may come as Ctrl+Alt: it chooses characters only
    const PcKey* pcKey = keys::keyByDomCode(code);
    const std::optional<char32_t> character = singleCharacter(key);
    bool alt = altHeld(m);
    // The stand-in for keys the browser keeps: Ctrl+Alt+key is Ctrl+key.
    if (alt && m.ctrl) alt = false;
    if ((pcKey == nullptr || pcKey->kind == Kind::Character) && (alt || m.ctrl) && character)
        if (const auto typing = keys::keyTyping(*character >= 'A' && *character <= 'Z' ? *character + 32 : *character))
            pcKey = typing->key;
    if (pcKey == nullptr) return false;

    if (pcKey->kind == Kind::Pad && alt && !m.ctrl) {
        const auto digit = static_cast<char>(pcKey->shift & 0xFF);
        if (digit >= '0' && digit <= '9')  // the BIOS keeps the code in a byte: 300 enters 44
            altEntry_ = ((altEntry_ < 0 ? 0 : altEntry_) * 10 + (digit - '0')) & 0xFF;
        keyboard::keyEvent(pcKey->make, 0);
        keyboard::setShiftFlags(shiftFlagsOf(m));
        return true;
    }
    if (pcKey->kind != Kind::Modifier) altEntry_ = -1;  // any other key than a shift ends an entry

    std::uint16_t bios = 0;
    switch (pcKey->kind) {
    case Kind::Modifier:
        break;
    case Kind::Character:
        if (!alt && !m.ctrl) {
            // The layout's character: what the key types here, in code page 437.
            keyboard::keyEvent(pcKey->make, 0);
            if (character && !keyboard::rawHandlerInstalled())
                if (const auto cp = platform::cp437::fromUnicode(*character); cp && *cp != 0)
                    keyboard::push(typedCode(*cp, pcKey->make));
            keyboard::setShiftFlags(shiftFlagsOf(m));
            return true;
        }
        [[fallthrough]];
    case Kind::Control:
    case Kind::Pad:
        bios = keys::codeFor(*pcKey, {m.shift, m.ctrl, alt, m.numLock});
        break;
    }
    keyboard::keyEvent(pcKey->make, bios);
    keyboard::setShiftFlags(shiftFlagsOf(m));
    return true;
}

void DomKeyboard::keyUp(std::string_view code, DomModifiers m) {
    if (const PcKey* pcKey = keys::keyByDomCode(code)) {
        keyboard::keyEvent(static_cast<std::uint8_t>(pcKey->make | 0x80), 0);
        // Releasing Alt stores the character entered on the numeric pad, with
        // scan code 0; an entry of 0 stores nothing.
        if (isAltKey(code) && !altHeld(m) && altEntry_ >= 0) {
            if (altEntry_ != 0 && !keyboard::rawHandlerInstalled())
                keyboard::push(static_cast<std::uint16_t>(altEntry_));
            altEntry_ = -1;
        }
    }
    keyboard::setShiftFlags(shiftFlagsOf(m));
}

void DomKeyboard::reset() { altEntry_ = -1; }

void PasteFeed::add(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t ch = platform::cp437::nextCodePoint(utf8, at);
        const bool lineFeedAfterReturn = ch == U'\n' && afterCarriageReturn_;
        afterCarriageReturn_ = ch == U'\r';
        if (lineFeedAfterReturn) continue;
        if (ch == U'\r' || ch == U'\n') {
            waiting_.push_back(kEnter);
            continue;
        }
        const auto cp = platform::cp437::fromUnicode(ch);
        if (cp && *cp != 0) waiting_.push_back(typedCode(*cp, 0));
    }
}

void PasteFeed::feed() {
    if (keyboard::rawHandlerInstalled()) return;
    while (!waiting_.empty() && keyboard::push(waiting_.front())) waiting_.pop_front();
}

}  // namespace web
