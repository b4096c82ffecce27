/*
 * Turns a text script into keyboard and mouse events and plays them for the headless host.
 * parseScript reads each line as a command and its values, checks counts and ranges, and throws
 * std::invalid_argument naming the line. Key names come from a table built once from the shared
 * key table, with one shift prefix at most. poll plays one event only while the program waits with
 * an empty keyboard buffer, so each scripted key is taken before the next arrives. An idle event
 * holds the script while outside work is pending, for up to 30 seconds.
 */
#include "platform/hosts/headless_host.h"
#include <cctype>
#include <charconv>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include "platform/key_table.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/outside_work.h"
#include "platform/raster.h"

namespace platform {
namespace {

// Goes through unsigned char, so bytes above 127 reach tolower as nonnegative values; commands and
// key names match in any case.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

using keys::KeyId;

// The names of keys in scripts; letters and digits are named by themselves.
constexpr std::pair<const char*, KeyId> kKeyNames[] = {
    {"esc", KeyId::Escape}, {"enter", KeyId::Enter}, {"tab", KeyId::Tab},
    {"backspace", KeyId::Backspace}, {"space", KeyId::Space},
    {"minus", KeyId::Minus}, {"equals", KeyId::Equal}, {"lbracket", KeyId::BracketLeft},
    {"rbracket", KeyId::BracketRight}, {"semicolon", KeyId::Semicolon}, {"quote", KeyId::Quote},
    {"backquote", KeyId::Backquote}, {"backslash", KeyId::Backslash}, {"comma", KeyId::Comma},
    {"period", KeyId::Period}, {"slash", KeyId::Slash},
    {"f1", KeyId::F1}, {"f2", KeyId::F2}, {"f3", KeyId::F3}, {"f4", KeyId::F4}, {"f5", KeyId::F5},
    {"f6", KeyId::F6}, {"f7", KeyId::F7}, {"f8", KeyId::F8}, {"f9", KeyId::F9}, {"f10", KeyId::F10},
    {"f11", KeyId::F11}, {"f12", KeyId::F12}, {"prtsc", KeyId::PrintScreen},
    {"up", KeyId::ArrowUp}, {"down", KeyId::ArrowDown}, {"left", KeyId::ArrowLeft},
    {"right", KeyId::ArrowRight}, {"home", KeyId::Home}, {"end", KeyId::End}, {"pgup", KeyId::PageUp},
    {"pgdn", KeyId::PageDown}, {"ins", KeyId::Insert}, {"del", KeyId::Delete},
    {"pad0", KeyId::Numpad0}, {"pad1", KeyId::Numpad1}, {"pad2", KeyId::Numpad2},
    {"pad3", KeyId::Numpad3}, {"pad4", KeyId::Numpad4}, {"pad5", KeyId::Numpad5},
    {"pad6", KeyId::Numpad6}, {"pad7", KeyId::Numpad7}, {"pad8", KeyId::Numpad8},
    {"pad9", KeyId::Numpad9}, {"paddot", KeyId::NumpadDecimal}, {"padslash", KeyId::NumpadDivide},
    {"padstar", KeyId::NumpadMultiply}, {"padminus", KeyId::NumpadSubtract},
    {"padplus", KeyId::NumpadAdd}, {"padenter", KeyId::NumpadEnter},
};

// Every name with the shifts it may carry, to the BIOS code the key gives
// (the numeric pad as with NumLock off). A shift with which a key stores no
// code makes no name.
const std::map<std::string, std::uint16_t>& keyNames() {
    // Built on first use and then kept. Each named key, and each letter or digit through the key
    // that types it, is tried with every prefix in shifts. Combined shifts such as "ctrl-shift-"
    // get no name.
    static const std::map<std::string, std::uint16_t> names = [] {
        std::vector<std::pair<std::string, const keys::PcKey*>> named;
        for (const auto& [name, id] : kKeyNames) named.emplace_back(name, &keys::key(id));
        for (const char* c = "abcdefghijklmnopqrstuvwxyz0123456789"; *c; ++c)
            named.emplace_back(std::string(1, *c), keys::keyTyping(*c)->key);
        const std::pair<const char*, keys::Held> shifts[] = {
            {"", {}}, {"shift-", {.shift = true}}, {"ctrl-", {.ctrl = true}}, {"alt-", {.alt = true}}};
        std::map<std::string, std::uint16_t> n;
        for (const auto& [name, key] : named)
            for (const auto& [prefix, held] : shifts) {
                // A number alone is a code: "key 1" is code 1, not the key 1.
                if (!*prefix && std::isdigit(static_cast<unsigned char>(name[0]))) continue;
                // codeFor gives 0 where the key stores no code for that shift, and no entry is
                // made, so that name reads as an unknown key.
                if (const std::uint16_t code = keys::codeFor(*key, held)) n[prefix + name] = code;
            }
        return n;
    }();
    return names;
}

// Decimal, or hexadecimal after 0x or 0X, and the whole word must be digits: "0x1F" gives 31,
// while "12a", "0x" alone and values past int's range throw.
int parseNumber(const std::string& word, int line) {
    int value = 0;
    bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const char* first = word.data() + (hex ? 2 : 0);
    const char* last = word.data() + word.size();
    auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
    if (word.empty() || error != std::errc() || end != last)
        throw std::invalid_argument("script line " + std::to_string(line) + ": not a number: " + word);
    return value;
}

// Each byte becomes one Key event. A doubled backslash types one backslash, and \x followed by two
// hex digits types that byte, so "a\x41" gives a then A. A backslash with fewer than three
// characters after it is typed as itself.
void appendText(std::vector<ScriptEvent>& events, const std::string& text, int line) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto ch = static_cast<std::uint8_t>(text[i]);
        if (ch == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            ++i;
        } else if (ch == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            ch = static_cast<std::uint8_t>(parseNumber("0x" + text.substr(i + 2, 2), line));
            i += 3;
        }
        events.push_back({ScriptEvent::Kind::Key, keyCodeForCharacter(ch), 0});
    }
}

