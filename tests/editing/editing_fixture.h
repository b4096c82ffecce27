#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include "blocks/block_selection.h"
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "core/settings_block.h"
#include "platform/heap.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/vga.h"
#include "platform/video.h"
#include "program/command_dispatch.h"
#include "program/main_loop.h"
#include "program/reset_all.h"

// The editor at its defaults with the editing handlers in the main loop; keys
// go through one real loop pass each. Everything is put back afterwards.
class EditingTest : public ::testing::Test {
protected:
    void SetUp() override { resetEditor(); }
    void TearDown() override {
        platform::setHost(nullptr);
        if (canvasLines > 0) freeCanvas();
        resetEditor();
    }

    // The program's defaults, as a new settings block has them (tab stops
    // every 8 columns, the built-in function keys), then every reset.
    static void resetEditor() {
        platform::resetMachine();
        useDefaultSettings();
        resetSettingsBlock();
        resetAll();
        keyHandlers = KeyHandlers{};
        installEditingHandlers();
        installBlockHandlers();
    }

    // A blank canvas; the layout of the 25-row screen (24 visible rows).
    static void start(int width, int lines) {
        allocateCanvas(width, lines);
        clearCanvas();
        computeLayout();
        redrawRequest = CanvasRedraw;
    }

    static void press(std::uint16_t code) {
        ASSERT_TRUE(platform::keyboard::push(code));
        mainLoopPass();
    }

    // Text written from column on line (attribute 7).
    static void put(int column, int line, const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            canvasCell(column + static_cast<int>(i), line) = Cell{static_cast<std::uint8_t>(text[i]), 7};
    }
    // The characters of columns from..to of a line.
    static std::string text(int line, int from, int to) {
        std::string result;
        for (int c = from; c <= to; ++c) result += static_cast<char>(canvasCell(c, line).ch);
        return result;
    }
    // Cursor on canvas column and line, window scrolled as given.
    static void place(int column, int line, int scrollX = 0, int scrollY = 0) {
        viewport = Viewport{static_cast<std::int16_t>(scrollX), static_cast<std::int16_t>(scrollY),
                            static_cast<std::int16_t>(column - scrollX),
                            static_cast<std::int16_t>(line - scrollY)};
    }
    static int column() { return viewport.scrollX + viewport.cursorX; }
    static int line() { return viewport.scrollY + viewport.cursorY; }
};

// Key codes used by the tests.
namespace key {
inline constexpr std::uint16_t Up = 0x48E0, Down = 0x50E0, Left = 0x4BE0, Right = 0x4DE0,
                               PgUp = 0x49E0, PgDn = 0x51E0, Home = 0x47E0, End = 0x4FE0,
                               CtrlHome = 0x77E0, CtrlEnd = 0x75E0, CtrlPgUp = 0x84E0,
                               CtrlPgDn = 0x76E0, AltHome = 0x9700, AltEnd = 0x9F00,
                               AltPgUp = 0x9900, AltPgDn = 0xA100, Tab = 0x0F09, ShiftTab = 0x0F00,
                               Insert = 0x52E0, Delete = 0x53E0, Backspace = 0x0E08,
                               Enter = 0x1C0D, CtrlK = 0x250B, CtrlLeft = 0x73E0,
                               CtrlRight = 0x74E0, CtrlUp = 0x8DE0, CtrlDown = 0x91E0;
}  // namespace key
