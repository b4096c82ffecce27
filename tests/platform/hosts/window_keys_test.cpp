/*
 * Checks how window key events become BIOS keyboard input. translateKey maps an SDL scancode, key
 * symbol and modifier set to a BIOS code and a make code, or marks the key as waiting for its
 * text. shiftFlagsOf maps modifiers to the BIOS shift byte. A KeyboardFeed takes key-down, text
 * and key-up events in that order and fills the keyboard buffer, which drainBuffer reads back. It
 * also covers Alt with pad digits, conversion of text to code page 437, and the raw scan-code
 * hook.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/hosts/window_keys.h"
#include "platform/keyboard.h"

using namespace platform;
using platform::window::KeyboardFeed;
using platform::window::translateKey;

namespace {

// The modifiers are narrowed to 16 bits to fit the mod parameters below; kNum stands for NumLock
// being on, not for a key held.
constexpr std::uint16_t kNone = KMOD_NONE, kShift = KMOD_LSHIFT, kCtrl = KMOD_LCTRL,
                        kAlt = KMOD_LALT, kNum = KMOD_NUM;

// Only scancode and sym are set and every other field stays zero. The unknown default lets the
// Alt+pad tests pass digits by scancode alone.
SDL_Keysym keysym(SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN) {
    SDL_Keysym key{};
    key.scancode = scancode;
    key.sym = sym;
    return key;
}

// The loop stops at the first peek of 0, so it returns the stored codes in buffer order and leaves
// the buffer empty for the next check.
std::vector<std::uint16_t> drainBuffer() {
    std::vector<std::uint16_t> codes;
    while (keyboard::peek() != 0) codes.push_back(keyboard::read());
    return codes;
}

// SetUp and TearDown both reset the keyboard, so codes and shift flags from one test never reach
// the next.
class WindowKeys : public ::testing::Test {
protected:
    void SetUp() override {
        setHost(nullptr);
        keyboard::reset();
    }
    void TearDown() override { keyboard::reset(); }

    // A whole key stroke: press, the text the platform would send, release.
    void stroke(SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t mod,
                const char* text = nullptr) {
        // A key that waits for text stores nothing at key-down, so the text has to come before
        // key-up, as the platform sends it. Otherwise the stroke would store no code at all.
        feed.keyDown(keysym(scancode, sym), mod);
        if (text) feed.text(text);
        feed.keyUp(keysym(scancode, sym), mod);
    }

    KeyboardFeed feed;
};

}  // namespace

// A BIOS code has the scan code in its high byte and the character in its low byte: Ctrl+A is
// 0x1E01, scan 0x1E with character 1. A grey cursor key gets 0xE0 in the low byte, while the same
// key on the pad gets 0x00, or its digit when NumLock and Shift do not cancel out. A code of 0
// stores nothing, yet the make code is still given, as with PrtSc, left Shift and Ctrl+1.
TEST(WindowKeyTable, KeysGiveTheirBiosCodes) {
    struct Case {
        const char* name;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        std::uint16_t mod;
        std::uint16_t code;
        std::uint8_t make;
    };
    const Case cases[] = {
        // Grey cursor block against the numeric pad.
        {"Up", SDL_SCANCODE_UP, SDLK_UP, kNone, 0x48E0, 0x48},
        {"pad Up", SDL_SCANCODE_KP_8, SDLK_KP_8, kNone, 0x4800, 0x48},
        {"pad 8 NumLock", SDL_SCANCODE_KP_8, SDLK_KP_8, kNum, 0x4838, 0x48},
        {"pad Shift+8 NumLock", SDL_SCANCODE_KP_8, SDLK_KP_8, kNum | kShift, 0x4800, 0x48},
        {"pad Shift+8", SDL_SCANCODE_KP_8, SDLK_KP_8, kShift, 0x4838, 0x48},
        {"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, kCtrl, 0x73E0, 0x4B},
        {"Ctrl+pad Left", SDL_SCANCODE_KP_4, SDLK_KP_4, kCtrl | kNum, 0x7300, 0x4B},
        {"Ctrl+Up", SDL_SCANCODE_UP, SDLK_UP, kCtrl, 0x8DE0, 0x48},
        {"Ctrl+Down", SDL_SCANCODE_DOWN, SDLK_DOWN, kCtrl, 0x91E0, 0x50},
        {"Ctrl+Home", SDL_SCANCODE_HOME, SDLK_HOME, kCtrl, 0x77E0, 0x47},
        {"Ctrl+PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, kCtrl, 0x84E0, 0x49},
        {"Ctrl+pad PgDn", SDL_SCANCODE_KP_3, SDLK_KP_3, kCtrl, 0x7600, 0x51},
        {"Alt+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, kAlt, 0x9B00, 0x4B},
        {"Alt+Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, kAlt, 0x9D00, 0x4D},
        {"Alt+Up", SDL_SCANCODE_UP, SDLK_UP, kAlt, 0x9800, 0x48},
        {"Alt+Home", SDL_SCANCODE_HOME, SDLK_HOME, kAlt, 0x9700, 0x47},
        {"Alt+PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, kAlt, 0xA100, 0x51},
        {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, kNone, 0x52E0, 0x52},
        {"pad Insert", SDL_SCANCODE_KP_0, SDLK_KP_0, kNone, 0x5200, 0x52},
        {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, kNone, 0x53E0, 0x53},
        {"pad Delete NumLock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, kNum, 0x532E, 0x53},
        // Function keys with every shift.
        {"F1", SDL_SCANCODE_F1, SDLK_F1, kNone, 0x3B00, 0x3B},
        {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, kShift, 0x5400, 0x3B},
        {"Ctrl+F1", SDL_SCANCODE_F1, SDLK_F1, kCtrl, 0x5E00, 0x3B},
        {"Alt+F1", SDL_SCANCODE_F1, SDLK_F1, kAlt, 0x6800, 0x3B},
        {"Ctrl+F10", SDL_SCANCODE_F10, SDLK_F10, kCtrl, 0x6700, 0x44},
        {"Alt+F10", SDL_SCANCODE_F10, SDLK_F10, kAlt, 0x7100, 0x44},
        {"F11", SDL_SCANCODE_F11, SDLK_F11, kNone, 0x8500, 0x57},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, kNone, 0x8600, 0x58},
        {"Ctrl+PrtSc", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, kCtrl, 0x7200, 0x37},
        {"PrtSc", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, kNone, 0, 0x37},
        // Alt and Ctrl with the character keys.
        {"Alt+X", SDL_SCANCODE_X, SDLK_x, kAlt, 0x2D00, 0x2D},
        {"Alt+Shift+A", SDL_SCANCODE_A, SDLK_a, kAlt | kShift, 0x1E00, 0x1E},
        {"Alt+1", SDL_SCANCODE_1, SDLK_1, kAlt, 0x7800, 0x02},
        {"Alt+9", SDL_SCANCODE_9, SDLK_9, kAlt, 0x8000, 0x0A},
        {"Alt+0", SDL_SCANCODE_0, SDLK_0, kAlt, 0x8100, 0x0B},
        {"Alt+minus", SDL_SCANCODE_MINUS, SDLK_MINUS, kAlt, 0x8200, 0x0C},
        {"Alt+equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, kAlt, 0x8300, 0x0D},
        {"Alt+slash", SDL_SCANCODE_SLASH, SDLK_SLASH, kAlt, 0x3500, 0x35},
        {"Alt+full stop", SDL_SCANCODE_PERIOD, SDLK_PERIOD, kAlt, 0x3400, 0x34},
        {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, kCtrl, 0x1E01, 0x1E},
        {"Ctrl+Shift+K", SDL_SCANCODE_K, SDLK_k, kCtrl | kShift, 0x250B, 0x25},
        {"Ctrl+X", SDL_SCANCODE_X, SDLK_x, kCtrl, 0x2D18, 0x2D},
        {"Ctrl+Y", SDL_SCANCODE_Y, SDLK_y, kCtrl, 0x1519, 0x15},
        {"Ctrl+I", SDL_SCANCODE_I, SDLK_i, kCtrl, 0x1709, 0x17},
        {"Ctrl+1 stores nothing", SDL_SCANCODE_1, SDLK_1, kCtrl, 0, 0x02},
        // Keys delivered whole.
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, kNone, 0x1C0D, 0x1C},
        {"pad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, kNone, 0xE00D, 0x1C},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, kNone, 0x011B, 0x01},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, kNone, 0x0E08, 0x0E},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, kNone, 0x0F09, 0x0F},
        {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, kShift, 0x0F00, 0x0F},
        {"pad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, kNone, 0x4E2B, 0x4E},
        {"pad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, kNum, 0x4A2D, 0x4A},
        {"Ctrl+pad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, kCtrl, 0x9000, 0x4E},
        {"Ctrl+pad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, kCtrl, 0x8E00, 0x4A},
        {"Ctrl+Space", SDL_SCANCODE_SPACE, SDLK_SPACE, kCtrl, 0x3920, 0x39},
        // Other layouts: the key labelled Z (where the US Y is) is Z; a key
        // without a US character counts by its position.
        {"Alt+Z on QWERTZ", SDL_SCANCODE_Y, SDLK_z, kAlt, 0x2C00, 0x2C},
        {"Alt+1 on AZERTY", SDL_SCANCODE_1, SDLK_AMPERSAND, kAlt, 0x7800, 0x02},
        {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kShift, 0, 0x2A},
    };
    // Every key in this table is complete at key-down: none of them waits for text.
    for (const Case& c : cases) {
        const window::KeyPress press = translateKey(keysym(c.scancode, c.sym), c.mod);
        EXPECT_EQ(press.biosCode, c.code) << c.name;
        EXPECT_EQ(press.makeCode, c.make) << c.name;
        EXPECT_FALSE(press.awaitsText) << c.name;
    }
}

// These keys are decided by their text, so the press alone gives code 0. AltGr counts as no Alt,
// so AltGr+Q waits for its character as well.
TEST(WindowKeyTable, PrintableKeysWaitForTheirText) {
    struct Case { const char* name; SDL_Scancode scancode; SDL_Keycode sym; std::uint16_t mod; };
    const Case cases[] = {
        {"a", SDL_SCANCODE_A, SDLK_a, kNone},
        {"Shift+1", SDL_SCANCODE_1, SDLK_1, kShift},
        {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, kNone},
        {"AltGr+Q on a German layout", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT | KMOD_MODE},
    };
    for (const Case& c : cases) {
        const window::KeyPress press = translateKey(keysym(c.scancode, c.sym), c.mod);
        EXPECT_TRUE(press.awaitsText) << c.name;
        EXPECT_EQ(press.biosCode, 0) << c.name;
    }
}

// The bits add up: left Alt, Ctrl and Shift give 0x08 + 0x04 + 0x02 = 0x0E. AltGr sets no bit.
TEST(WindowKeyTable, ShiftFlagsFollowTheModifiers) {
    const std::pair<std::uint16_t, std::uint8_t> cases[] = {
        {KMOD_LSHIFT, 0x02}, {KMOD_RSHIFT, 0x01}, {KMOD_RCTRL, 0x04},
        {KMOD_LALT, 0x08},   {KMOD_RALT | KMOD_MODE, 0x00},   // AltGr is no Alt
        {KMOD_NUM | KMOD_CAPS, 0x60}, {KMOD_LALT | KMOD_LCTRL | KMOD_LSHIFT, 0x0E},
    };
    for (const auto& [mod, flags] : cases) EXPECT_EQ(window::shiftFlagsOf(mod), flags) << mod;
}

// Each stroke stores exactly one code, even though a key and its text both arrive. Plain and
// shifted a pair scan 0x1E with 0x61 and 0x41. The pad plus is taken from the key (0x4E2B) rather
// than from its text. Alt+x drops the text and stores 0x2D00. Shift+= pairs the equals key's scan
// code 0x0D with '+'.
TEST_F(WindowKeys, EachKeyIsStoredOnce) {
    stroke(SDL_SCANCODE_A, SDLK_a, kNone, "a");
    stroke(SDL_SCANCODE_A, SDLK_a, kShift, "A");
    stroke(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, kNone, "+");   // the pad key, not the text
    stroke(SDL_SCANCODE_KP_1, SDLK_KP_1, kNum, "1");
    stroke(SDL_SCANCODE_X, SDLK_x, kAlt, "x");
    stroke(SDL_SCANCODE_EQUALS, SDLK_EQUALS, kShift, "+");
    EXPECT_EQ(drainBuffer(),
              (std::vector<std::uint16_t>{0x1E61, 0x1E41, 0x4E2B, 0x4F31, 0x2D00, 0x0D2B}));
}

// é becomes 130 (0x82) alongside the E key's scan code 0x12. € stores nothing. ░ becomes 176 with
// scan code 0x12, x gets the X key's 0x2D, and the lone 0xFF byte stores nothing.
TEST_F(WindowKeys, TextBecomesCodePage437) {
    stroke(SDL_SCANCODE_E, SDLK_e, kNone, "\xC3\xA9");          // é: 130 on the e key
    stroke(SDL_SCANCODE_E, SDLK_e, KMOD_RALT | KMOD_MODE, "\xE2\x82\xAC");  // € has no code
    feed.text("\xE2\x96\x91x");                                  // ░ then x, from an input method
    feed.text("\xFF");                                           // broken UTF-8
    EXPECT_EQ(drainBuffer(), (std::vector<std::uint16_t>{0x1282, 0x12B0, 0x2D78}));
}

// The digits add up while Alt is held, and nothing is stored until Alt is released. The code keeps
// the low byte only: 300 becomes 300 − 256 = 44 = 0x2C. A total of 0, or no digits at all, stores
// nothing, and a stored entry has scan code 0.
TEST_F(WindowKeys, AltWithPadDigitsEntersACodeOnRelease) {
    struct Case { std::vector<SDL_Scancode> digits; std::vector<std::uint16_t> stored; };
    const Case cases[] = {
        {{SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_5}, {0x0041}},
        {{SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_4}, {0x00E0}},
        {{SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0}, {0x002C}},  // kept in a byte
        {{SDL_SCANCODE_KP_0}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        feed.keyDown(keysym(SDL_SCANCODE_LALT), kAlt);
        // With SDLK_UNKNOWN as the symbol, the pad scancode alone has to identify each digit.
        for (SDL_Scancode digit : c.digits) stroke(digit, SDLK_UNKNOWN, kAlt | kNum);
        EXPECT_TRUE(drainBuffer().empty());
        EXPECT_EQ(keyboard::shiftFlags() & keyboard::kAlt, keyboard::kAlt);
        feed.keyUp(keysym(SDL_SCANCODE_LALT), kNone);
        EXPECT_EQ(drainBuffer(), c.stored) << c.digits.size();
        EXPECT_EQ(keyboard::shiftFlags() & keyboard::kAlt, 0);
    }
    // Another key in between ends the entry.
    feed.keyDown(keysym(SDL_SCANCODE_LALT), kAlt);
    // F1 ends the entry, so the 6 typed before it is dropped and only Alt+F1, 0x6800, is stored.
    stroke(SDL_SCANCODE_KP_6, SDLK_UNKNOWN, kAlt);
    stroke(SDL_SCANCODE_F1, SDLK_F1, kAlt);
    feed.keyUp(keysym(SDL_SCANCODE_LALT), kNone);
    EXPECT_EQ(drainBuffer(), (std::vector<std::uint16_t>{0x6800}));
}

namespace {
// The hook is a plain function with no captures, so the codes it sees are collected in this
// file-level vector.
std::vector<std::uint8_t> rawCodes;
void recordRaw(std::uint8_t scanCode) { rawCodes.push_back(scanCode); }
}  // namespace

// The hook sees each make code and its break code, which is the make code with 0x80 set: Up gives
// 0x48 then 0xC8, with no 0xE0 prefix. While the hook is installed, nothing goes into the buffer.
TEST_F(WindowKeys, RawHookSeesMakeAndBreakCodesOnly) {
    rawCodes.clear();
    keyboard::installRawHandler(recordRaw);
    stroke(SDL_SCANCODE_UP, SDLK_UP, kNone);
    stroke(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, kNone);
    stroke(SDL_SCANCODE_A, SDLK_a, kNone, "a");
    keyboard::removeRawHandler();
    EXPECT_EQ(rawCodes, (std::vector<std::uint8_t>{0x48, 0xC8, 0x01, 0x81, 0x1E, 0x9E}));
    EXPECT_TRUE(drainBuffer().empty());
}
