/*
 * Tests that browser key events, given as a DOM code, a key and modifier flags, become the 16-bit
 * codes of a PC BIOS keyboard buffer, with the scan code in the high byte and the character in the
 * low byte. DomKeyboard takes key downs and ups and stores codes, which drainBuffer reads back.
 * PasteFeed types pasted text into the same buffer. Each test starts with an empty buffer and no
 * host set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "web/web_keys.h"

using namespace platform;
using web::DomKeyboard;
using web::DomModifiers;
using web::PasteFeed;

namespace {

// Reads until peek returns 0, which these tests treat as an empty buffer.
std::vector<std::uint16_t> drainBuffer() {
    std::vector<std::uint16_t> codes;
    while (keyboard::peek() != 0) codes.push_back(keyboard::read());
    return codes;
}

class WebKeys : public ::testing::Test {
protected:
    void SetUp() override {
        setHost(nullptr);
        keyboard::reset();
    }
    void TearDown() override { keyboard::reset(); }

    void stroke(const char* code, const char* key, DomModifiers m) {
        feed.keyDown(code, key, m);
        feed.keyUp(code, m);
    }

    DomKeyboard feed;
};

constexpr DomModifiers kNone{}, kShift{.shift = true}, kCtrl{.ctrl = true}, kAlt{.alt = true};
constexpr DomModifiers kCtrlAlt{.ctrl = true, .alt = true};
constexpr DomModifiers kAltGraph{.ctrl = true, .alt = true, .altGraph = true};

}  // namespace

TEST_F(WebKeys, KeyEventsGiveTheBiosCodesOfThePcKey) {
    struct Case {
        const char* name;
        const char* code;
        const char* key;
        DomModifiers modifiers;
        std::uint16_t bios;  // 0: nothing stored
    };
    // For letters the scan code follows the character the layout gives (0x1E61 is scan 0x1E with
    // 'a'), while a character beyond ASCII takes its physical key's scan code. Ctrl gives the
    // control character, 0x1A for z; Alt gives a low byte of 0; grey keys give 0xE0.
    const Case cases[] = {
        {"letter", "KeyA", "a", kNone, 0x1E61},
        {"shifted letter", "KeyA", "A", kShift, 0x1E41},
        {"layout's letter (AZERTY A on the Q key)", "KeyQ", "a", kNone, 0x1E61},
        {"character beyond ASCII takes its key's scan code", "Digit2", "\xC3\xA9", kNone, 0x0382},
        {"AltGr character, not Alt", "Digit2", "@", kAltGraph, 0x0340},
        {"Ctrl by the layout's letter (QWERTZ Z on the Y key)", "KeyY", "z", kCtrl, 0x2C1A},
        {"Alt by the layout's letter", "KeyY", "z", kAlt, 0x2C00},
        {"Ctrl+Alt stands in for Ctrl (Ctrl+T)", "KeyT", "t", kCtrlAlt, 0x1414},
        {"Ctrl+Alt stands in for Ctrl (Ctrl+W)", "KeyW", "w", kCtrlAlt, 0x1117},
        {"Ctrl+Alt+F5 is Ctrl+F5", "F5", "F5", kCtrlAlt, 0x6200},
        {"function key", "F5", "F5", kNone, 0x3F00},
        {"grey arrow", "ArrowUp", "ArrowUp", kNone, 0x48E0},
        {"Enter", "Enter", "Enter", kNone, 0x1C0D},
        {"dead key stores nothing", "BracketLeft", "Dead", kNone, 0},
        {"shift alone stores nothing", "ShiftLeft", "Shift", kShift, 0},
        {"key a PC lacks", "Lang1", "", kNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets for each case, so a code stored by an earlier case cannot appear in this one.
        keyboard::reset();
        stroke(c.code, c.key, c.modifiers);
        const std::vector<std::uint16_t> expected = c.bios ? std::vector<std::uint16_t>{c.bios}
                                                          : std::vector<std::uint16_t>{};
        EXPECT_EQ(drainBuffer(), expected);
    }
}

TEST_F(WebKeys, AltWithPadDigitsEntersACharacterOnRelease) {
    feed.keyDown("AltLeft", "Alt", kAlt);
    // Digits 1, 7 and 8 pressed while Alt is held store nothing until Alt goes up. Then character
    // 178 is stored with scan code 0.
    for (const char* digit : {"Numpad1", "Numpad7", "Numpad8"}) stroke(digit, "", kAlt);
    EXPECT_TRUE(drainBuffer().empty());
    feed.keyUp("AltLeft", kNone);
    EXPECT_EQ(drainBuffer(), std::vector<std::uint16_t>{178});
}

TEST_F(WebKeys, ShiftFlagsFollowTheModifiers) {
    feed.keyDown("ControlLeft", "Control", kCtrl);
    // Only the low four bits, the shift-type flags, are compared.
    EXPECT_EQ(keyboard::shiftFlags() & 0x0F, keyboard::kCtrl);
    feed.keyUp("ControlLeft", kNone);
    EXPECT_EQ(keyboard::shiftFlags() & 0x0F, 0);
    EXPECT_EQ(web::shiftFlagsOf(kAltGraph) & keyboard::kAlt, 0) << "AltGr is not Alt";
}

TEST_F(WebKeys, PasteTypesLinesAsEnterAndWaitsForRoomInTheBuffer) {
    PasteFeed paste;
    paste.add("ab\r\nc\n\xE2\x96\x88\xF0\x9F\x98\x80");  // full block; an emoji has no code
    paste.feed();
    // \r\n gives one Enter and \n gives another. The full block U+2588 becomes 0xDB with no scan
    // code, and the emoji is dropped.
    EXPECT_EQ(drainBuffer(), (std::vector<std::uint16_t>{0x1E61, 0x3062, 0x1C0D, 0x2E63, 0x1C0D, 0x00DB}));
    EXPECT_TRUE(paste.empty());

    paste.add(std::string(40, 'x'));
    std::size_t typed = 0;
    // Each feed stores only what fits and leaves the rest for later feeds. Ten rounds bound the
    // loop if feeding stalls.
    for (int round = 0; round < 10 && !paste.empty(); ++round) {
        paste.feed();
        const std::size_t taken = drainBuffer().size();
        EXPECT_LT(taken, 40u) << "the 16-key buffer takes a part at a time";
        typed += taken;
    }
    EXPECT_EQ(typed, 40u);
    paste.add("more");
    // Cancel drops the text not yet typed.
    paste.cancel();
    EXPECT_TRUE(paste.empty());
}
