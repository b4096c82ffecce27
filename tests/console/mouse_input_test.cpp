/*
 * Exercises the mouse layer over the platform mouse double: mouseInit picks per-axis shift amounts
 * from the video mode, positions read back in cells or pixels, the range clamps host movement, and
 * every query answers zero when no driver is installed.
 */
#include <gtest/gtest.h>
#include "console/mouse_input.h"
#include "console_fixture.h"

using MouseInput = ConsoleTest;

// In text mode both shifts are 3; the pointer is placed 100 cells past the viewport cursor (5,7
// reads back as 105,107) and is left hidden although mouseShow(true) came first.
TEST_F(MouseInput, ResetToViewPutsThePointerAtCursorPlus100InCells) {
    mouseInit();
    ASSERT_TRUE(mousePresent);
    EXPECT_EQ(mouseShiftX, 3);
    EXPECT_EQ(mouseShiftY, 3);
    viewport.cursorX = 5;
    viewport.cursorY = 7;
    layout.visibleRows = 24;
    mouseShow(true);
    mouseResetToView();
    EXPECT_EQ(mouseX(), 105);
    EXPECT_EQ(mouseY(), 107);
    EXPECT_FALSE(platform::mouse::pointerVisible());

    platform::mouse::hostMoveBy(10000, 10000);  // held to the range's far corner
    EXPECT_EQ(mouseX(), 190);
    EXPECT_EQ(mouseY(), 134);
    platform::mouse::hostMoveBy(-10000, -10000);
    EXPECT_EQ(mouseX(), 90);
    EXPECT_EQ(mouseY(), 90);
}

TEST_F(MouseInput, ButtonsAndGraphicsModeShifts) {
    platform::video::setMode(0x13);
    mouseInit();
    EXPECT_EQ(mouseShiftX, 1);
    EXPECT_EQ(mouseShiftY, 0);
    mouseSetRange(0, 0, 319, 199);
    mouseMoveTo(100, 50);
    EXPECT_EQ(platform::mouse::status().x, 200);
    EXPECT_EQ(mouseX(), 100);
    EXPECT_EQ(mouseY(), 50);
    // A host button mask of 0x5 reads as left and middle held, right released.
    platform::mouse::hostButtons(0x5);
    EXPECT_TRUE(leftButton());
    EXPECT_FALSE(rightButton());
    EXPECT_TRUE(middleButton());
}

TEST_F(MouseInput, WithoutADriverEverythingAnswersZero) {
    platform::mouse::setInstalled(false);
    mouseInit();
    EXPECT_FALSE(mousePresent);
    platform::mouse::hostButtons(0x7);
    mouseMoveTo(150, 150);
    EXPECT_EQ(mouseX(), 0);
    EXPECT_EQ(mouseY(), 0);
    EXPECT_FALSE(leftButton());
    EXPECT_FALSE(rightButton());
    EXPECT_FALSE(middleButton());
}
