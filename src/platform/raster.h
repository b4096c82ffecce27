#pragma once
#include <cstdint>
#include <vector>

// Turns the emulated VGA state into RGB pixels, as the monitor would show it.
namespace platform::raster {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row-major
};

// Text modes: 720x400 with 9-dot cells (the 9th column repeats the 8th for
// characters 0xC0-0xDF), 640x400 with 8-dot cells; 16- or 8-line fonts.
// Colours: attribute palette -> DAC -> 8-bit (v * 255 / 63). blinkPhase
// hides blinking characters (blink mode) and the hardware cursor when false.
// Mode 13h: the 320x200 frame doubled to 640x400.
void render(Image& out, bool blinkPhase);
// The same with the cursor's phase apart: on the VGA the cursor blinks twice
// as fast as the characters.
void render(Image& out, bool blinkPhase, bool cursorPhase);

std::uint32_t dacColour(int index);    // DAC entry as 0x00RRGGBB

}  // namespace platform::raster
