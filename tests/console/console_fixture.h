#pragma once
#include <gtest/gtest.h>
#include <string>
#include "console/keyboard_input.h"
#include "core/block_state.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/vga.h"
#include "platform/video.h"
#include "program/reset_all.h"

// Emulated PC at power-on and the editor at the program's defaults; the canvas,
// when a test allocates one, is released afterwards.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetMachine();
        useDefaultSettings();
        resetAll();
        vgaAvailable = true;
        activeFkeys = "abcdefghij";
    }
    void TearDown() override {
        freeCanvas();
        canvasWidth = 0;
        canvasLines = 0;
    }

    // Screen text and attributes, 1-based positions.
    static std::string screenText(int x, int y, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += static_cast<char>(platform::video::cellAt(x - 1 + i, y - 1).ch);
        return text;
    }
    static int attrAt(int x, int y) { return platform::video::cellAt(x - 1, y - 1).attr; }
};
