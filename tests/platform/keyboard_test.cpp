#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "platform/host.h"
#include "platform/keyboard.h"

using namespace platform;

namespace {
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override { keyboard::reset(); setHost(nullptr); }
    void TearDown() override { keyboard::reset(); }
};

std::vector<std::uint8_t> rawSeen;
void recordRaw(std::uint8_t scan) { rawSeen.push_back(scan); }

// A display that counts how often the keyboard asks it for input.
class CountingHost : public Host {
public:
    int polls = 0;
    void present() override {}
    void poll(int) override { ++polls; }
};
}  // namespace

TEST_F(Keyboard, BufferHoldsSixteenKeysInOrder) {
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(keyboard::push(static_cast<std::uint16_t>(0x1E61 + i)));
    EXPECT_FALSE(keyboard::push(0x3062));
    EXPECT_EQ(keyboard::peek(), 0x1E61);
    EXPECT_EQ(keyboard::peek(), 0x1E61);   // peeking consumes nothing
    for (int i = 0; i < 16; ++i) EXPECT_EQ(keyboard::read(), 0x1E61 + i);
    EXPECT_EQ(keyboard::peek(), 0);
    // Room again after reading; the ring wraps around.
    EXPECT_TRUE(keyboard::push(0x3062));
    EXPECT_EQ(keyboard::read(), 0x3062);
}

TEST_F(Keyboard, DosReadsGiveZeroThenScanForExtendedKeys) {
    struct Case { std::uint16_t code; std::vector<int> bytes; };
    const Case cases[] = {
        {0x1E61, {0x61}},            // letter: the character alone
        {0x48E0, {0, 0x48}},         // grey Up
        {0x4800, {0, 0x48}},         // keypad Up: same bytes, different peek code
        {0x3B00, {0, 0x3B}},         // F1
        {0x00E0, {0xE0}},            // the character 224 typed on the keypad
    };
    for (const auto& c : cases) {
        keyboard::push(c.code);
        EXPECT_EQ(keyboard::peek(), c.code);
        for (int b : c.bytes) {
            ASSERT_TRUE(keyboard::charReady());
            EXPECT_EQ(keyboard::readChar(), b) << std::hex << c.code;
        }
        EXPECT_FALSE(keyboard::charReady()) << std::hex << c.code;
    }
}

TEST_F(Keyboard, FlushDropsKeysAndAPendingScanByte) {
    keyboard::push(0x3B00);
    keyboard::push(0x1E61);
    EXPECT_EQ(keyboard::readChar(), 0);
    keyboard::flush();
    EXPECT_FALSE(keyboard::charReady());
    EXPECT_EQ(keyboard::peek(), 0);
}

TEST_F(Keyboard, RawHandlerTakesScanCodesAndBuffersNothing) {
    rawSeen.clear();
    keyboard::installRawHandler(recordRaw);
    EXPECT_TRUE(keyboard::rawHandlerInstalled());
    keyboard::keyEvent(0x48, 0x48E0);
    keyboard::keyEvent(0xC8, 0);
    EXPECT_EQ(rawSeen, (std::vector<std::uint8_t>{0x48, 0xC8}));
    EXPECT_EQ(keyboard::peek(), 0);
    keyboard::removeRawHandler();
    keyboard::keyEvent(0x01, 0x011B);
    EXPECT_EQ(keyboard::peek(), 0x011B);
    EXPECT_EQ(rawSeen.size(), 2u);
}

TEST_F(Keyboard, ModifierKeysKeepTheShiftFlags) {
    keyboard::keyEvent(0x38, 0);                  // Alt down
    keyboard::keyEvent(0x2A, 0);                  // left Shift down
    EXPECT_EQ(keyboard::shiftFlags(), keyboard::kAlt | keyboard::kShiftLeft);
    keyboard::keyEvent(0xB8, 0);                  // Alt up
    EXPECT_EQ(keyboard::shiftFlags(), keyboard::kShiftLeft);
    EXPECT_EQ(keyboard::peek(), 0);               // bare modifiers give no key
}

TEST_F(Keyboard, BlockingReadWithoutHostEndsWithHostClosed) {
    EXPECT_THROW(keyboard::read(), HostClosed);
    EXPECT_THROW(keyboard::readChar(), HostClosed);
}

// The display is asked for input while the buffer has room for a key or the
// raw hook takes the keys: a full buffer takes nothing, so a program reading
// a run of typed-ahead keys does not ask again for each peek and read.
TEST_F(Keyboard, TheDisplayIsAskedWhileAKeyCanBeTaken) {
    auto owned = std::make_unique<CountingHost>();
    CountingHost& host = *owned;
    setHost(std::move(owned));
    keyboard::peek();
    EXPECT_EQ(host.polls, 1);
    for (int i = 0; i < 16; ++i) keyboard::push(0x1E61);
    keyboard::peek();
    keyboard::charReady();
    EXPECT_EQ(keyboard::readChar(), 0x61);
    EXPECT_EQ(host.polls, 1) << "the buffer was full";
    keyboard::peek();
    EXPECT_EQ(host.polls, 2) << "room for one key";
    keyboard::push(0x1E61);
    keyboard::installRawHandler(recordRaw);
    keyboard::peek();
    EXPECT_EQ(host.polls, 3) << "the raw hook takes keys past a full buffer";
    setHost(nullptr);
}
