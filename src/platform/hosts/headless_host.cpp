#include "platform/hosts/headless_host.h"
#include <cctype>
#include <charconv>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace platform {
namespace {

// Scan codes of the US layout for the printable ASCII characters: unshifted
// and shifted key caps share a scan code.
std::uint8_t scanCodeFor(std::uint8_t ch) {
    static const char* const rows[] = {
        "1!", "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)", "-_", "=+",   // 02h-0Dh
    };
    for (int i = 0; i < 12; ++i)
        if (ch == rows[i][0] || ch == rows[i][1]) return static_cast<std::uint8_t>(0x02 + i);
    static const std::pair<const char*, std::uint8_t> runs[] = {
        {"qwertyuiop[]", 0x10}, {"asdfghjkl;'`", 0x1E}, {"zxcvbnm,./", 0x2C},
        {"QWERTYUIOP{}", 0x10}, {"ASDFGHJKL:\"~", 0x1E}, {"ZXCVBNM<>?", 0x2C},
    };
    for (const auto& [keys, first] : runs)
        for (int i = 0; keys[i]; ++i)
            if (ch == static_cast<std::uint8_t>(keys[i])) return static_cast<std::uint8_t>(first + i);
    if (ch == '\\' || ch == '|') return 0x2B;
    if (ch == ' ') return 0x39;
    return 0;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const std::map<std::string, std::uint16_t>& keyNames() {
    static const std::map<std::string, std::uint16_t> names = [] {
        std::map<std::string, std::uint16_t> n = {
            {"esc", 0x011B}, {"enter", 0x1C0D}, {"tab", 0x0F09}, {"shift-tab", 0x0F00},
            {"backspace", 0x0E08}, {"space", 0x3920},
            {"up", 0x48E0}, {"down", 0x50E0}, {"left", 0x4BE0}, {"right", 0x4DE0},
            {"home", 0x47E0}, {"end", 0x4FE0}, {"pgup", 0x49E0}, {"pgdn", 0x51E0},
            {"ins", 0x52E0}, {"del", 0x53E0}, {"f11", 0x8500}, {"f12", 0x8600},
            {"ctrl-left", 0x73E0}, {"ctrl-right", 0x74E0}, {"ctrl-up", 0x8DE0},
            {"ctrl-down", 0x91E0}, {"ctrl-home", 0x77E0}, {"ctrl-end", 0x75E0},
            {"ctrl-pgup", 0x84E0}, {"ctrl-pgdn", 0x76E0},
            {"alt-up", 0x9800}, {"alt-down", 0xA000}, {"alt-left", 0x9B00}, {"alt-right", 0x9D00},
        };
        for (int k = 1; k <= 10; ++k) {
            auto f = std::to_string(k);
            n["f" + f] = static_cast<std::uint16_t>((0x3A + k) << 8);
            n["shift-f" + f] = static_cast<std::uint16_t>((0x53 + k) << 8);
            n["ctrl-f" + f] = static_cast<std::uint16_t>((0x5D + k) << 8);
            n["alt-f" + f] = static_cast<std::uint16_t>((0x67 + k) << 8);
        }
        for (char c = 'a'; c <= 'z'; ++c) {
            auto scan = static_cast<std::uint16_t>(scanCodeFor(static_cast<std::uint8_t>(c)) << 8);
            n[std::string("alt-") + c] = scan;
            n[std::string("ctrl-") + c] = static_cast<std::uint16_t>(scan | (c - 'a' + 1));
        }
        for (int d = 1; d <= 10; ++d)   // Alt+1 .. Alt+9, Alt+0
            n["alt-" + std::to_string(d % 10)] = static_cast<std::uint16_t>((0x77 + d) << 8);
        return n;
    }();
    return names;
}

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

}  // namespace

std::uint16_t keyCodeForCharacter(std::uint8_t ch) {
    switch (ch) {
    case 8: return 0x0E08;
    case 9: return 0x0F09;
    case 13: return 0x1C0D;
    case 27: return 0x011B;
    default: return static_cast<std::uint16_t>(scanCodeFor(ch) << 8 | ch);
    }
}

std::vector<ScriptEvent> parseScript(std::istream& in) {
    std::vector<ScriptEvent> events;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::istringstream words(text);
        std::string command;
        if (!(words >> command) || command[0] == '#') continue;
        command = lower(command);
        if (command == "text") {
            auto start = text.find_first_not_of(" \t") + 4;
            if (start < text.size() && text[start] == ' ') ++start;
            appendText(events, text.substr(start), line);
            continue;
        }
        std::vector<std::string> args;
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
            int code = named != keyNames().end() ? named->second
                       : std::isdigit(static_cast<unsigned char>(args[0][0])) ? number(0)
                       : (fail("unknown key"), 0);
            if (code < 0 || code > 0xFFFF) fail("key code out of range");
            events.push_back({Kind::Key, code, 0});
        } else if (command == "scan") {
            need(1, 2);
            int scan = number(0), code = args.size() > 1 ? number(1) : 0;
            if (scan < 0 || scan > 0xFF || code < 0 || code > 0xFFFF) fail("value out of range");
            events.push_back({Kind::Scan, scan, code});
        } else if (command == "mouse" || command == "mouseunits" || command == "mouseby") {
            need(2, 2);
            Kind kind = command == "mouse" ? Kind::MouseCell
                        : command == "mouseunits" ? Kind::MouseUnits : Kind::MouseBy;
            events.push_back({kind, number(0), number(1)});
        } else if (command == "button") {
            need(1, 1);
            events.push_back({Kind::Buttons, number(0) & 7, 0});
        } else if (command == "shift") {
            need(1, 1);
            events.push_back({Kind::Shift, number(0) & 0xFF, 0});
        } else if (command == "half") {
            need(1, 1);
            events.push_back({Kind::Half, number(0), 0});
        } else if (command == "idle") {
            need(0, 0);
            events.push_back({Kind::Idle, 0, 0});
        } else {
            fail("unknown event");
        }
    }
    return events;
}

void HeadlessHost::poll(int timeoutMs) {
    if (timeoutMs <= 0 || closed() || keyboard::buffered() > 0) return;
    play();
}

void HeadlessHost::pollPastKeys(int timeoutMs) {
    if (timeoutMs <= 0 || closed()) return;
    play();
}

void HeadlessHost::play() {
    const ScriptEvent& event = script_[next_++];
    using Kind = ScriptEvent::Kind;
    switch (event.kind) {
    case Kind::Key: {
        // A key is pressed and released (the raw hook sees both codes).
        // Codes whose high byte is no key-board scan code (F11, Alt+arrows,
        // characters typed on the keypad) reach only the buffer.
        auto code = static_cast<std::uint16_t>(event.a);
        auto scan = static_cast<std::uint8_t>(code >> 8);
        if (scan != 0 && scan < 0x80) {
            keyboard::keyEvent(scan, code);
            keyboard::keyEvent(static_cast<std::uint8_t>(scan | 0x80), 0);
        } else if (!keyboard::rawHandlerInstalled()) {
            keyboard::push(code);
        }
        break;
    }
    case Kind::Scan:
        keyboard::keyEvent(static_cast<std::uint8_t>(event.a), static_cast<std::uint16_t>(event.b));
        break;
    case Kind::MouseCell:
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
    }
}

std::unique_ptr<Host> makeHeadlessHost(std::vector<ScriptEvent> script) {
    return std::make_unique<HeadlessHost>(std::move(script));
}

}  // namespace platform
