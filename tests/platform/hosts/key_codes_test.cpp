// Every key of every display with every modifier, against a listing kept in
// key_codes.txt beside this file: the terminal's byte sequences, the window's
// SDL keys and the headless display's script names, each with the make code,
// BIOS code (and shift flags, where the display sets them) it gives. A change
// to any key's codes shows here as a changed line of the listing.
//
// After a deliberate change, write the listing anew and read its diff:
//   TESSARY_WRITE_KEY_CODES=1 build/test/tessary_tests --gtest_filter='KeyCodes.*'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/hosts/terminal_input.h"
#include "platform/hosts/window_keys.h"
#include "platform/input_wait.h"
#include "platform/keyboard.h"

using namespace platform;

namespace {

// Formats the value in uppercase hex, zero-padded to digits places; hex(0xB, 2) gives "0B" and
// hex(0x1E61, 4) gives "1E61".
std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// Bytes as C escapes, so every line of the listing is plain text.
std::string escaped(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\\') out += "\\\\";
        else if (b > 0x20 && b < 0x7F) out += c;
        else out += "\\x" + hex(b, 2);
    }
    return out;
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4.
constexpr const char* kModifierNames[] = {"", "S", "A", "SA", "C", "SC", "AC", "SAC"};

// Builds every byte sequence that is fed to the terminal decoder, each sequence decoded on its
// own.
std::vector<std::string> terminalInputs() {
    std::vector<std::string> inputs;
    // Each single 7-bit byte, including the control characters.
    for (int b = 0; b < 0x80; ++b) inputs.emplace_back(1, static_cast<char>(b));
    // ESC followed by each 7-bit byte.
    for (int b = 0; b < 0x80; ++b) inputs.push_back(std::string("\x1b") + static_cast<char>(b));
    // Four multi-byte UTF-8 sequences.
    for (const char* s : {"\xc3\xa9", "\xe2\x96\x91", "\xc2\xa3", "\xe2\x82\xac"}) inputs.emplace_back(s);
    // Cursor, editing and function keys in their CSI and SS3 forms.
    const std::string finals = "ABCDEFHPQRSZ";
    // Each final byte appears in its plain CSI form, in its SS3 form, and in the form CSI 1;m with
    // m from 2 to 8. For example, "\x1b[1;5A" carries modifier 5, which is Ctrl in
    // kModifierNames[5 - 1].
    for (char f : finals) {
        inputs.push_back(std::string("\x1b[") + f);
        inputs.push_back(std::string("\x1bO") + f);
        for (int m = 2; m <= 8; ++m) inputs.push_back("\x1b[1;" + std::to_string(m) + f);
    }
    // Tilde keys go without a parameter when m is 1 and with ";m" otherwise; for example,
    // "\x1b[3~" and then "\x1b[3;2~".
    for (int n : {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24, 25})
        for (int m = 1; m <= 8; ++m)
            inputs.push_back("\x1b[" + std::to_string(n) + (m > 1 ? ";" + std::to_string(m) : "") + "~");
    // The CSI [ forms with finals A to E.
    for (char f = 'A'; f <= 'E'; ++f) inputs.push_back(std::string("\x1b[[") + f);
    // The numeric pad in application mode.
    for (char f : std::string("jklmnopqrstuvwxyMX")) inputs.push_back(std::string("\x1bO") + f);
    // Keys of the kitty protocol (and xterm's modifyOtherKeys), every modifier.
    std::vector<int> codePoints = {8, 9, 13, 27, 32, 127};
    // Every printable key of a US layout, given by its character code.
    for (char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789`-=[]\\;',./")) codePoints.push_back(c);
    // This value and the run from 57399 to 57427 are code points outside Unicode's common range,
    // and they come with every modifier like the rest.
    codePoints.push_back(57361);
    for (int cp = 57399; cp <= 57427; ++cp) codePoints.push_back(cp);
    for (int cp : codePoints)
        for (int m = 1; m <= 8; ++m)
            inputs.push_back("\x1b[" + std::to_string(cp) + (m > 1 ? ";" + std::to_string(m) : "") + "u");
    // The modifyOtherKeys form CSI 27;m;code~, for one character code with modifiers 2 to 8.
    for (int m = 2; m <= 8; ++m) inputs.push_back("\x1b[27;" + std::to_string(m) + ";105~");
    return inputs;
}

// Gives one line per input: the escaped bytes, then every key event the decoder produced, or
// "none" if it produced none.
std::string terminalListing() {
    std::ostringstream out;
    for (const std::string& bytes : terminalInputs()) {
        // A fresh decoder for each input, so no partial sequence carries over into the next
        // input's line.
        terminal::InputDecoder decoder;
        decoder.push(bytes);
        // flush makes the decoder settle whatever it still holds before the events are read.
        decoder.flush();
        out << "terminal " << escaped(bytes) << ":";
        bool any = false;
        while (auto e = decoder.next()) {
            // Only key events are listed; events of any other kind are skipped.
            if (e->kind != terminal::InputEvent::Kind::Key) continue;
            out << " make " << hex(e->key.scanCode, 2) << " code " << hex(e->key.code, 4) << " flags "
                << hex(e->key.shiftFlags, 2);
            any = true;
        }
        if (!any) out << " none";
        out << "\n";
    }
    return out.str();
}

struct SdlKey { const char* name; SDL_Scancode scancode; SDL_Keycode sym; };

// The keys of a US keyboard as SDL reports them, and a few a PC lacks.
std::vector<SdlKey> sdlKeys() {
    std::vector<SdlKey> keys;
    // SDL's letter scancodes run consecutively from A, and each letter's keycode is its lowercase
    // character.
    for (int i = 0; i < 26; ++i) {
        static const char* const names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                            "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
        keys.push_back({names[i], static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), 'a' + i});
    }
    for (int i = 0; i < 10; ++i) {
        static const char* const names[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
        // SDL's number-row scancodes run from 1 to 9 and then 0, so index 9 has the keycode '0'.
        keys.push_back({names[i], static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), i == 9 ? '0' : '1' + i});
    }
    for (int i = 0; i < 12; ++i) {
        static const char* const names[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
        const auto sc = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i);
        // Function keys have no character, so their keycode is derived from the scancode.
        keys.push_back({names[i], sc, SDL_SCANCODE_TO_KEYCODE(sc)});
    }
    const SdlKey others[] = {
        {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE}, {"Minus", SDL_SCANCODE_MINUS, '-'},
        {"Equals", SDL_SCANCODE_EQUALS, '='}, {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB}, {"LeftBracket", SDL_SCANCODE_LEFTBRACKET, '['},
        {"RightBracket", SDL_SCANCODE_RIGHTBRACKET, ']'}, {"Return", SDL_SCANCODE_RETURN, SDLK_RETURN},
        {"Semicolon", SDL_SCANCODE_SEMICOLON, ';'}, {"Apostrophe", SDL_SCANCODE_APOSTROPHE, '\''},
        {"Grave", SDL_SCANCODE_GRAVE, '`'}, {"Backslash", SDL_SCANCODE_BACKSLASH, '\\'},
        {"NonUsHash", SDL_SCANCODE_NONUSHASH, '#'}, {"Comma", SDL_SCANCODE_COMMA, ','},
        {"Period", SDL_SCANCODE_PERIOD, '.'}, {"Slash", SDL_SCANCODE_SLASH, '/'},
        {"Space", SDL_SCANCODE_SPACE, ' '}, {"NonUsBackslash", SDL_SCANCODE_NONUSBACKSLASH, '<'},
        {"PrintScreen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN},
        {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT}, {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE},
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME}, {"End", SDL_SCANCODE_END, SDLK_END},
        {"PageUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP}, {"PageDown", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN},
        {"Up", SDL_SCANCODE_UP, SDLK_UP}, {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN},
        {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT}, {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT},
        {"KP_7", SDL_SCANCODE_KP_7, SDLK_KP_7}, {"KP_8", SDL_SCANCODE_KP_8, SDLK_KP_8},
        {"KP_9", SDL_SCANCODE_KP_9, SDLK_KP_9}, {"KP_4", SDL_SCANCODE_KP_4, SDLK_KP_4},
        {"KP_5", SDL_SCANCODE_KP_5, SDLK_KP_5}, {"KP_6", SDL_SCANCODE_KP_6, SDLK_KP_6},
        {"KP_1", SDL_SCANCODE_KP_1, SDLK_KP_1}, {"KP_2", SDL_SCANCODE_KP_2, SDLK_KP_2},
        {"KP_3", SDL_SCANCODE_KP_3, SDLK_KP_3}, {"KP_0", SDL_SCANCODE_KP_0, SDLK_KP_0},
        {"KP_Period", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD},
        {"KP_Divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE},
        {"KP_Multiply", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY},
        {"KP_Minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS}, {"KP_Plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS},
        {"KP_Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER},
        {"KP_Equals", SDL_SCANCODE_KP_EQUALS, SDLK_KP_EQUALS},
        {"LShift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT}, {"RShift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT},
        {"LCtrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL}, {"RCtrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL},
        {"LAlt", SDL_SCANCODE_LALT, SDLK_LALT}, {"RAlt", SDL_SCANCODE_RALT, SDLK_RALT},
        {"CapsLock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK},
        {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR},
        {"ScrollLock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK}, {"LGui", SDL_SCANCODE_LGUI, SDLK_LGUI},
        {"RGui", SDL_SCANCODE_RGUI, SDLK_RGUI}, {"Application", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION},
        {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE}, {"F13", SDL_SCANCODE_F13, SDLK_F13},
    };
    keys.insert(keys.end(), std::begin(others), std::end(others));
    return keys;
}

// Lists each key under each of the ten modifier sets, and then the make code that
// window::makeCodeOfCharacter gives each printable ASCII character.
std::string windowListing() {
    struct Modifiers { const char* name; std::uint16_t mod; };
    const Modifiers modifiers[] = {
        {"-", KMOD_NONE}, {"S", KMOD_LSHIFT}, {"C", KMOD_LCTRL}, {"A", KMOD_LALT},
        {"SC", KMOD_LSHIFT | KMOD_LCTRL}, {"AC", KMOD_LALT | KMOD_LCTRL}, {"N", KMOD_NUM},
        {"NS", KMOD_NUM | KMOD_LSHIFT}, {"NC", KMOD_NUM | KMOD_LCTRL}, {"AltGr", KMOD_RALT | KMOD_MODE},
    };
    std::ostringstream out;
    for (const SdlKey& key : sdlKeys())
        for (const Modifiers& m : modifiers) {
            // Zeroing the keysym leaves its other fields empty; the modifiers reach translateKey
            // only through m.mod.
            SDL_Keysym keysym{};
            keysym.scancode = key.scancode;
            keysym.sym = key.sym;
            const window::KeyPress press = window::translateKey(keysym, m.mod);
            out << "window " << key.name << " " << m.name << ": make " << hex(press.makeCode, 2) << " code "
                << hex(press.biosCode, 4);
            // "text" marks a press that translateKey flags with awaitsText, and "pad" shows a
            // keypad digit when padDigit is not negative.
            if (press.awaitsText) out << " text";
            if (press.padDigit >= 0) out << " pad " << press.padDigit;
            out << "\n";
        }
    for (int ch = 0x20; ch < 0x7F; ++ch)
        out << "window text " << escaped(std::string(1, static_cast<char>(ch))) << ": make "
            << hex(window::makeCodeOfCharacter(static_cast<std::uint8_t>(ch)), 2) << "\n";
    return out.str();
}

// Collects the make and break codes that the raw handler receives while one headless key plays.
std::vector<std::uint8_t> rawSeen;
void keepRaw(std::uint8_t scan) { rawSeen.push_back(scan); }

// Lists 253 key names, which are shift-tab plus four prefixes times 63 bases: 15 named keys, 12
// function keys, 26 letters and 10 digits. After them come the codes of all 256 single characters.
std::string headlessListing() {
    std::vector<std::string> names = {"shift-tab"};
    std::vector<std::string> bases = {"esc", "enter", "tab", "backspace", "space", "up", "down", "left",
                                      "right", "home", "end", "pgup", "pgdn", "ins", "del"};
    for (int k = 1; k <= 12; ++k) bases.push_back("f" + std::to_string(k));
    for (char c = 'a'; c <= 'z'; ++c) bases.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) bases.emplace_back(1, c);
    for (const char* prefix : {"", "shift-", "ctrl-", "alt-"})
        for (const std::string& base : bases) names.push_back(prefix + base);

    std::ostringstream out;
    for (const std::string& name : names) {
        out << "headless key " << name << ":";
        std::istringstream script("key " + name + "\n");
        std::vector<ScriptEvent> events;
        // A name the parser rejects is listed as "unknown" instead of failing the test, so a
        // change in what the parser accepts shows up as a changed line.
        try {
            events = parseScript(script);
        } catch (const std::invalid_argument&) {
            out << " unknown\n";
            continue;
        }
        // Played with the raw hook installed: the make and break codes it sees.
        keyboard::reset();
        rawSeen.clear();
        keyboard::installRawHandler(keepRaw);
        setHost(makeHeadlessHost(events));
        // A single wait delivers the script's single key event to the raw handler.
        waitForInput(10);
        setHost(nullptr);
        // Resetting again keeps the played key from lingering in the buffer for the next name or
        // for later tests.
        keyboard::reset();
        // The code comes from the parsed event, and the raw codes are the ones the handler saw.
        out << " code " << hex(static_cast<unsigned>(events.at(0).a), 4) << " raw";
        for (std::uint8_t scan : rawSeen) out << " " << hex(scan, 2);
        out << "\n";
    }
    for (int ch = 0; ch < 0x100; ++ch)
        out << "headless text " << escaped(std::string(1, static_cast<char>(ch))) << ": code "
            << hex(keyCodeForCharacter(static_cast<std::uint8_t>(ch)), 4) << "\n";
    return out.str();
}

// The listing lives in the source tree, reached from the parent of TESSARY_DATA_DIR.
std::filesystem::path listingPath() {
    return std::filesystem::path(TESSARY_DATA_DIR).parent_path() / "tests" / "platform" / "hosts" /
           "key_codes.txt";
}

}  // namespace

TEST(KeyCodes, EveryDisplayGivesTheListedCodes) {
    // Clears any host or buffered keys that earlier tests left behind before the listing is built.
    setHost(nullptr);
    keyboard::reset();
    const std::string actual = terminalListing() + windowListing() + headlessListing();
    // If the variable is set at all, whatever its value, the test writes the current listing and
    // skips the comparison.
    if (std::getenv("TESSARY_WRITE_KEY_CODES")) {
        // Binary mode keeps the line endings exactly as generated.
        std::ofstream(listingPath(), std::ios::binary) << actual;
        GTEST_SKIP() << "wrote " << listingPath();
    }
    std::ifstream in(listingPath(), std::ios::binary);
    ASSERT_TRUE(in) << listingPath();
    std::ostringstream expected;
    expected << in.rdbuf();
    // Line by line, so a failure names the keys that changed.
    std::istringstream want(expected.str()), got(actual);
    std::string wantLine, gotLine;
    int differences = 0;
    // The loop runs until both texts are exhausted; a line past the end of the shorter text
    // compares as empty.
    for (;;) {
        const bool wantMore = static_cast<bool>(std::getline(want, wantLine));
        const bool gotMore = static_cast<bool>(std::getline(got, gotLine));
        if (!wantMore && !gotMore) break;
        // Every difference is counted, but only the first 40 are reported, so one widespread
        // change does not flood the output.
        if (wantLine != gotLine && ++differences <= 40)
            ADD_FAILURE() << "listed: " << wantLine << "\n   now: " << gotLine;
        // getline on an exhausted stream leaves its string untouched, so without this clear the
        // last line would be compared again.
        wantLine.clear();
        gotLine.clear();
    }
    EXPECT_EQ(differences, 0);
}
