/*
 * Gathers the emulated VGA state into one ScreenState snapshot for a frame by reading the video
 * and vga services directly, so a renderer reads nothing else.
 */
#include "platform/hosts/terminal_renderer.h"

#include "platform/raster.h"
#include "platform/vga.h"
#include "platform/video.h"

namespace platform::terminal {

ScreenState currentScreen() {
    ScreenState s;
    s.graphics = video::currentMode() == 0x13;
    s.cells = video::textMemory();
    s.textRows = video::textRows();
    // Attribute palette entries hold 6-bit DAC indices, so the mask keeps each within the first 64
    // DAC colours before conversion to RGB.
    for (int i = 0; i < 16; ++i)
        s.colours[static_cast<std::size_t>(i)] = raster::dacColour(vga::attributePalette(i) & 0x3F);
    s.blinkMode = video::blinkEnabled();
    s.font = vga::fontPlane();
    s.fontHeight = video::fontHeight();
    s.cellWidth = vga::eightDotCells() ? 8 : 9;
    s.lineGraphics = vga::attributeRegister(0x10) & 0x04;
    s.cursor = {video::cursorVisible(), video::cursorColumn(), video::cursorRow(), video::cursorStart() & 0x1F,
                video::cursorEnd() & 0x1F};
    s.fixedRow = video::fixedRow();
    s.messageRow = video::messageRow();
    s.spareRow = video::spareRow();
    // Only mode 13h fills the pixel pointer and the full 256-entry DAC; in text modes they stay
    // null and zero.
    if (s.graphics) {
        s.pixels = vga::frame13h();
        for (int i = 0; i < 256; ++i) s.dac[static_cast<std::size_t>(i)] = raster::dacColour(i);
    }
    return s;
}

}  // namespace platform::terminal