// The window's picture of the screen as a binary PPM file; a file that
// cannot be written is said on standard error.
void writeRaster(const std::string& file, bool characterPhase, bool cursorPhase) {
    raster::Image image;
    raster::render(image, characterPhase, cursorPhase);
    // Binary PPM: the header, then three bytes per pixel taken from bits 16-23, 8-15 and 0-7 of
    // each 32-bit value.
    std::string ppm = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    for (const std::uint32_t pixel : image.pixels)
        ppm.append({static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)});
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(ppm.data(), static_cast<std::streamsize>(ppm.size()));
    // A failed write is only reported, so the script goes on playing.
    if (!out.flush()) std::cerr << "cannot write the raster to " << file << "\n";
}

}  // namespace

// Bytes 8, 9, 13 and 27 take the plain code of Backspace, Tab, Enter and Escape. A byte that some
// key types gets that key's code, shifted as keyTyping says. Any other byte is its own code, with
// the high byte zero.
std::uint16_t keyCodeForCharacter(std::uint8_t ch) {
    const auto control = [](KeyId id) { return keys::key(id).plain; };
    switch (ch) {
    case 8: return control(KeyId::Backspace);
    case 9: return control(KeyId::Tab);
    case 13: return control(KeyId::Enter);
    case 27: return control(KeyId::Escape);
    default:
        if (const auto typing = keys::keyTyping(ch)) return keys::codeFor(*typing->key, {.shift = typing->shift});
        return ch;
    }
}

