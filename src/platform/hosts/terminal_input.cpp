#include "platform/hosts/terminal_input.h"

#include <termkey.h>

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
    if (c == ' ') return 0x39;
    for (const KeyRow& row : kRows)
        for (std::size_t i = 0; row.plain[i]; ++i)
            if (static_cast<char32_t>(row.plain[i]) == c || static_cast<char32_t>(row.shifted[i]) == c)
                return static_cast<std::uint8_t>(row.firstScan + i);
    return 0;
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
    case TERMKEY_TYPE_KEYSYM:
        if (auto k = symbolKey(key.code.sym)) return pick(*k, key.modifiers);
        return std::nullopt;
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

InputDecoder::InputDecoder() {
    // The CSI decoder of libtermkey alone: terminfo key strings would turn
    // xterm's modified function keys into F13 and up.
    termKey_ = termkey_new_abstract("dumb", TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOTERMIOS |
                                                TERMKEY_FLAG_CTRLC);
    if (!termKey_) throw std::runtime_error("libtermkey could not start");
    termkey_set_canonflags(termKey_, 0);
}

InputDecoder::~InputDecoder() { termkey_destroy(termKey_); }

void InputDecoder::push(std::string_view bytes) {
    held_.append(bytes);
    process(false);
}

void InputDecoder::flush() { process(true); }

bool InputDecoder::waiting() const {
    return !held_.empty() ||
           termkey_get_buffer_remaining(termKey_) < termkey_get_buffer_size(termKey_);
}

std::optional<InputEvent> InputDecoder::next() {
    if (events_.empty()) return std::nullopt;
    InputEvent e = events_.front();
    events_.pop_front();
    return e;
}

void InputDecoder::drainTermKey(bool force) {
    TermKeyKey key;
    for (;;) {
        TermKeyResult r = force ? termkey_getkey_force(termKey_, &key) : termkey_getkey(termKey_, &key);
        if (r != TERMKEY_RES_KEY) break;
        if (auto bios = biosKeyFor(key)) {
            InputEvent e;
            e.key = *bios;
            events_.push_back(e);
        }
    }
}

void InputDecoder::process(bool force) {
    // SGR mouse reports and the Linux console's F1-F5 (ESC [ [ A-E) are
    // taken out here; libtermkey decodes everything else.
    auto toTermKey = [this](std::size_t n, bool forceDrain) {
        std::size_t done = 0;
        while (done < n) {
            std::size_t pushed = termkey_push_bytes(termKey_, held_.data() + done, n - done);
            if (pushed == 0) {  // buffer full: decide what it holds
                drainTermKey(true);
                pushed = termkey_push_bytes(termKey_, held_.data() + done, n - done);
                if (pushed == 0) break;
            }
            done += pushed;
            drainTermKey(false);
        }
        drainTermKey(forceDrain);
        held_.erase(0, n);
    };
    for (;;) {
        std::size_t start = held_.find("\x1b[");
        while (start != std::string::npos && start + 2 < held_.size() && held_[start + 2] != '<' &&
               held_[start + 2] != '[')
            start = held_.find("\x1b[", start + 1);
        if (start == std::string::npos) {
            // Keep a trailing ESC or ESC [ back: it may start a mouse report.
            std::size_t keep = 0;
            if (!force) {
                if (held_.size() >= 1 && held_.back() == '\x1b') keep = 1;
                else if (held_.size() >= 2 && held_.compare(held_.size() - 2, 2, "\x1b[") == 0) keep = 2;
            }
            toTermKey(held_.size() - keep, false);
            if (force) drainTermKey(true);
            return;
        }
        if (start + 2 == held_.size()) {  // ESC [ at the very end
            if (!force) {
                toTermKey(start, false);
                return;
            }
            toTermKey(held_.size(), true);
            return;
        }
        toTermKey(start, true);
        // held_ now starts with ESC [ < or ESC [ [.
        if (held_[2] == '[') {
            if (held_.size() < 4) {
                if (!force) return;
                toTermKey(held_.size(), true);
                return;
            }
            char c = held_[3];
            if (c >= 'A' && c <= 'E') {
                if (auto k = functionKey(c - 'A' + 1, 0)) {
                    InputEvent e;
                    e.key = *k;
                    events_.push_back(e);
                }
            }
            held_.erase(0, 4);
            continue;
        }
        std::size_t end = 3;
        while (end < held_.size() && ((held_[end] >= '0' && held_[end] <= '9') || held_[end] == ';') &&
               end < 40)
            ++end;
        if (end == held_.size()) {
            if (!force) return;
            held_.clear();  // an unfinished report: nothing to decode
            return;
        }
        if (auto report = parseSgrMouse(std::string_view(held_).substr(3, end - 3), held_[end])) {
            int button = report->buttonCode & 3;
            std::uint16_t bit = button == 0 ? 1 : button == 1 ? 4 : 2;
            if (report->buttonCode & 64) {
                // wheel: position only
            } else if (report->release) {
                buttons_ = button == 3 ? 0 : static_cast<std::uint16_t>(buttons_ & ~bit);
            } else if (button == 3) {
                buttons_ = 0;  // motion with no button down
            } else {
                buttons_ |= bit;
            }
            InputEvent e;
            e.kind = InputEvent::Kind::Mouse;
            e.column = report->column;
            e.row = report->row;
            e.buttons = buttons_;
            events_.push_back(e);
        }
        held_.erase(0, end + 1);
    }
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
