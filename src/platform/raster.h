#pragma once
#include <cstdint>
#include <vector>
#include "platform/cell.h"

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
// Mode 13h: the 320x200 frame doubled to 640x400. What video's view state
// asks for is taken (platform/video.h): a shown picture in place of the
// screen, or the text screen zoomed, its origin moved so that the cursor's
// cell shows.
void render(Image& out, bool blinkPhase);
// The same with the cursor's phase apart: on the VGA the cursor blinks twice
// as fast as the characters.
void render(Image& out, bool blinkPhase, bool cursorPhase);

// The layer under the text screen's cells (video::underLayer) drawn into
// width x height dots of the text screen as cells of cellWidth x cellHeight
// dots draw it, where they are black.
void drawUnderLayer(std::uint32_t* pixels, int width, int height, std::uint32_t black, int cellWidth,
                    int cellHeight);

// The zoom: in enlarged factor times from dot (x, y), each of its dots
// factor x factor dots of out, which is as large as in (dots past in's
// edges black).
void zoomImage(const Image& in, int factor, int x, int y, Image& out);
// Moves the origin (x, y) of a zoom by factor of an image as little as
// keeps the box (left, top, width x height) in view, inside the image.
void keepInView(int factor, int left, int top, int width, int height, int imageWidth, int imageHeight, int& x,
                int& y);

std::uint32_t dacColour(int index);    // DAC entry as 0x00RRGGBB

// The scan lines first..last the text cursor of shape start..end (the CRTC's
// cursor registers) covers in a cell cellHeight lines high; false: none.
bool cursorLines(int cellHeight, int start, int end, int& first, int& last);

// How text cells become dots, as the VGA's text mode draws them: glyph g of
// the font starts at font + g x glyphStride, one byte per scan line (bit 7 the
// leftmost dot). With 9-dot cells the 9th dot is the background, or repeats
// the 8th for characters 0xC0-0xDF when lineGraphics is set. With blink on,
// attribute bit 7 blinks the character (hidden in the off phase) and the
// background has 8 colours; otherwise it gives 16 backgrounds. With 512
// characters, attribute bit 3 chooses the second 256 glyphs and the
// foreground has 8 colours.
struct TextLook {
    const std::uint8_t* font = nullptr;
    int glyphStride = 32;
    int cellHeight = 16;
    int cellWidth = 9;
    bool blink = true;
    bool lineGraphics = true;
    bool characters512 = false;
};

// Draws rows x columns cells (row r starts at cells + r x cellStride) into
// out, whose rows are pitch pixels apart, each dot as colours[0..15].
template <class Pixel>
void drawCells(Pixel* out, std::size_t pitch, const Cell* cells, int columns, int rows,
               std::size_t cellStride, const TextLook& look, const Pixel colours[16], bool blinkPhase);

}  // namespace platform::raster
