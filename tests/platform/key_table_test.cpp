/*
 * Checks the PC key table from four directions: by id, by browser code name, by any nonzero code a
 * key produces, and from a printable character back to a key plus Shift. codeFor picks one of a
 * key's codes from the held Shift, Ctrl, Alt and NumLock state. A code is 16 bits, and its low
 * byte is the character; for KeyA (make 0x1E) the plain code is 0x1E61. The tests only read the
 * table through its lookup functions.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/key_table.h"

using namespace platform::keys;

// Each code belongs to one key, so a code tells which key gave it (the
// headless display presses that key's make code for it).
TEST(KeyTable, EveryCodeComesFromOneKey) {
    std::set<std::string> domCodes;
    for (const PcKey& key : allKeys()) {
        EXPECT_EQ(&platform::keys::key(key.id), &key) << key.domCode;
        // insert(...).second is false for a name already seen, so two keys sharing a domCode fail
        // here.
        EXPECT_TRUE(domCodes.insert(key.domCode).second) << key.domCode;
        EXPECT_EQ(keyByDomCode(key.domCode), &key) << key.domCode;
        for (std::uint16_t code : {key.plain, key.shift, key.ctrl, key.alt}) {
            // Zero marks a combination the key does not produce, so it is never looked up.
            if (code == 0) continue;
            EXPECT_EQ(keyGiving(code), &key) << key.domCode << " " << std::hex << code;
        }
    }
    EXPECT_EQ(keyGiving(0), nullptr);
    // A code in no key's plain, shift, ctrl or alt field gives nullptr, not a nearby key.
    EXPECT_EQ(keyGiving(0x00B0), nullptr) << "a character entered on the pad";
}

TEST(KeyTable, BrowserKeyNames) {
    // Numpad8 and ArrowUp share make 0x48, yet each name finds its own entry.
    const std::pair<const char*, std::uint8_t> cases[] = {
        {"KeyA", 0x1E}, {"Digit1", 0x02}, {"F5", 0x3F}, {"ArrowUp", 0x48}, {"NumpadEnter", 0x1C},
        {"Numpad8", 0x48}, {"Backquote", 0x29}, {"IntlBackslash", 0x56}, {"AltRight", 0x38},
    };
    for (const auto& [name, make] : cases) {
        const PcKey* key = keyByDomCode(name);
        ASSERT_NE(key, nullptr) << name;
        EXPECT_EQ(key->make, make) << name;
    }
    // Lookup is case-sensitive, so "keya" fails where "KeyA" succeeds, and the empty string finds
    // nothing.
    for (const char* missing : {"", "keya", "F13", "NumpadEqual", "Fn"}) EXPECT_EQ(keyByDomCode(missing), nullptr) << missing;
}

TEST(KeyTable, ShiftsChooseTheCode) {
    // Fields left out of a designated initializer are false, so {.shift = true} means Shift alone.
    struct Case { KeyId id; Held held; std::uint16_t code; };
    const Case cases[] = {
        {KeyId::KeyA, {}, 0x1E61},
        {KeyId::KeyA, {.shift = true}, 0x1E41},
        {KeyId::KeyA, {.shift = true, .ctrl = true}, 0x1E01},
        {KeyId::KeyA, {.ctrl = true, .alt = true}, 0x1E00},
        {KeyId::Digit1, {.ctrl = true}, 0},
        {KeyId::ArrowUp, {.shift = true}, 0x48E0},
        {KeyId::ArrowUp, {.ctrl = true}, 0x8DE0},
        {KeyId::ArrowUp, {.alt = true}, 0x9800},
        // The pad: NumLock and Shift undo each other; Ctrl gives the cursor code.
        {KeyId::Numpad8, {}, 0x4800},
        {KeyId::Numpad8, {.shift = true}, 0x4838},
        {KeyId::Numpad8, {.numLock = true}, 0x4838},
        {KeyId::Numpad8, {.shift = true, .numLock = true}, 0x4800},
        {KeyId::Numpad8, {.ctrl = true, .numLock = true}, 0x8D00},
        {KeyId::Numpad8, {.alt = true}, 0},
        {KeyId::PrintScreen, {}, 0},
        {KeyId::PrintScreen, {.ctrl = true}, 0x7200},
        {KeyId::ShiftLeft, {.shift = true}, 0},
    };
    // The message prints the four flags as digits in the order shift, ctrl, alt, numLock;
    // Ctrl+ArrowUp shows as "ArrowUp 0100".
    for (const Case& c : cases)
        EXPECT_EQ(codeFor(key(c.id), c.held), c.code) << key(c.id).domCode << " " << c.held.shift << c.held.ctrl
                                                      << c.held.alt << c.held.numLock;
}

// Every printable ASCII character has a key; that key with the Shift it
// needs gives the character.
TEST(KeyTable, EveryPrintableCharacterHasAKey) {
    // The range runs from space to '~'; 0x7F is left out here and checked below.
    for (char32_t ch = 0x20; ch < 0x7F; ++ch) {
        const auto typing = keyTyping(ch);
        ASSERT_TRUE(typing) << static_cast<char>(ch);
        // Only the low byte is compared. For 'A', KeyA with shift set must give 0x41 there.
        EXPECT_EQ(codeFor(*typing->key, {.shift = typing->shift}) & 0xFF, ch) << static_cast<char>(ch);
    }
    EXPECT_EQ(keyTyping('|')->key->id, KeyId::Backslash) << "the US key, not the 102nd";
    // Tab, carriage return, DEL and a non-ASCII letter have no typing entry, so keyTyping gives an
    // empty result.
    for (char32_t ch : {U'\t', U'\r', U'\x7F', U'\xE9'}) EXPECT_FALSE(keyTyping(ch));
}
