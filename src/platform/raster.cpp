/*
 * Turns the emulated video state into an RGB image: a shown picture is copied as is, mode 13h is
 * doubled to 640 by 400, and text modes draw cells from the VGA font, blend the under-layer into
 * blank black cells, then paint the cursor. With zoom above 1 the image is cut to a window that
 * follows the cursor and enlarged back to full size.
 */
#include "platform/raster.h"
#include <algorithm>
#include "platform/vga.h"
#include "platform/video.h"

namespace platform::raster {
namespace {

// Text images are always 400 lines: 25 rows of 16-line cells or 50 rows of 8-line cells.
constexpr int kTextHeight = 400;

}  // namespace

// The scan lines the cursor covers in a cell of the given height. Shapes set
// for 8-line cells (both lines below 8) are scaled to 16-line cells the way
// the VGA BIOS emulates the CGA cursor; shapes beyond an 8-line cell are
// halved so the cursor stays visible in the 50-row mode.
bool cursorLines(int cellHeight, int start, int end, int& first, int& last) {
    start &= 0x1F;
    end &= 0x1F;
    if (cellHeight == 16 && start < 8 && end < 8) {
        // Traced: 6-7 gives 13-14; 0-7 keeps start 0 and gives end 14; 0-3 doubles to 0-7.
        if (start >= 4 || end == 7) {
            // Underline style (6-7 becomes 13-14).
            start = start >= 4 ? start + 7 : start;
            end += 7;
        } else {
            end = end * 2 + 1;
        }
    } else if (cellHeight == 8 && start >= 8) {
        start /= 2;
        end /= 2;
    }
    // A start past the end or below the cell hides the cursor; an end past the cell is cut to its
    // last line.
    if (start > end || start >= cellHeight) return false;
    first = start;
    last = std::min(end, cellHeight - 1);
    return true;
}

namespace {

std::uint32_t textColour(int colour) {
    return dacColour(vga::attributePalette(colour) & 0x3F);
}

void renderText(Image& out, bool blinkPhase, bool cursorPhase) {
    // Nine-dot cells make the image 80 * 9 = 720 pixels wide, eight-dot cells 640.
    const int cellWidth = vga::eightDotCells() ? 8 : 9;
    const int rows = video::textRows();
    const int cellHeight = video::fontHeight();
    out.width = video::kColumns * cellWidth;
    out.height = kTextHeight;
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    // With the display off the image stays all black.
    if (!vga::displayEnabled()) return;

    const std::uint8_t mode = vga::attributeRegister(0x10);
    TextLook look;
    look.font = vga::fontPlane();
    look.cellHeight = cellHeight;
    look.cellWidth = cellWidth;
    // Bit 3 of attribute mode register 0x10 turns attribute bit 7 into blink; bit 2 extends
    // line-graphics characters into the ninth column.
    look.blink = mode & 0x08;
    look.lineGraphics = mode & 0x04;
    std::uint32_t colours[16];
    for (int c = 0; c < 16; ++c) colours[c] = textColour(c);
    const Cell* text = video::textMemory();
    drawCells(out.pixels.data(), static_cast<std::size_t>(out.width), text, video::kColumns, rows,
              video::kColumns, look, colours, blinkPhase);
    // The under-layer goes in after the text, so it can test for black pixels, and before the
    // cursor, which is painted over it.
    drawUnderLayer(out.pixels.data(), out.width, out.height, colours[0], cellWidth, cellHeight);

    // The cursor: its scan lines in the foreground colour across the whole cell.
    int cursorFirst = 0, cursorLast = -1;
    if (!(cursorPhase && video::cursorVisible() &&
          cursorLines(cellHeight, video::cursorStart(), video::cursorEnd(), cursorFirst, cursorLast)))
        return;
    const int column = video::cursorColumn(), row = video::cursorRow();
    if (column < 0 || column >= video::kColumns || row < 0 || row >= rows) return;
    // The cursor takes the foreground colour, the low four attribute bits, of the cell it sits in.
    const std::uint32_t fg = colours[text[row * video::kColumns + column].attr & 15];
    for (int line = cursorFirst; line <= cursorLast; ++line) {
        std::uint32_t* pixel =
            &out.pixels[static_cast<std::size_t>(row * cellHeight + line) * out.width + column * cellWidth];
        std::fill_n(pixel, cellWidth, fg);
    }
}

}  // namespace

// Blends the picture only into black pixels of cells that still equal the cell the layer was
// composed with, so text written since hides the picture there.
void drawUnderLayer(std::uint32_t* pixels, int width, int height, std::uint32_t black, int cellWidth,
                    int cellHeight) {
    const video::UnderLayer& layer = video::underLayer();
    if (layer.pixels == nullptr || layer.width <= 0 || layer.height <= 0 || layer.scale <= 0) return;
    const int opacity = std::clamp(layer.opacity, 0, 100);
    // Mixes one colour channel by percent with rounding: picture 200 over black 0 at opacity 50
    // gives (10000 + 50) / 100 = 100.
    const auto channel = [&](std::uint32_t picture, std::uint32_t screen, int shift) {
        const int p = static_cast<int>(picture >> shift & 0xFF), s = static_cast<int>(screen >> shift & 0xFF);
        return static_cast<std::uint32_t>((p * opacity + s * (100 - opacity) + 50) / 100) << shift;
    };
    const int rows = static_cast<int>(layer.cells.size()) / video::kColumns;
    const int first = std::max(layer.firstRow, 0) * cellHeight;
    const int last = std::min(std::min(layer.firstRow + rows, video::textRows()) * cellHeight, height) - 1;
    const Cell* text = video::textMemory();
    for (int y = first; y <= last; ++y) {
        const int textRow = y / cellHeight;
        const Cell* screenRow = text + static_cast<std::size_t>(textRow) * video::kColumns;
        const Cell* composedRow = layer.cells.data() + static_cast<std::size_t>(textRow - layer.firstRow) * video::kColumns;
        const long sy = static_cast<long>(y - layer.top) * 100 / layer.scale;
        if (y < layer.top || sy >= layer.height) continue;
        std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        const std::uint32_t* source =
            layer.pixels->data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(layer.width);
        for (int x = std::max(layer.left, 0); x < width; ++x) {
            const long sx = static_cast<long>(x - layer.left) * 100 / layer.scale;
            if (sx >= layer.width) break;
            // Skips pixels the text lit and cells whose content differs from the composed layer.
            if (row[x] != black || screenRow[x / cellWidth] != composedRow[x / cellWidth]) continue;
            const std::uint32_t picture = source[sx];
            row[x] = channel(picture, black, 16) | channel(picture, black, 8) | channel(picture, black, 0);
        }
    }
}

namespace {

// Each 320 by 200 pixel becomes a 2 by 2 block: two columns are written, then the whole line is
// copied below.
void renderFrame13h(Image& out) {
    out.width = 640;
    out.height = 400;
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    if (!vga::displayEnabled()) return;
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = dacColour(i);
    const std::uint8_t* frame = vga::frame13h();
    for (int y = 0; y < 200; ++y) {
        std::uint32_t* top = &out.pixels[static_cast<std::size_t>(2 * y) * out.width];
        for (int x = 0; x < 320; ++x) top[2 * x] = top[2 * x + 1] = colours[frame[y * 320 + x]];
        std::copy(top, top + out.width, top + out.width);
    }
}

}  // namespace

// Paints eight font dots per scan line for each cell into pitch-spaced rows, for 32-bit or 8-bit
// pixels.
template <class Pixel>
void drawCells(Pixel* out, std::size_t pitch, const Cell* cells, int columns, int rows,
               std::size_t cellStride, const TextLook& look, const Pixel colours[16], bool blinkPhase) {
    const int cellWidth = look.cellWidth;
    for (int row = 0; row < rows; ++row) {
        const Cell* line = cells + static_cast<std::size_t>(row) * cellStride;
        Pixel* top = out + static_cast<std::size_t>(row) * look.cellHeight * pitch;
        for (int column = 0; column < columns; ++column) {
            const Cell cell = line[column];
            // With blink on, the background has only three bits and attribute bit 7 blanks the
            // foreground to the background in the off phase.
            const int background = look.blink ? (cell.attr >> 4) & 7 : cell.attr >> 4;
            const Pixel bg = colours[background];
            // With 512 characters, attribute bit 3 picks glyphs 256 to 511 and the foreground
            // keeps three bits.
            Pixel fg = colours[look.characters512 ? cell.attr & 7 : cell.attr & 15];
            if (look.blink && (cell.attr & 0x80) && !blinkPhase) fg = bg;
            const int glyph = look.characters512 && (cell.attr & 8) ? cell.ch + 256 : cell.ch;
            const std::uint8_t* bitsOf = look.font + static_cast<std::size_t>(glyph) * look.glyphStride;
            // Characters 0xC0 to 0xDF repeat their eighth dot in the ninth column so box lines
            // join; all others leave it background.
            const bool nineFromEight = look.lineGraphics && cell.ch >= 0xC0 && cell.ch <= 0xDF;
            Pixel* pixel = top + static_cast<std::size_t>(column) * cellWidth;
            for (int scan = 0; scan < look.cellHeight; ++scan, pixel += pitch) {
                const std::uint8_t bits = bitsOf[scan];
                for (int dot = 0; dot < 8; ++dot) pixel[dot] = (bits & (0x80 >> dot)) ? fg : bg;
                if (cellWidth == 9) pixel[8] = nineFromEight ? pixel[7] : bg;
            }
        }
    }
}

template void drawCells<std::uint32_t>(std::uint32_t*, std::size_t, const Cell*, int, int, std::size_t,
                                       const TextLook&, const std::uint32_t[16], bool);
template void drawCells<std::uint8_t>(std::uint8_t*, std::size_t, const Cell*, int, int, std::size_t,
                                      const TextLook&, const std::uint8_t[16], bool);

void render(Image& out, bool blinkPhase) { render(out, blinkPhase, blinkPhase); }

void render(Image& out, bool blinkPhase, bool cursorPhase) {
    // A shown picture replaces all rendering, and zoom is not applied to it.
    if (const video::ShownPicture& picture = video::shownPicture(); !picture.pixels.empty()) {
        out.width = picture.width;
        out.height = picture.height;
        out.pixels = picture.pixels;
        return;
    }
    if (video::currentMode() == 0x13) {
        renderFrame13h(out);
        return;
    }
    renderText(out, blinkPhase, cursorPhase);
    // The origin moves to keep a visible cursor in view and is saved for the next frame before the
    // image is enlarged.
    if (video::zoom() > 1) {
        const int cellWidth = vga::eightDotCells() ? 8 : 9;
        const int cellHeight = video::fontHeight();
        int x = video::zoomOriginX(), y = video::zoomOriginY();
        if (video::cursorVisible())
            keepInView(video::zoom(), video::cursorColumn() * cellWidth, video::cursorRow() * cellHeight, cellWidth,
                       cellHeight, out.width, out.height, x, y);
        video::setZoomOrigin(x, y);
        Image whole = std::move(out);
        zoomImage(whole, video::zoom(), x, y, out);
    }
}

// Moves the origin the least that shows the box, then clamps it inside the image; factor 2 on 720
// wide shows 360, so a cursor at 400 width 9 moves x from 0 to 49.
void keepInView(int factor, int left, int top, int width, int height, int imageWidth, int imageHeight, int& x,
                int& y) {
    const int shownWidth = imageWidth / factor, shownHeight = imageHeight / factor;
    if (left < x) x = left;
    if (left + width > x + shownWidth) x = left + width - shownWidth;
    if (top < y) y = top;
    if (top + height > y + shownHeight) y = top + height - shownHeight;
    x = std::clamp(x, 0, std::max(imageWidth - shownWidth, 0));
    y = std::clamp(y, 0, std::max(imageHeight - shownHeight, 0));
}

// Nearest-neighbour zoom: the output keeps the input size, each source pixel from the origin
// repeats factor times across and down, and pixels beyond the source stay black.
void zoomImage(const Image& in, int factor, int x, int y, Image& out) {
    out.width = in.width;
    out.height = in.height;
    out.pixels.assign(in.pixels.size(), 0);
    for (int row = 0; row < out.height; ++row) {
        const int from = y + row / factor;
        if (from < 0 || from >= in.height) continue;
        const std::uint32_t* source = &in.pixels[static_cast<std::size_t>(from) * static_cast<std::size_t>(in.width)];
        std::uint32_t* target = &out.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width)];
        for (int column = 0; column < out.width; ++column) {
            const int at = x + column / factor;
            if (at >= 0 && at < in.width) target[column] = source[at];
        }
    }
}

std::uint32_t dacColour(int index) {
    const std::uint8_t* entry = vga::dac() + 3 * (index & 0xFF);
    // Scales 0..63 to 0..255: 63 gives 255, 32 gives 8160 / 63 = 129.
    auto level = [](std::uint8_t v) { return static_cast<std::uint32_t>((v & 0x3F) * 255 / 63); };
    return level(entry[0]) << 16 | level(entry[1]) << 8 | level(entry[2]);
}

}  // namespace platform::raster
