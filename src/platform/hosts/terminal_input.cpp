#include "platform/hosts/terminal_input.h"

#include <termkey.h>

#include <array>
#include <cstring>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace platform::terminal {
namespace {

using keyboard::kAlt;
using keyboard::kCtrl;
using keyboard::kShiftLeft;

constexpr std::uint8_t kGrey = 0xE0;

// US PC keyboard: the scan code of the key that types each printable ASCII
// character, unshifted and shifted rows side by side.
struct KeyRow { std::uint8_t firstScan; const char* plain; const char* shifted; };
constexpr KeyRow kRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

std::uint8_t scanOfChar(char32_t c) {
    static const auto scans = [] {
        std::array<std::uint8_t, 128> table{};
        table[' '] = 0x39;
        for (const KeyRow& row : kRows)
            for (std::size_t i = 0; row.plain[i]; ++i) {
                const auto scan = static_cast<std::uint8_t>(row.firstScan + i);
                table[static_cast<unsigned char>(row.plain[i])] = scan;
                table[static_cast<unsigned char>(row.shifted[i])] = scan;
            }
        return table;
    }();
    return c < scans.size() ? scans[c] : 0;
}

constexpr std::uint16_t code(std::uint8_t scan, std::uint8_t ch) {
    return static_cast<std::uint16_t>(scan << 8 | ch);
}

std::uint8_t flagsOf(int modifiers) {
    std::uint8_t flags = 0;
    if (modifiers & TERMKEY_KEYMOD_SHIFT) flags |= kShiftLeft;
    if (modifiers & TERMKEY_KEYMOD_CTRL) flags |= kCtrl;
    if (modifiers & TERMKEY_KEYMOD_ALT) flags |= kAlt;
    return flags;
}

// A key with its plain, Shift, Ctrl and Alt codes (0: the BIOS gives none).
struct KeyCodes { std::uint8_t scan; std::uint16_t plain, shift, ctrl, alt; };

std::optional<BiosKey> pick(const KeyCodes& k, int modifiers) {
    std::uint16_t c = k.plain;
    if (modifiers & TERMKEY_KEYMOD_ALT) c = k.alt;
    else if (modifiers & TERMKEY_KEYMOD_CTRL) c = k.ctrl;
    else if (modifiers & TERMKEY_KEYMOD_SHIFT) c = k.shift;
    if (c == 0) return std::nullopt;
    return BiosKey{k.scan, c, flagsOf(modifiers)};
}

// The grey cursor block: plain and Shift carry 0xE0, Ctrl has its own scan
// codes, Alt adds 0x50 to the scan code.
KeyCodes greyKey(std::uint8_t scan, std::uint8_t ctrlScan) {
    return {scan, code(scan, kGrey), code(scan, kGrey), code(ctrlScan, kGrey),
            code(static_cast<std::uint8_t>(scan + 0x50), 0)};
}

// The same keys on the numeric pad with NumLock off (no 0xE0).
KeyCodes padKey(std::uint8_t scan, std::uint8_t ctrlScan) {
    return {scan, code(scan, 0), code(scan, 0), code(ctrlScan, 0), 0};
}

std::optional<KeyCodes> symbolKey(TermKeySym sym) {
    switch (sym) {
    case TERMKEY_SYM_BACKSPACE:
    case TERMKEY_SYM_DEL: return KeyCodes{0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0E00};
    case TERMKEY_SYM_TAB: return KeyCodes{0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500};
    // Alt+Enter stands in for Ctrl+PrtSc, which terminals cannot send.
    case TERMKEY_SYM_ENTER: return KeyCodes{0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x7200};
    case TERMKEY_SYM_ESCAPE: return KeyCodes{0x01, 0x011B, 0x011B, 0x011B, 0x0100};
    case TERMKEY_SYM_SPACE: return KeyCodes{0x39, 0x3920, 0x3920, 0x3920, 0x3920};
    case TERMKEY_SYM_UP: return greyKey(0x48, 0x8D);
    case TERMKEY_SYM_DOWN: return greyKey(0x50, 0x91);
    case TERMKEY_SYM_LEFT: return greyKey(0x4B, 0x73);
    case TERMKEY_SYM_RIGHT: return greyKey(0x4D, 0x74);
    case TERMKEY_SYM_FIND:  // vt220 "Find" is Home on PC-style terminals
    case TERMKEY_SYM_HOME: return greyKey(0x47, 0x77);
    case TERMKEY_SYM_SELECT:
    case TERMKEY_SYM_END: return greyKey(0x4F, 0x75);
    case TERMKEY_SYM_PAGEUP: return greyKey(0x49, 0x84);
    case TERMKEY_SYM_PAGEDOWN: return greyKey(0x51, 0x76);
    case TERMKEY_SYM_INSERT: return greyKey(0x52, 0x92);
    case TERMKEY_SYM_DELETE: return greyKey(0x53, 0x93);
    case TERMKEY_SYM_BEGIN: return padKey(0x4C, 0x8F);
    case TERMKEY_SYM_PRINT: return KeyCodes{0x37, 0x7200, 0x7200, 0x7200, 0x7200};
    case TERMKEY_SYM_KP0: return KeyCodes{0x52, 0x5230, 0x5230, 0x9200, 0};
    case TERMKEY_SYM_KP1: return KeyCodes{0x4F, 0x4F31, 0x4F31, 0x7500, 0};
    case TERMKEY_SYM_KP2: return KeyCodes{0x50, 0x5032, 0x5032, 0x9100, 0};
    case TERMKEY_SYM_KP3: return KeyCodes{0x51, 0x5133, 0x5133, 0x7600, 0};
    case TERMKEY_SYM_KP4: return KeyCodes{0x4B, 0x4B34, 0x4B34, 0x7300, 0};
    case TERMKEY_SYM_KP5: return KeyCodes{0x4C, 0x4C35, 0x4C35, 0x8F00, 0};
    case TERMKEY_SYM_KP6: return KeyCodes{0x4D, 0x4D36, 0x4D36, 0x7400, 0};
    case TERMKEY_SYM_KP7: return KeyCodes{0x47, 0x4737, 0x4737, 0x7700, 0};
    case TERMKEY_SYM_KP8: return KeyCodes{0x48, 0x4838, 0x4838, 0x8D00, 0};
    case TERMKEY_SYM_KP9: return KeyCodes{0x49, 0x4939, 0x4939, 0x8400, 0};
    case TERMKEY_SYM_KPPERIOD: return KeyCodes{0x53, 0x532E, 0x532E, 0x9300, 0};
    case TERMKEY_SYM_KPENTER: return KeyCodes{0x1C, 0xE00D, 0xE00D, 0xE00A, 0xA600};
    case TERMKEY_SYM_KPPLUS: return KeyCodes{0x4E, 0x4E2B, 0x4E2B, 0x9000, 0x4E00};
    case TERMKEY_SYM_KPMINUS: return KeyCodes{0x4A, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00};
    case TERMKEY_SYM_KPMULT: return KeyCodes{0x37, 0x372A, 0x372A, 0x9600, 0x3700};
    case TERMKEY_SYM_KPDIV: return KeyCodes{0x35, 0xE02F, 0xE02F, 0x9500, 0xA400};
    case TERMKEY_SYM_KPEQUALS: return KeyCodes{0x0D, 0x0D3D, 0x0D3D, 0, 0x8300};
    case TERMKEY_SYM_KPCOMMA: return KeyCodes{0x33, 0x332C, 0x332C, 0, 0x3300};
    default: return std::nullopt;
    }
}

// Keys of the kitty keyboard protocol that arrive as private-use code
// points: the numeric pad (told apart from the grey block there) and PrtSc.
std::optional<KeyCodes> privateUseKey(long cp) {
    switch (cp) {
    case 57361: return symbolKey(TERMKEY_SYM_PRINT);
    case 57399: return symbolKey(TERMKEY_SYM_KP0);
    case 57400: return symbolKey(TERMKEY_SYM_KP1);
    case 57401: return symbolKey(TERMKEY_SYM_KP2);
    case 57402: return symbolKey(TERMKEY_SYM_KP3);
    case 57403: return symbolKey(TERMKEY_SYM_KP4);
    case 57404: return symbolKey(TERMKEY_SYM_KP5);
    case 57405: return symbolKey(TERMKEY_SYM_KP6);
    case 57406: return symbolKey(TERMKEY_SYM_KP7);
    case 57407: return symbolKey(TERMKEY_SYM_KP8);
    case 57408: return symbolKey(TERMKEY_SYM_KP9);
    case 57409: return symbolKey(TERMKEY_SYM_KPPERIOD);
    case 57410: return symbolKey(TERMKEY_SYM_KPDIV);
    case 57411: return symbolKey(TERMKEY_SYM_KPMULT);
    case 57412: return symbolKey(TERMKEY_SYM_KPMINUS);
    case 57413: return symbolKey(TERMKEY_SYM_KPPLUS);
    case 57414: return symbolKey(TERMKEY_SYM_KPENTER);
    case 57415: return symbolKey(TERMKEY_SYM_KPEQUALS);
    case 57416: return symbolKey(TERMKEY_SYM_KPCOMMA);
    case 57417: return padKey(0x4B, 0x73);
    case 57418: return padKey(0x4D, 0x74);
    case 57419: return padKey(0x48, 0x8D);
    case 57420: return padKey(0x50, 0x91);
    case 57421: return padKey(0x49, 0x84);
    case 57422: return padKey(0x51, 0x76);
    case 57423: return padKey(0x47, 0x77);
    case 57424: return padKey(0x4F, 0x75);
    case 57425: return padKey(0x52, 0x92);
    case 57426: return padKey(0x53, 0x93);
    case 57427: return padKey(0x4C, 0x8F);
    default: return std::nullopt;
    }
}

std::optional<BiosKey> functionKey(int number, int modifiers) {
    if (number < 1 || number > 12) return std::nullopt;
    std::uint8_t base, shift, ctrl, alt;
    if (number <= 10) {
        auto n = static_cast<std::uint8_t>(number - 1);
        base = 0x3B + n, shift = 0x54 + n, ctrl = 0x5E + n, alt = 0x68 + n;
    } else {
        auto n = static_cast<std::uint8_t>(number - 11);
        base = 0x85 + n, shift = 0x87 + n, ctrl = 0x89 + n, alt = 0x8B + n;
    }
    KeyCodes k{static_cast<std::uint8_t>(number <= 10 ? 0x3B + number - 1 : 0x57 + number - 11),
               code(base, 0), code(shift, 0), code(ctrl, 0), code(alt, 0)};
    return pick(k, modifiers);
}

// Ctrl with a punctuation key: the control characters the BIOS gives.
std::optional<std::uint8_t> controlCharacter(char32_t c) {
    switch (c) {
    case '[': case '{': return 0x1B;
    case '\\': case '|': return 0x1C;
    case ']': case '}': return 0x1D;
    case '6': case '^': return 0x1E;
    case '-': case '_': return 0x1F;
    default: return std::nullopt;
    }
}

std::optional<BiosKey> characterKey(char32_t c, int modifiers) {
    std::uint8_t flags = flagsOf(modifiers);
    if (c >= 0x80) {
        if (auto pua = privateUseKey(static_cast<long>(c))) return pick(*pua, modifiers);
        // Typed text outside ASCII: code page 437 character, no scan code,
        // as Alt with the numeric pad gives it.
        auto ch = cp437::fromUnicode(c);
        if (!ch) return std::nullopt;
        return BiosKey{0, code(0, *ch), flags};
    }
    std::uint8_t scan = scanOfChar(c);
    if (scan == 0) return std::nullopt;  // control characters come as symbols
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (modifiers & TERMKEY_KEYMOD_ALT) {
        if (c == ' ') return BiosKey{scan, 0x3920, flags};
        // Alt+1 ... Alt+= have codes 78h-83h; the other keys give their scan code.
        std::uint8_t altScan = (scan >= 0x02 && scan <= 0x0D) ? static_cast<std::uint8_t>(scan + 0x76) : scan;
        return BiosKey{scan, code(altScan, 0), flags};
    }
    if (modifiers & TERMKEY_KEYMOD_CTRL) {
        if (letter) {
            auto ch = static_cast<std::uint8_t>(c & 0x1F);
            // Terminals send Backspace as Ctrl+H in places.
            if (ch == 0x08) return BiosKey{0x0E, 0x0E08, flags};
            return BiosKey{scan, code(scan, ch), flags};
        }
        if (c == ' ') return BiosKey{scan, 0x3920, flags};
        if (c == '2' || c == '@') return BiosKey{scan, 0x0300, flags};
        if (auto ch = controlCharacter(c)) return BiosKey{scan, code(scan, *ch), flags};
        return std::nullopt;
    }
    return BiosKey{scan, code(scan, static_cast<std::uint8_t>(c)), flags};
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
    if (c == '\r' || c == '\n') return BiosKey{0x1C, 0x1C0D, 0};
    if (c >= 0x20 && c < 0x7F) return characterKey(c, 0);
    if (c == 0x7F) return std::nullopt;
    auto ch = c < 0x20 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(c)) : cp437::fromUnicode(c);
    if (!ch || *ch == 0) return std::nullopt;
    return BiosKey{0, *ch, 0};
}

bool isEscKey(const InputEvent& e) { return e.kind == InputEvent::Kind::Key && e.key.code == 0x011B; }

}  // namespace

// What stands at the start of the held bytes.
struct InputDecoder::Unit {
    enum class Kind {
        Incomplete, Drop, Library, Mouse, LinuxKey, X10Mouse, PasteStart, ModeReport, CellSize,
        SkipSequence,   // the start of an overlong control sequence: its rest is skipped too
        String,         // a control string opens (7-bit, or 8-bit when final is 8)
    } kind = Kind::Drop;
    std::size_t length = 0;      // bytes it takes
    std::string bytes;           // Library: what libtermkey gets (7-bit form)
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
                if (s.size() > 2) return unit(Kind::String, 2);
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
            pos += skipBytes(rest, force, skip_);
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
        case Kind::String: skip_ = u.final == 8 ? Skip::String8 : Skip::String; break;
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
