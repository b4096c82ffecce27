#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Pictures as DEC Sixel graphics (a DCS string per picture), the form xterm
// (as a VT340), foot, mlterm, WezTerm and others draw at the text cursor.
namespace pixels {

// A rectangle of 0x00RRGGBB pixels, rows pitch pixels apart.
struct PixelRect {
    const std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    std::size_t pitch = 0;
};

// Appends the picture to out, each pixel in its own colour, with a 1:1
// pixel aspect and transparent background (what is not drawn stays as it
// was), so every pixel of the rectangle is painted and nothing below it.
// A terminal holds maxColours colour registers per picture (a VT340 has 16):
// a rectangle of more colours goes as several pictures over the same place,
// each painting the pixels of its own colours; before each picture comes
// prefix (where the text cursor is to stand). Colours go as percentages of
// red, green and blue, as Sixel defines them.
void encodeSixel(const PixelRect& rect, int maxColours, std::string_view prefix, std::string& out);

}  // namespace pixels
