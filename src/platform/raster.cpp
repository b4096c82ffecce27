#include "platform/raster.h"
#include <algorithm>
#include "platform/vga.h"
#include "platform/video.h"

namespace platform::raster {
namespace {

constexpr int kTextHeight = 400;

// The scan lines the cursor covers in a cell of the given height. Shapes set
// for 8-line cells (both lines below 8) are scaled to 16-line cells the way
// the VGA BIOS emulates the CGA cursor; shapes beyond an 8-line cell are
// halved so the cursor stays visible in the 50-row mode.
bool cursorLines(int cellHeight, int start, int end, int& first, int& last) {
    start &= 0x1F;
    end &= 0x1F;
    if (cellHeight == 16 && start < 8 && end < 8) {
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
    if (start > end || start >= cellHeight) return false;
    first = start;
    last = std::min(end, cellHeight - 1);
    return true;
}

std::uint32_t textColour(int colour) {
    return dacColour(vga::attributePalette(colour) & 0x3F);
}

void renderText(Image& out, bool blinkPhase, bool cursorPhase) {
    const int cellWidth = vga::eightDotCells() ? 8 : 9;
    const int rows = video::textRows();
    const int cellHeight = video::fontHeight();
    out.width = video::kColumns * cellWidth;
    out.height = kTextHeight;
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    if (!vga::displayEnabled()) return;

    const std::uint8_t mode = vga::attributeRegister(0x10);
    const bool blink = mode & 0x08;
    const bool lineGraphics = mode & 0x04;
    std::uint32_t colours[16];
    for (int c = 0; c < 16; ++c) colours[c] = textColour(c);

    int cursorFirst = 0, cursorLast = -1;
    bool cursorShown = cursorPhase && video::cursorVisible() &&
                       cursorLines(cellHeight, video::cursorStart(), video::cursorEnd(),
                                   cursorFirst, cursorLast);

    const std::uint8_t* font = vga::fontPlane();
    const Cell* text = video::textMemory();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < video::kColumns; ++column) {
            const Cell cell = text[row * video::kColumns + column];
            int background = blink ? (cell.attr >> 4) & 7 : cell.attr >> 4;
            std::uint32_t bg = colours[background];
            std::uint32_t fg = colours[cell.attr & 15];
            if (blink && (cell.attr & 0x80) && !blinkPhase) fg = bg;
            bool nineFromEight = lineGraphics && cell.ch >= 0xC0 && cell.ch <= 0xDF;
            bool cursorHere = cursorShown && column == video::cursorColumn() &&
                              row == video::cursorRow();
            for (int line = 0; line < cellHeight; ++line) {
                bool cursorLine = cursorHere && line >= cursorFirst && line <= cursorLast;
                std::uint8_t bits = cursorLine ? 0xFF : font[32 * cell.ch + line];
                std::uint32_t* pixel = &out.pixels[static_cast<std::size_t>(row * cellHeight + line) *
                                                       out.width + column * cellWidth];
                for (int dot = 0; dot < 8; ++dot) pixel[dot] = (bits & (0x80 >> dot)) ? fg : bg;
                if (cellWidth == 9) pixel[8] = nineFromEight || cursorLine ? pixel[7] : bg;
            }
        }
    }
}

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

void render(Image& out, bool blinkPhase) { render(out, blinkPhase, blinkPhase); }

void render(Image& out, bool blinkPhase, bool cursorPhase) {
    if (video::currentMode() == 0x13) renderFrame13h(out);
    else renderText(out, blinkPhase, cursorPhase);
}

std::uint32_t dacColour(int index) {
    const std::uint8_t* entry = vga::dac() + 3 * (index & 0xFF);
    auto level = [](std::uint8_t v) { return static_cast<std::uint32_t>((v & 0x3F) * 255 / 63); };
    return level(entry[0]) << 16 | level(entry[1]) << 8 | level(entry[2]);
}

}  // namespace platform::raster