std::vector<ScriptEvent> parseScript(std::istream& in) {
    std::vector<ScriptEvent> events;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        // Dropping a trailing CR lets scripts with CRLF line ends parse the same.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::istringstream words(text);
        std::string command;
        if (!(words >> command) || command[0] == '#') continue;
        command = lower(command);
        if (command == "text") {
            // The text keeps the raw rest of the line, '#' included. start is the command's first
            // column plus its four letters, and one separating space is dropped: "text  a b" types
            // " a b".
            auto start = text.find_first_not_of(" \t") + 4;
            if (start < text.size() && text[start] == ' ') ++start;
            appendText(events, text.substr(start), line);
            continue;
        }
        std::vector<std::string> args;
        // A word starting with '#' ends the values, so a comment may follow them.
        for (std::string word; words >> word && word[0] != '#';) args.push_back(word);
        auto fail = [&](const char* why) {
            throw std::invalid_argument("script line " + std::to_string(line) + ": " + why + ": " + text);
        };
        auto need = [&](std::size_t low, std::size_t high) {
            if (args.size() < low || args.size() > high) fail("wrong number of values");
        };
        auto number = [&](std::size_t i) { return parseNumber(args[i], line); };
        using Kind = ScriptEvent::Kind;
        if (command == "key") {
            need(1, 1);
            auto named = keyNames().find(lower(args[0]));
            // A known name wins; otherwise a word starting with a digit is read as a number, so
            // "key 65" is code 65. fail throws, so its 0 is never used.
            int code = named != keyNames().end() ? named->second
                       : std::isdigit(static_cast<unsigned char>(args[0][0])) ? number(0)
                       : (fail("unknown key"), 0);
            // The range matches the 16-bit code that play stores.
            if (code < 0 || code > 0xFFFF) fail("key code out of range");
            events.push_back({Kind::Key, code, 0});
        } else if (command == "scan") {
            need(1, 2);
            // The scan byte is given alone, or with a code, which defaults to 0.
            int scan = number(0), code = args.size() > 1 ? number(1) : 0;
            if (scan < 0 || scan > 0xFF || code < 0 || code > 0xFFFF) fail("value out of range");
            events.push_back({Kind::Scan, scan, code});
        } else if (command == "mouse" || command == "mouseunits" || command == "mouseby") {
            need(2, 2);
            // mouse and mouseby count in character cells, scaled when played; mouseunits is in
            // mouse units as given.
            Kind kind = command == "mouse" ? Kind::MouseCell
                        : command == "mouseunits" ? Kind::MouseUnits : Kind::MouseBy;
            events.push_back({kind, number(0), number(1)});
        } else if (command == "button") {
            need(1, 1);
            // Buttons keep three bits and shift keeps one byte: values out of range are masked,
            // not rejected.
            events.push_back({Kind::Buttons, number(0) & 7, 0});
        } else if (command == "shift") {
            need(1, 1);
            events.push_back({Kind::Shift, number(0) & 0xFF, 0});
        } else if (command == "half" || command == "side") {
            need(1, 1);
            events.push_back({command == "half" ? Kind::Half : Kind::Side, number(0), 0});
        } else if (command == "idle") {
            need(0, 0);
            events.push_back({Kind::Idle, 0, 0});
        } else if (command == "raster") {
            need(1, 2);
            // Bit 1 is the character phase and bit 2 the cursor phase of writeRaster; the default
            // 3 sets both.
            const int phases = args.size() > 1 ? number(1) : 3;
            if (phases < 0 || phases > 3) fail("phases out of range");
            events.push_back({Kind::Raster, phases, 0, args[0]});
        } else {
            fail("unknown event");
        }
    }
    return events;
}

void HeadlessHost::poll(int timeoutMs) {
    // A zero timeout (pump's poll) plays nothing, and neither does a closed host or a buffer still
    // holding keys.
    if (timeoutMs <= 0 || closed() || keyboard::buffered() > 0) return;
    // An idle event at the head goes to idleWaits first. Only when idleWaits declines is it
    // played, which moves the script past it.
    if (script_[next_].kind == ScriptEvent::Kind::Idle && idleWaits(timeoutMs)) return;
    play();
}

