/*
 * Checks reading keys through the emulated keyboard buffer. A key code holds the scan code in its
 * high byte and the character in its low byte. Extended keys, with a low byte of 0 or 0xE0, yield
 * character 0 and their scan code; other keys yield their character and scan 0.
 */
#include <gtest/gtest.h>
#include "console/keyboard_input.h"
#include "console_fixture.h"

using KeyboardInput = ConsoleTest;

TEST_F(KeyboardInput, EmptyBufferReadsNothing) {
    // A stale event has to be zeroed by the failed read.
    keyEvent = KeyEvent{0x1234, 'x', 0x48};
    EXPECT_EQ(keyAvailable(), 0);
    EXPECT_FALSE(readKey());
    EXPECT_EQ(keyEvent.keyCode, 0);
    EXPECT_EQ(keyCharOf(), 0);
    EXPECT_EQ(keyScanOf(), 0);
}

TEST_F(KeyboardInput, ReadsCodeCharacterAndScanCode) {
    struct Case { std::uint16_t code; std::uint8_t keyChar, keyScan; };
    const Case cases[] = {
        {0x4800, 0, 0x48},     // keypad Up
        {0x48E0, 0, 0x48},     // grey Up: another code, the same scan code
        {0x1E61, 'a', 0},
        {0x1E41, 'A', 0},
        {0x011B, 27, 0},
        {0x1E00, 0, 0x1E},     // Alt+A
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::keyboard::push(c.code));
        EXPECT_EQ(keyAvailable(), c.code);
        EXPECT_EQ(keyAvailable(), c.code);  // peeking consumes nothing
        ASSERT_TRUE(readKey());
        EXPECT_EQ(keyEvent.keyCode, c.code);
        EXPECT_EQ(keyCharOf(), c.keyChar) << std::hex << c.code;
        EXPECT_EQ(keyScanOf(), c.keyScan) << std::hex << c.code;
        EXPECT_EQ(keyAvailable(), 0);
    }
}

TEST_F(KeyboardInput, MainKeyAccessors) {
    mainKey = KeyEvent{0x4BE0, 0, 0x4B};
    EXPECT_EQ(mainKeyChar(), 0);
    EXPECT_EQ(mainKeyScan(), 0x4B);
}

TEST_F(KeyboardInput, RawHookTakesScanCodesAndBuffersNothing) {
    // While the raw hook is installed, each scan code, 0x9E included, lands in rawScanCode and
    // nothing reaches the buffer; after removal, rawScanCode keeps its last value and keys are
    // buffered again.
    installRawKeyboard();
    platform::keyboard::keyEvent(0x1E, 0x1E61);
    EXPECT_EQ(rawScanCode, 0x1E);
    platform::keyboard::keyEvent(0x9E, 0);
    EXPECT_EQ(rawScanCode, 0x9E);
    EXPECT_FALSE(readKey());
    removeRawKeyboard();
    platform::keyboard::keyEvent(0x1E, 0x1E61);
    EXPECT_EQ(rawScanCode, 0x9E);
    EXPECT_TRUE(readKey());
    EXPECT_EQ(keyCharOf(), 'a');
}
