/*
 * Tests the mouse driver emulation against the current video mode. driverReset centres and hides
 * the pointer inside a range that depends on the mode. The range setters clamp every way the
 * pointer can move, and a show counter decides whether it is visible. Video and mouse are reset
 * around each test, so mode and driver state never carry over between tests.
 */
#include <gtest/gtest.h>
#include "platform/mouse.h"
#include "platform/video.h"

using namespace platform;

namespace {
class Mouse : public ::testing::Test {
protected:
    void SetUp() override { video::reset(); mouse::reset(); }
    void TearDown() override { video::reset(); mouse::reset(); }
};
}  // namespace

TEST_F(Mouse, ResetCentresHiddenOverTheModesRange) {
    struct Case { void (*mode)(); int centreY, maxY, perColumn, perRow; };
    // The horizontal range is 0..639 in every mode. The vertical maximum follows the text rows:
    // 199 for 25 rows and 399 for 50. Mode 13h counts 2 units per column and 1 per row.
    const Case cases[] = {
        {[] { video::setMode(3); }, 100, 199, 8, 8},
        {[] { video::setMode(3); video::loadFont8x8(); }, 200, 399, 8, 8},
        {[] { video::setMode(0x13); }, 100, 199, 2, 1},
    };
    for (const auto& c : cases) {
        c.mode();
        // The pointer is shown and a button pressed before reset, so the expectations below prove
        // that reset clears both.
        mouse::showPointer();
        mouse::hostButtons(1);
        EXPECT_EQ(mouse::driverReset(), 0xFFFF);
        auto s = mouse::status();
        EXPECT_EQ(s.x, 320);
        EXPECT_EQ(s.y, c.centreY);
        EXPECT_EQ(s.buttons, 0);
        EXPECT_FALSE(mouse::pointerVisible());
        // A move far out of range is clamped to the maximum, not wrapped.
        mouse::hostMoveTo(5000, 5000);
        EXPECT_EQ(mouse::status().x, 639);
        EXPECT_EQ(mouse::status().y, c.maxY);
        EXPECT_EQ(mouse::unitsPerColumn(), c.perColumn);
        EXPECT_EQ(mouse::unitsPerRow(), c.perRow);
    }
}

TEST_F(Mouse, RangesClampEveryWayOfMoving) {
    mouse::driverReset();
    // The arguments are given high first; the results below show they are used as minimum 90*8 and
    // maximum 190*8.
    mouse::setHorizontalRange(190 * 8, 90 * 8);     // swapped
    mouse::setVerticalRange(90 * 8, 134 * 8);
    // The reset centre (320, 100) lies below both new minimums, so it is pulled up to (720, 720).
    auto s = mouse::status();                         // the centre was outside
    EXPECT_EQ(s.x, 90 * 8);
    EXPECT_EQ(s.y, 90 * 8);
    mouse::setPosition(101 * 8, 101 * 8);
    // Shifting right by 3 turns units into a text column at 8 units per column.
    EXPECT_EQ(mouse::status().x >> 3, 101);
    mouse::setPosition(0, 2000);
    EXPECT_EQ(mouse::status().x, 90 * 8);
    EXPECT_EQ(mouse::status().y, 134 * 8);
    // Each axis clamps on its own: x 720-8 stays at 720, and y saturates at 134*8.
    mouse::hostMoveBy(-8, 5000);
    EXPECT_EQ(mouse::status().x, 90 * 8);
    // From (720, 1072), +16 gives 736 = 92*8 and -8 gives 1064 = 133*8.
    mouse::hostMoveBy(16, -8);
    EXPECT_EQ(mouse::status().x, 92 * 8);
    EXPECT_EQ(mouse::status().y, 133 * 8);
}

TEST_F(Mouse, ShowCounterAndMissingDriver) {
    mouse::driverReset();
    mouse::hidePointer();                 // counter -2
    mouse::showPointer();
    EXPECT_FALSE(mouse::pointerVisible());
    mouse::showPointer();
    // From -2 the three shows give -1, then 0, then stay at 0, so the single hide below hides
    // again.
    mouse::showPointer();                 // never above 0
    EXPECT_TRUE(mouse::pointerVisible());
    mouse::hidePointer();
    EXPECT_FALSE(mouse::pointerVisible());

    // With no driver, reset reports 0, and status keeps position 0 with no buttons even after a
    // press.
    mouse::setInstalled(false);
    EXPECT_EQ(mouse::driverReset(), 0);
    mouse::hostButtons(1);
    auto s = mouse::status();
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.buttons, 0);
}