void HeadlessHost::wake() {
    {
        const std::lock_guard lock(wakeMutex_);
        // The flag is set under the mutex before the notify, so a wake that comes before idleWaits
        // starts to wait is still seen by its predicate.
        wokenFlag_ = true;
    }
    woken_.notify_all();
}

// Without a pending test it returns false at once. The first call starts the clock and calls
// begin. Later calls wait up to timeoutMs or until woken, and return true so poll plays nothing.
// Once work is no longer pending, or 30 seconds have passed, the clock is cleared for the next
// idle event and it returns false.
bool HeadlessHost::idleWaits(int timeoutMs) {
    constexpr auto kLongestIdle = std::chrono::seconds(30);
    const OutsideWork& work = outsideWork();
    if (!work.pending) return false;
    const auto now = std::chrono::steady_clock::now();
    if (!idleBegun_) {
        idleBegun_ = true;
        idleSince_ = now;
        if (work.begin) work.begin();
    }
    if (!work.pending() || now - idleSince_ > kLongestIdle) {
        idleBegun_ = false;
        return false;
    }
    // The program takes what came (its step runs after each wait) and asks again.
    std::unique_lock lock(wakeMutex_);
    woken_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return wokenFlag_; });
    // Clearing the flag uses up this wake, so the next call sleeps again.
    wokenFlag_ = false;
    return true;
}

// Unlike poll, it plays even while keys are buffered, so a release scripted behind them still
// arrives; an idle event here is passed without waiting.
void HeadlessHost::pollPastKeys(int timeoutMs) {
    if (timeoutMs <= 0 || closed()) return;
    play();
}

void HeadlessHost::play() {
    // next_ moves on before the event is played.
    const ScriptEvent& event = script_[next_++];
    using Kind = ScriptEvent::Kind;
    switch (event.kind) {
    case Kind::Key: {
        // A key is pressed and released (the raw hook sees both codes).
        // Codes that no key gives (characters typed on the pad) reach only
        // the buffer.
        const auto code = static_cast<std::uint16_t>(event.a);
        if (const keys::PcKey* key = keys::keyGiving(code)) {
            keyboard::keyEvent(key->make, code);
            // The break code is the make code with bit 7 set.
            keyboard::keyEvent(static_cast<std::uint8_t>(key->make | 0x80), 0);
        } else if (!keyboard::rawHandlerInstalled()) {
            keyboard::push(code);
        }
        break;
    }
    case Kind::Scan:
        keyboard::keyEvent(static_cast<std::uint8_t>(event.a), static_cast<std::uint16_t>(event.b));
        break;
    case Kind::MouseCell:
        // A cell is scaled to mouse units: cell (3, 2) moves to 3 * unitsPerColumn, 2 *
        // unitsPerRow.
        mouse::hostMoveTo(event.a * mouse::unitsPerColumn(), event.b * mouse::unitsPerRow());
        break;
    case Kind::MouseUnits: mouse::hostMoveTo(event.a, event.b); break;
    case Kind::MouseBy:
        mouse::hostMoveBy(event.a * mouse::unitsPerColumn(), event.b * mouse::unitsPerRow());
        break;
    case Kind::Buttons: mouse::hostButtons(static_cast<std::uint16_t>(event.a)); break;
    case Kind::Shift: keyboard::setShiftFlags(static_cast<std::uint8_t>(event.a)); break;
    case Kind::Idle: break;
    case Kind::Half: mouse::hostPointerHalf(event.a); break;
    case Kind::Side: mouse::hostPointerSide(event.a); break;
    case Kind::Raster: writeRaster(event.file, event.a & 1, event.a & 2); break;
    }
}

std::unique_ptr<Host> makeHeadlessHost(std::vector<ScriptEvent> script) {
    return std::make_unique<HeadlessHost>(std::move(script));
}

}  // namespace platform
