/*
 * Tests the extended memory emulation. Blocks are allocated in KB against a set capacity, and
 * moves between buffers and handle blocks are bounds-checked and need even lengths. Handles can be
 * released once, and without a driver every call fails. lastError keeps the code of the latest
 * failure. After reset, largestFreeKb reports 16384 KB.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "platform/xms.h"

using namespace platform;

namespace {
class Xms : public ::testing::Test {
protected:
    void SetUp() override { xms::reset(); }
    void TearDown() override { xms::reset(); }
};
}  // namespace

TEST_F(Xms, ThreeBlocksOf161KbNeed483) {
    // 482 KB holds two 161 KB blocks with 160 KB left; 483 KB holds exactly three.
    for (std::uint32_t capacity : {482u, 483u}) {
        xms::reset();
        xms::setCapacityKb(capacity);
        EXPECT_EQ(xms::largestFreeKb(), capacity);
        int allocated = 0;
        // allocate returns 0 on failure, so the sum counts the blocks that succeeded.
        for (int i = 0; i < 3; ++i) allocated += xms::allocate(161) != 0;
        EXPECT_EQ(allocated, capacity == 483 ? 3 : 2) << capacity;
        if (capacity == 482) {
            EXPECT_EQ(xms::lastError(), 0xA0);
        }
        EXPECT_EQ(xms::largestFreeKb(), capacity == 483 ? 0 : 160);
    }
}

TEST_F(Xms, MovesRoundTripAndCheckTheirBounds) {
    // A 1 KB block has valid offsets 0 to 1023.
    std::uint16_t handle = xms::allocate(1);
    ASSERT_NE(handle, 0);
    const char text[] = "page image bytes";
    ASSERT_TRUE(xms::toExtended(text, 16, handle, 1000));
    char back[16] = {};
    ASSERT_TRUE(xms::fromExtended(handle, 1000, 16, back));
    EXPECT_EQ(std::memcmp(back, text, 16), 0);

    struct Case { std::uint16_t handle; std::uint32_t offset, length; std::uint8_t toError, fromError; };
    // The two directions report different codes for the same bad handle or offset, because the
    // handle is the destination in toExtended and the source in fromExtended; length faults give
    // 0xA7 both ways.
    const Case cases[] = {
        {static_cast<std::uint16_t>(handle + 1), 0, 16, 0xA5, 0xA3},  // unknown handle
        {handle, 1026, 2, 0xA6, 0xA4},                                  // offset past the block
        {handle, 1016, 16, 0xA7, 0xA7},                                 // runs past the end
        {handle, 0, 15, 0xA7, 0xA7},                                    // odd length
    };
    std::vector<char> buffer(32);
    for (const auto& c : cases) {
        EXPECT_FALSE(xms::toExtended(buffer.data(), c.length, c.handle, c.offset));
        EXPECT_EQ(xms::lastError(), c.toError);
        EXPECT_FALSE(xms::fromExtended(c.handle, c.offset, c.length, buffer.data()));
        EXPECT_EQ(xms::lastError(), c.fromError);
    }
    // 1016 + 8 = 1024 ends exactly at the block's end, while 1016 + 16 above ran 8 bytes past it.
    EXPECT_TRUE(xms::toExtended(text, 8, handle, 1016));   // exactly to the end

    EXPECT_TRUE(xms::release(handle));
    // A second release of the same handle fails with 0xA2.
    EXPECT_FALSE(xms::release(handle));
    EXPECT_EQ(xms::lastError(), 0xA2);
    // After the release the whole default capacity is free again.
    EXPECT_EQ(xms::largestFreeKb(), 16384);
}

TEST_F(Xms, WithoutDriverEverythingFails) {
    xms::setInstalled(false);
    // With the driver off, detect fails, nothing is free, and allocate returns 0 with error 0x80.
    EXPECT_FALSE(xms::detect());
    EXPECT_EQ(xms::largestFreeKb(), 0);
    EXPECT_EQ(xms::allocate(1), 0);
    EXPECT_EQ(xms::lastError(), 0x80);
}
