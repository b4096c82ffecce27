#include "platform/hosts/terminal_input.h"

#include <termkey.h>

#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/cp437.h"
#include "platform/key_table.h"
#include "platform/keyboard.h"

namespace platform::terminal {
namespace {

using keys::KeyId;

std::uint8_t flagsOf(int modifiers) {
    std::uint8_t flags = 0;
    if (modifiers & TERMKEY_KEYMOD_SHIFT) flags |= keyboard::kShiftLeft;
    if (modifiers & TERMKEY_KEYMOD_CTRL) flags |= keyboard::kCtrl;
    if (modifiers & TERMKEY_KEYMOD_ALT) flags |= keyboard::kAlt;
    return flags;
}

// A PC key as the terminal names it. The terminal has already applied
// Shift where shiftApplied is set: a numeric-pad digit key comes as its digit
// (numLock) or as its cursor key, NumLock and Shift taken into account; and
// the pad's = and , that a PC lacks type their character whatever the Shift.
struct TerminalKey {
    KeyId id;
    bool numLock = false;
    bool shiftApplied = false;
};

std::optional<BiosKey> bios(KeyId id, keys::Held held, int modifiers) {
    const keys::PcKey& key = keys::key(id);
    const std::uint16_t code = keys::codeFor(key, held);
    if (code == 0) return std::nullopt;
    return BiosKey{key.make, code, flagsOf(modifiers)};
}

keys::Held heldOf(int modifiers) {
    return {.shift = (modifiers & TERMKEY_KEYMOD_SHIFT) != 0,
            .ctrl = (modifiers & TERMKEY_KEYMOD_CTRL) != 0,
            .alt = (modifiers & TERMKEY_KEYMOD_ALT) != 0};
}

std::optional<BiosKey> pick(TerminalKey k, int modifiers) {
    keys::Held held = heldOf(modifiers);
    held.numLock = k.numLock;
    held.shift = held.shift && !k.shiftApplied;
    // Ctrl+PrtSc, which terminals cannot send (or the desktop takes), comes
    // as Alt+Enter, or as PrtSc with any shifts in the kitty protocol.
    if ((k.id == KeyId::Enter && held.alt) || k.id == KeyId::PrintScreen)
        return bios(KeyId::PrintScreen, {.ctrl = true}, modifiers);
    return bios(k.id, held, modifiers);
}

std::optional<TerminalKey> symbolKey(TermKeySym sym) {
    switch (sym) {
    case TERMKEY_SYM_BACKSPACE:
    case TERMKEY_SYM_DEL: return TerminalKey{KeyId::Backspace};
    case TERMKEY_SYM_TAB: return TerminalKey{KeyId::Tab};
    case TERMKEY_SYM_ENTER: return TerminalKey{KeyId::Enter};
    case TERMKEY_SYM_ESCAPE: return TerminalKey{KeyId::Escape};
    case TERMKEY_SYM_SPACE: return TerminalKey{KeyId::Space};
    case TERMKEY_SYM_UP: return TerminalKey{KeyId::ArrowUp};
    case TERMKEY_SYM_DOWN: return TerminalKey{KeyId::ArrowDown};
    case TERMKEY_SYM_LEFT: return TerminalKey{KeyId::ArrowLeft};
    case TERMKEY_SYM_RIGHT: return TerminalKey{KeyId::ArrowRight};
    case TERMKEY_SYM_FIND:  // vt220 "Find" is Home on PC-style terminals
    case TERMKEY_SYM_HOME: return TerminalKey{KeyId::Home};
    case TERMKEY_SYM_SELECT:
    case TERMKEY_SYM_END: return TerminalKey{KeyId::End};
    case TERMKEY_SYM_PAGEUP: return TerminalKey{KeyId::PageUp};
    case TERMKEY_SYM_PAGEDOWN: return TerminalKey{KeyId::PageDown};
    case TERMKEY_SYM_INSERT: return TerminalKey{KeyId::Insert};
    case TERMKEY_SYM_DELETE: return TerminalKey{KeyId::Delete};
    case TERMKEY_SYM_BEGIN: return TerminalKey{KeyId::Numpad5, false, true};
    case TERMKEY_SYM_PRINT: return TerminalKey{KeyId::PrintScreen};
    case TERMKEY_SYM_KP0: return TerminalKey{KeyId::Numpad0, true, true};
    case TERMKEY_SYM_KP1: return TerminalKey{KeyId::Numpad1, true, true};
    case TERMKEY_SYM_KP2: return TerminalKey{KeyId::Numpad2, true, true};
    case TERMKEY_SYM_KP3: return TerminalKey{KeyId::Numpad3, true, true};
    case TERMKEY_SYM_KP4: return TerminalKey{KeyId::Numpad4, true, true};
    case TERMKEY_SYM_KP5: return TerminalKey{KeyId::Numpad5, true, true};
    case TERMKEY_SYM_KP6: return TerminalKey{KeyId::Numpad6, true, true};
    case TERMKEY_SYM_KP7: return TerminalKey{KeyId::Numpad7, true, true};
    case TERMKEY_SYM_KP8: return TerminalKey{KeyId::Numpad8, true, true};
    case TERMKEY_SYM_KP9: return TerminalKey{KeyId::Numpad9, true, true};
    case TERMKEY_SYM_KPPERIOD: return TerminalKey{KeyId::NumpadDecimal, true, true};
    case TERMKEY_SYM_KPENTER: return TerminalKey{KeyId::NumpadEnter};
    case TERMKEY_SYM_KPPLUS: return TerminalKey{KeyId::NumpadAdd};
    case TERMKEY_SYM_KPMINUS: return TerminalKey{KeyId::NumpadSubtract};
    case TERMKEY_SYM_KPMULT: return TerminalKey{KeyId::NumpadMultiply};
    case TERMKEY_SYM_KPDIV: return TerminalKey{KeyId::NumpadDivide};
    case TERMKEY_SYM_KPEQUALS: return TerminalKey{KeyId::Equal, false, true};
    case TERMKEY_SYM_KPCOMMA: return TerminalKey{KeyId::Comma, false, true};
    default: return std::nullopt;
    }
}

// Keys of the kitty keyboard protocol that arrive as private-use code
// points: the numeric pad (told apart from the grey block there) and PrtSc.
std::optional<TerminalKey> privateUseKey(long cp) {
    constexpr long kPrint = 57361, kPad = 57399, kPadEnd = 57427;
    if (cp == kPrint) return symbolKey(TERMKEY_SYM_PRINT);
    if (cp < kPad || cp > kPadEnd) return std::nullopt;
    // KP_0 to KP_9, KP_DECIMAL up to KP_SEPARATOR, then the pad's keys with
    // NumLock off: KP_LEFT, RIGHT, UP, DOWN, PAGE_UP, PAGE_DOWN, HOME, END,
    // INSERT, DELETE, BEGIN.
    static constexpr TermKeySym kSymbols[] = {
        TERMKEY_SYM_KP0, TERMKEY_SYM_KP1, TERMKEY_SYM_KP2, TERMKEY_SYM_KP3, TERMKEY_SYM_KP4,
        TERMKEY_SYM_KP5, TERMKEY_SYM_KP6, TERMKEY_SYM_KP7, TERMKEY_SYM_KP8, TERMKEY_SYM_KP9,
        TERMKEY_SYM_KPPERIOD, TERMKEY_SYM_KPDIV, TERMKEY_SYM_KPMULT, TERMKEY_SYM_KPMINUS,
        TERMKEY_SYM_KPPLUS, TERMKEY_SYM_KPENTER, TERMKEY_SYM_KPEQUALS, TERMKEY_SYM_KPCOMMA};
    static constexpr KeyId kCursorPad[] = {
        KeyId::Numpad4, KeyId::Numpad6, KeyId::Numpad8, KeyId::Numpad2, KeyId::Numpad9, KeyId::Numpad3,
        KeyId::Numpad7, KeyId::Numpad1, KeyId::Numpad0, KeyId::NumpadDecimal, KeyId::Numpad5};
    const auto at = static_cast<std::size_t>(cp - kPad);
    if (at < std::size(kSymbols)) return symbolKey(kSymbols[at]);
    return TerminalKey{kCursorPad[at - std::size(kSymbols)], false, true};
}

std::optional<BiosKey> functionKey(int number, int modifiers) {
    if (number < 1 || number > 12) return std::nullopt;
    return pick({static_cast<KeyId>(static_cast<int>(KeyId::F1) + number - 1)}, modifiers);
}

std::optional<BiosKey> characterKey(char32_t c, int modifiers) {
    if (c >= 0x80) {
        if (auto pua = privateUseKey(static_cast<long>(c))) return pick(*pua, modifiers);
        // Typed text outside ASCII: code page 437 character, no scan code,
        // as Alt with the numeric pad gives it.
        auto ch = cp437::fromUnicode(c);
        if (!ch) return std::nullopt;
        return BiosKey{0, *ch, flagsOf(modifiers)};
    }
    const auto typing = keys::keyTyping(c);
    if (!typing) return std::nullopt;  // control characters come as symbols
    keys::Held held = heldOf(modifiers);
    held.shift = held.shift || typing->shift;
    // Terminals send Backspace as Ctrl+H in places.
    if (typing->key->id == KeyId::KeyH && held.ctrl && !held.alt) return bios(KeyId::Backspace, {}, modifiers);
    return bios(typing->key->id, held, modifiers);
}

}  // namespace

std::optional<BiosKey> biosKeyFor(const TermKeyKey& key) {
    switch (key.type) {
    case TERMKEY_TYPE_UNICODE:
        return characterKey(static_cast<char32_t>(key.code.codepoint), key.modifiers);
    case TERMKEY_TYPE_FUNCTION:
        return functionKey(key.code.number, key.modifiers);
    case TERMKEY_TYPE_KEYSYM: {
        // Taken as a number first: only a symbol the library names is one.
        int sym = 0;
        std::memcpy(&sym, &key.code.sym, sizeof sym);
        if (sym <= TERMKEY_SYM_NONE || sym >= TERMKEY_N_SYMS) return std::nullopt;
        if (auto k = symbolKey(static_cast<TermKeySym>(sym))) return pick(*k, key.modifiers);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<MouseReport> parseSgrMouse(std::string_view parameters, char final) {
    if (final != 'M' && final != 'm') return std::nullopt;
    long values[3] = {0, 0, 0};
    int index = 0;
    bool digits = false;
    for (char c : parameters) {
        if (c >= '0' && c <= '9') {
            if (values[index] > 100000) return std::nullopt;
            values[index] = values[index] * 10 + (c - '0');
            digits = true;
        } else if (c == ';' && digits && index < 2) {
            ++index;
            digits = false;
        } else {
            return std::nullopt;
        }
    }
    if (index != 2 || !digits || values[1] < 1 || values[2] < 1) return std::nullopt;
    return MouseReport{static_cast<int>(values[1] - 1), static_cast<int>(values[2] - 1),
                       static_cast<int>(values[0]), final == 'm'};
}

namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kPasteEnd = "\x1b[201~";
// Longest control sequence taken whole; a longer one is skipped as it comes.
constexpr std::size_t kMaxSequence = 64;
// Longest control string kept as an answer, and answers kept until taken.
constexpr std::size_t kMaxAnswer = 128;
constexpr std::size_t kMaxAnswers = 16;
// Longest parameter string handed to libtermkey, and digits per number.
constexpr std::size_t kMaxParameters = 24;
constexpr std::size_t kMaxDigits = 6;
// Control characters that end or cancel a control string.
constexpr unsigned char kBel = 0x07, kCan = 0x18, kSub = 0x1A, kSt8 = 0x9C;

unsigned char at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isParameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// ESC P (DCS), ESC X (SOS), ESC ] (OSC), ESC ^ (PM), ESC _ (APC) open a
// control string; so do their 8-bit forms.
bool opensString(unsigned char c) { return c == 'P' || c == 'X' || c == ']' || c == '^' || c == '_'; }
bool opensString8(unsigned char c) { return c == 0x90 || c == 0x98 || c == 0x9D || c == 0x9E || c == 0x9F; }

// The parameter string of a key sequence: numbers separated by ";" or ":",
// each of a few digits.
bool plainParameters(std::string_view p) {
    if (p.size() > kMaxParameters) return false;
    std::size_t digits = 0;
    for (char c : p) {
        if (isDigit(c)) {
            if (++digits > kMaxDigits) return false;
        } else if (c == ';' || c == ':') {
            digits = 0;
        } else {
            return false;
        }
    }
    return true;
}

// A pasted character as a typed one: line breaks are Enter; control
// characters and code page 437 glyphs come as characters without a scan
// code, as Alt with the numeric pad enters them, so no command reads them.
std::optional<BiosKey> pastedKey(char32_t c) {
    if (c == '\r' || c == '\n') return pick({KeyId::Enter}, 0);
    if (c >= 0x20 && c < 0x7F) return characterKey(c, 0);
    if (c == 0x7F) return std::nullopt;
    auto ch = c < 0x20 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(c)) : cp437::fromUnicode(c);
    if (!ch || *ch == 0) return std::nullopt;
    return BiosKey{0, *ch, 0};
}

bool isEscKey(const InputEvent& e) {
    return e.kind == InputEvent::Kind::Key && e.key.code == keys::key(KeyId::Escape).plain;
}

}  // namespace

// What stands at the start of the held bytes.
struct InputDecoder::Unit {
    enum class Kind {
        Incomplete, Drop, Library, Mouse, LinuxKey, X10Mouse, PasteStart, ModeReport, CellSize,
        Answer,         // the terminal's answer about itself (bytes: the whole sequence)
        SkipSequence,   // the start of an overlong control sequence: its rest is skipped too
        String,         // a control string opens (7-bit: final is its second byte; 8-bit: final is 8)
    } kind = Kind::Drop;
    std::size_t length = 0;      // bytes it takes
    std::string bytes;           // Library: what libtermkey gets (7-bit form); Answer
    std::string_view parameters; // Mouse
    char final = 0;              // Mouse, LinuxKey
};

// prefixed: s follows an ESC taken as Alt; a second ESC there is a key of its
// own, so Alt prefixes never nest (and framing never recurses deeper).
InputDecoder::Unit InputDecoder::frame(std::string_view s, bool force, bool prefixed) {
    using Kind = Unit::Kind;
    auto unit = [](Kind kind, std::size_t length) {
        Unit u;
        u.kind = kind;
        u.length = length;
        return u;
    };
    auto library = [&](std::string bytes, std::size_t length) {
        Unit u = unit(Kind::Library, length);
        u.bytes = std::move(bytes);
        return u;
    };
    const unsigned char b = at(s, 0);
    if (opensString8(b)) {
        Unit u = unit(Kind::String, 1);
        u.final = 8;
        return u;
    }
    if (b == kEsc || b == 0x9B || b == 0x8F) {
        // ESC [ and 0x9B open a control sequence, ESC O and 0x8F a single-shift one.
        const bool escape = b == kEsc;
        const std::size_t intro = escape ? 2 : 1;
        if (escape && s.size() == 1) return force ? library("\x1b", 1) : unit(Kind::Incomplete, 0);
        const bool csi = escape ? s[1] == '[' : b == 0x9B;
        const bool ss3 = escape ? s[1] == 'O' : b == 0x8F;
        if (escape && !csi && !ss3) {
            if (opensString(at(s, 1))) {
                // With nothing after it, ESC P (and the others) is Alt with
                // that key; a string starts at once with its contents.
                if (s.size() > 2) {
                    Unit u = unit(Kind::String, 2);
                    u.final = s[1];
                    return u;
                }
                return force ? library(std::string(s.substr(0, 2)), 2) : unit(Kind::Incomplete, 0);
            }
            if (prefixed) return library("\x1b", 1);
            // ESC before a key is Alt with that key; ESC ESC too.
            Unit inner = frame(s.substr(1), force, true);
            if (inner.kind == Kind::Incomplete) return inner;
            if (inner.kind == Kind::Library) return library("\x1b" + inner.bytes, 1 + inner.length);
            return library("\x1b", 1);  // Esc, and the rest on its own
        }
        const std::string introText = csi ? "\x1b[" : "\x1bO";
        if (s.size() == intro) {
            if (!force) return unit(Kind::Incomplete, 0);
            return escape ? library(introText, intro) : unit(Kind::Drop, intro);  // Alt+[ or Alt+O
        }
        // ECMA-48 framing: parameter bytes 30-3F, intermediate bytes 20-2F,
        // one final byte 40-7E. Parameter bytes after an intermediate make
        // it malformed, but it still runs to its final byte.
        std::size_t i = intro;
        std::size_t parametersEnd = 0;  // where the first intermediate stands
        bool disordered = false;
        for (; i < s.size(); ++i) {
            const unsigned char c = at(s, i);
            if (isParameter(c)) {
                disordered = disordered || parametersEnd != 0;
            } else if (isIntermediate(c)) {
                if (parametersEnd == 0) parametersEnd = i;
            } else {
                break;
            }
        }
        if (parametersEnd == 0) parametersEnd = i;
        if (i >= s.size()) {
            if (i > kMaxSequence) return unit(Kind::SkipSequence, i);
            return force ? unit(Kind::Drop, i) : unit(Kind::Incomplete, 0);
        }
        const unsigned char final = at(s, i);
        // Any other byte (a control character, a character beyond ASCII)
        // breaks the sequence off: a terminal never sends one inside, so it
        // was typed, and starts anew.
        if (!isFinal(final)) return unit(Kind::Drop, i);
        const std::size_t length = i + 1;
        const std::string_view parameters = s.substr(intro, parametersEnd - intro);
        const bool intermediates = parametersEnd != i;
        // The answers to the pixel-mouse questions: the mode report and the cell size.
        if (csi && final == 'y' && s.substr(parametersEnd, i - parametersEnd) == "$" &&
            parameters.starts_with("?1016;")) {
            Unit u = unit(Kind::ModeReport, length);
            u.parameters = parameters.substr(6);
            return u;
        }
        if (csi && final == 't' && !intermediates && parameters.starts_with("6;")) {
            Unit u = unit(Kind::CellSize, length);
            u.parameters = parameters.substr(2);
            return u;
        }
        if (csi && !intermediates && (final == 'c' || final == 'S') && parameters.starts_with('?') &&
            length <= kMaxSequence) {
            // The device attributes or a graphics attribute.
            Unit u = unit(Kind::Answer, length);
            u.bytes = introText + std::string(s.substr(intro, length - intro));
            return u;
        }
        if (disordered || intermediates || length > kMaxSequence) return unit(Kind::Drop, length);
        if (ss3) {
            if (parameters.size() > 2 || !plainParameters(parameters)) return unit(Kind::Drop, length);
            return library(introText + std::string(s.substr(intro, length - intro)), length);
        }
        if (!parameters.empty() && parameters[0] == '<') {
            if (final != 'M' && final != 'm') return unit(Kind::Drop, length);
            Unit u = unit(Kind::Mouse, length);
            u.parameters = parameters.substr(1);
            u.final = static_cast<char>(final);
            return u;
        }
        if (parameters.empty() && (final == '[' || final == 'M')) {
            // The Linux console's F1-F5 (CSI [ and a final byte) and the X10
            // mouse report (CSI M and three bytes from 32 up) carry bytes
            // after the final one; a byte out of their range breaks them off.
            const std::size_t extra = final == '[' ? 1 : 3;
            for (std::size_t k = length; k < length + extra; ++k) {
                if (k >= s.size()) return force ? unit(Kind::Drop, s.size()) : unit(Kind::Incomplete, 0);
                if (final == '[' ? !isFinal(at(s, k)) : at(s, k) < 0x20) return unit(Kind::Drop, k);
            }
            Unit u = unit(final == '[' ? Kind::LinuxKey : Kind::X10Mouse, length + extra);
            u.final = s[length];
            u.parameters = s.substr(length, extra);
            return u;
        }
        if (final == '~' && parameters == "200") return unit(Kind::PasteStart, length);
        // Only the forms of keys reach libtermkey: plain numeric parameters,
        // no private markers, no intermediates; its mouse forms not at all.
        if (!plainParameters(parameters) || final == 'M' || final == 'm') return unit(Kind::Drop, length);
        return library(introText + std::string(s.substr(intro, length - intro)), length);
    }
    char32_t cp = 0;
    long n = cp437::decodeUtf8(s, cp);
    if (n == 0) return force ? unit(Kind::Drop, s.size()) : unit(Kind::Incomplete, 0);
    if (n < 0) return unit(Kind::Drop, static_cast<std::size_t>(-n));
    return library(std::string(s.substr(0, static_cast<std::size_t>(n))), static_cast<std::size_t>(n));
}

// The bytes at the start of s that belong to the sequence or string being
// skipped; skip becomes None where it ends. A string ends with BEL, ST
// (ESC \, or 0x9C after an 8-bit opener), or CAN or SUB; any other ESC
// cancels it and starts anew (unless cut off at the end: forced, it is then
// the Esc key).
std::size_t InputDecoder::skipBytes(std::string_view s, bool force, Skip& skip) {
    std::size_t i = 0;
    if (skip == Skip::Sequence) {
        while (i < s.size() && (isParameter(at(s, i)) || isIntermediate(at(s, i)))) ++i;
        if (i < s.size()) {
            if (isFinal(at(s, i))) ++i;
            skip = Skip::None;
        }
        return i;
    }
    for (; i < s.size(); ++i) {
        const unsigned char c = at(s, i);
        if (c == kBel || c == kCan || c == kSub || (c == kSt8 && skip == Skip::String8)) {
            skip = Skip::None;
            return i + 1;
        }
        if (c == kEsc) {
            if (i + 1 == s.size()) {
                if (force) skip = Skip::None;
                return i;
            }
            skip = Skip::None;
            return s[i + 1] == '\\' ? i + 2 : i;
        }
    }
    return i;
}

InputDecoder::InputDecoder() { startTermKey(); }

InputDecoder::~InputDecoder() { termkey_destroy(termKey_); }

void InputDecoder::startTermKey() {
    // The CSI decoder of libtermkey alone: terminfo key strings would turn
    // xterm's modified function keys into F13 and up.
    termKey_ = termkey_new_abstract("dumb", TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOTERMIOS |
                                                TERMKEY_FLAG_CTRLC);
    if (!termKey_) throw std::runtime_error("libtermkey could not start");
    termkey_set_canonflags(termKey_, 0);
}

void InputDecoder::push(std::string_view bytes) {
    held_.append(bytes);
    process(false);
}

void InputDecoder::flush() { process(true); }

bool InputDecoder::waiting() const { return !pasting_ && !held_.empty(); }

bool InputDecoder::pasting() const { return pasting_; }

InputDecoder::Pasted& InputDecoder::openPaste() {
    if (queue_.empty() || !std::holds_alternative<Pasted>(queue_.back()) || std::get<Pasted>(queue_.back()).ended)
        queue_.emplace_back(Pasted{});
    return std::get<Pasted>(queue_.back());
}

void InputDecoder::endPaste() {
    if (!pasting_) return;
    Pasted& p = openPaste();
    p.bytes.append(held_);
    p.total += held_.size();
    p.ended = true;
    held_.clear();
    pasting_ = false;
}

std::optional<InputEvent> InputDecoder::next() {
    if (!peek()) return std::nullopt;
    std::optional<InputEvent> e = front_;
    front_.reset();
    frontPasted_ = false;
    return e;
}

const InputEvent* InputDecoder::peek() {
    while (!front_ && !queue_.empty()) {
        if (auto* e = std::get_if<InputEvent>(&queue_.front())) {
            front_ = *e;
            frontPasted_ = false;
            queue_.pop_front();
            break;
        }
        Pasted& p = std::get<Pasted>(queue_.front());
        front_ = typePasted(p);
        frontPasted_ = front_.has_value();
        if (front_) break;
        if (!p.ended) return nullptr;  // the rest of the paste is still coming
        queue_.pop_front();
    }
    return front_ ? &*front_ : nullptr;
}

std::size_t InputDecoder::pasteLeft() const {
    std::size_t left = 0;
    for (const auto& item : queue_)
        if (const auto* p = std::get_if<Pasted>(&item)) left += p->bytes.size() - p->at;
    return left;
}

std::size_t InputDecoder::pasteSize() const {
    std::size_t total = 0;
    for (const auto& item : queue_)
        if (const auto* p = std::get_if<Pasted>(&item)) total += p->total;
    return total;
}

void InputDecoder::addKey(const BiosKey& key) {
    InputEvent e;
    e.key = key;
    if (isEscKey(e) && (pasteLeft() > 0 || frontPasted_)) {
        // Esc while a paste is being typed stops it.
        std::erase_if(queue_, [](const auto& item) { return std::holds_alternative<Pasted>(item); });
        if (frontPasted_) front_.reset();
        frontPasted_ = false;
        return;
    }
    queue_.emplace_back(e);
}

void InputDecoder::decodeWithTermKey(const std::string& bytes) {
    termkey_push_bytes(termKey_, bytes.data(), bytes.size());
    for (;;) {
        // Cleared each time: some keys come back with fields left unwritten.
        TermKeyKey key{};
        if (termkey_getkey_force(termKey_, &key) != TERMKEY_RES_KEY) break;
        if (auto bios = biosKeyFor(key)) addKey(*bios);
    }
    if (termkey_get_buffer_remaining(termKey_) != termkey_get_buffer_size(termKey_)) {
        // Whatever it kept must not join the next sequence.
        termkey_destroy(termKey_);
        startTermKey();
    }
}

void InputDecoder::addMouse(const MouseReport& report) {
    int button = report.buttonCode & 3;
    std::uint16_t bit = button == 0 ? 1 : button == 1 ? 4 : 2;
    if (report.buttonCode & 64) {
        // wheel: position only
    } else if (report.release) {
        buttons_ = button == 3 ? 0 : static_cast<std::uint16_t>(buttons_ & ~bit);
    } else if (button == 3) {
        buttons_ = 0;  // motion with no button down
    } else {
        buttons_ |= bit;
    }
    InputEvent e;
    e.kind = InputEvent::Kind::Mouse;
    e.column = report.column;
    e.row = report.row;
    e.buttons = buttons_;
    queue_.emplace_back(e);
}

// The next key of a paste, if one is there to type.
std::optional<InputEvent> InputDecoder::typePasted(Pasted& p) {
    while (p.at < p.bytes.size()) {
        const std::string_view s = std::string_view(p.bytes).substr(p.at);
        char32_t cp = 0;
        const long len = cp437::decodeUtf8(s, cp);
        if (len == 0 && !p.ended) break;  // a character cut off: the rest is coming
        if (len <= 0) {
            p.at += len == 0 ? s.size() : static_cast<std::size_t>(-len);
            p.afterCr = false;
            continue;
        }
        p.at += static_cast<std::size_t>(len);
        const bool lfAfterCr = cp == '\n' && p.afterCr;
        p.afterCr = cp == '\r';
        if (lfAfterCr) continue;  // CR LF is one line break
        if (auto key = pastedKey(cp)) {
            InputEvent e;
            e.key = *key;
            return e;
        }
    }
    p.compact();
    return std::nullopt;
}

// Takes the pasted bytes at the start of s up to the end mark (and the mark);
// holds back what may be the start of the mark. Returns the bytes taken.
std::size_t InputDecoder::processPaste(std::string_view s) {
    std::size_t end = s.find(kPasteEnd);
    std::size_t take = end;
    if (end == std::string_view::npos) {
        std::size_t keep = 0;
        for (std::size_t k = std::min(s.size(), kPasteEnd.size() - 1); k > 0; --k)
            if (s.substr(s.size() - k) == kPasteEnd.substr(0, k)) {
                keep = k;
                break;
            }
        take = s.size() - keep;
    }
    if (take > 0 || end != std::string_view::npos) {
        Pasted& p = openPaste();
        p.bytes.append(s.substr(0, take));
        p.total += take;
        p.compact();
        if (end != std::string_view::npos) {
            p.ended = true;
            pasting_ = false;
            return end + kPasteEnd.size();
        }
    }
    return take;
}

void InputDecoder::process(bool force) {
    using Kind = Unit::Kind;
    std::size_t pos = 0;
    while (pos < held_.size()) {
        const std::string_view rest = std::string_view(held_).substr(pos);
        if (pasting_) {
            const std::size_t taken = processPaste(rest);
            pos += taken;
            if (pasting_) break;
            continue;
        }
        if (skip_ != Skip::None) {
            const std::size_t skipped = skipBytes(rest, force, skip_);
            pos += skipped;
            if (!string_.empty()) {
                // A kitty graphics answer is kept whole; a longer string is none.
                if (string_.size() + skipped > kMaxAnswer) string_.clear();
                else string_.append(rest.substr(0, skipped));
                if (skip_ == Skip::None) {
                    if (string_.ends_with("\x1b\\")) addAnswer(std::move(string_));
                    string_.clear();
                }
            }
            if (skip_ != Skip::None) break;
            continue;
        }
        Unit u = frame(rest, force);
        switch (u.kind) {
        case Kind::Incomplete: held_.erase(0, pos); return;
        case Kind::Drop: break;
        case Kind::Library: decodeWithTermKey(u.bytes); break;
        case Kind::Mouse:
            if (auto report = parseSgrMouse(u.parameters, u.final)) addMouse(*report);
            break;
        case Kind::X10Mouse: {
            int b = at(u.parameters, 0) - 32, x = at(u.parameters, 1) - 33, y = at(u.parameters, 2) - 33;
            if (b >= 0 && x >= 0 && y >= 0) addMouse(MouseReport{x, y, b, false});
            break;
        }
        case Kind::LinuxKey:
            if (u.final >= 'A' && u.final <= 'E')
                if (auto k = functionKey(u.final - 'A' + 1, 0)) addKey(*k);
            break;
        case Kind::PasteStart: pasting_ = true; break;
        case Kind::SkipSequence: skip_ = Skip::Sequence; break;
        case Kind::String:
            skip_ = u.final == 8 ? Skip::String8 : Skip::String;
            if (u.final == '_' && rest[2] == 'G') string_ = "\x1b_";
            // An XTGETTCAP answer (DCS 1 + r ... ST) is kept whole too.
            if (u.final == 'P' && rest.size() >= 5 && rest.substr(2, 3) == "1+r") string_ = "\x1bP";
            break;
        case Kind::Answer: addAnswer(std::move(u.bytes)); break;
        case Kind::ModeReport:
        case Kind::CellSize: {
            // Ps, or height;width: small decimal numbers, nothing else.
            int values[2] = {0, 0};
            std::size_t count = 0;
            bool digits = false, valid = true;
            for (char c : u.parameters) {
                if (c >= '0' && c <= '9' && values[count] < 100000) {
                    values[count] = values[count] * 10 + (c - '0');
                    digits = true;
                } else if (c == ';' && digits && count == 0) {
                    ++count;
                    digits = false;
                } else {
                    valid = false;
                }
            }
            const bool report = u.kind == Kind::ModeReport;
            if (!valid || !digits || count != (report ? 0u : 1u)) break;
            InputEvent e;
            e.kind = report ? InputEvent::Kind::PixelMouseMode : InputEvent::Kind::CellSize;
            e.column = report ? values[0] : values[1];
            e.row = report ? 0 : values[0];
            queue_.emplace_back(e);
            break;
        }
        }
        pos += std::max<std::size_t>(u.length, 1);
    }
    held_.erase(0, pos);
}

void InputDecoder::addAnswer(std::string answer) {
    if (answers_.size() < kMaxAnswers) answers_.push_back(std::move(answer));
}

std::vector<std::string> InputDecoder::takeAnswers() { return std::exchange(answers_, {}); }

std::vector<std::uint16_t> decodeKeys(std::string_view bytes) {
    InputDecoder decoder;
    decoder.push(bytes);
    decoder.flush();
    std::vector<std::uint16_t> codes;
    while (auto e = decoder.next())
        if (e->kind == InputEvent::Kind::Key) codes.push_back(e->key.code);
    return codes;
}

}  // namespace platform::terminal
