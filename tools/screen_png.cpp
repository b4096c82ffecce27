// Renders the built-in screen images to PNG files through the emulated VGA,
// to look at the artwork as the monitor shows it.
// Usage: screen_png output-directory
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "console/packed_image.h"
#include "core/canvas.h"
#include "platform/raster.h"
#include "platform/video.h"
#include "saving/png_assembly.h"

namespace {

// Appends the value as four bytes, most significant byte first, as PNG requires for its integers.
void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length field counts only the data, while the CRC from pngCrc32 covers the four type bytes
// plus the data but not the length.
void chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    putBigEndian(png, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    putBigEndian(png, pngCrc32(body.data(), body.size()));
}

// An RGB PNG with uncompressed (stored) deflate blocks.
std::vector<std::uint8_t> encodePng(const platform::raster::Image& image) {
    // Each scanline starts with filter byte 0 and is followed by three bytes per pixel, taken from
    // bits 23–16, 15–8 and 7–0 of the pixel value; any higher bits are dropped.
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < image.width; ++x) {
            std::uint32_t p = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            raw.insert(raw.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                   static_cast<std::uint8_t>(p)});
        }
    }
    // A zlib stream header for deflate data.
    std::vector<std::uint8_t> z{0x78, 0x01};
    // Adler-32 of the uncompressed scanlines, with both sums kept modulo 65521; zlib stores it
    // after the last block.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // Stored blocks hold at most 65535 bytes each, so 70000 raw bytes become a 65535-byte block
    // and then a final 4465-byte block. The at == 0 test forces one block even for empty data, and
    // the n == 0 break stops that empty block from repeating.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        // Sets the final-block flag only on the block that reaches the end; the block type bits
        // stay 0, meaning stored.
        z.push_back(at + n >= raw.size() ? 1 : 0);
        // LEN in little-endian order, followed by its one's complement NLEN.
        z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                           static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        if (n == 0) break;
    }
    // The Adler-32 value goes out big-endian, with the b sum in the high half.
    putBigEndian(z, (b << 16) | a);
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(image.width));
    putBigEndian(header, static_cast<std::uint32_t>(image.height));
    // Bit depth 8, colour type 2 (truecolour RGB), then default compression, filter and no
    // interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: screen_png output-directory\n";
        return 2;
    }
    // brightBackgrounds turns blinking off, so attribute bit 7 selects bright background colours
    // instead.
    struct Screen {
        const char* name;
        std::function<void()> draw;
        bool brightBackgrounds;
    };
    const Screen screens[] = {
        {"title-screen", drawTitleScreen, false},
        {"colour-dialog-screen", drawColourDialogScreen, false},
        {"colour-picker-screen", drawColourPickerScreen, false},
        {"help-page-1", [] { drawHelpPage(1); }, false},
        {"help-page-2", [] { drawHelpPage(2); }, false},
        {"browser-banner", drawBrowserBanner, true},
        {"sauce-editor-screen", drawSauceEditorScreen, false},
        {"config-screen", drawConfigScreen, true},
        {"fkey-editor-frame", drawFkeyEditorFrame, false},
        {"palette-editor-frame", drawPaletteEditorFrame, false},
        {"font-editor-frame", drawFontEditorFrame, false},
        {"exit-screen", drawExitScreen, false},
    };
    for (const Screen& screen : screens) {
        // The video state is reset and set to mode 3 for each screen so nothing drawn or set
        // earlier carries into the next image.
        platform::video::reset();
        platform::video::setMode(3);
        platform::video::setCursorShape(0x26, 0x07);
        platform::video::setBlink(!screen.brightBackgrounds);
        screen.draw();
        platform::raster::Image image;
        platform::raster::render(image, true);
        std::vector<std::uint8_t> png = encodePng(image);
        std::string path = std::string(argv[1]) + "/" + screen.name + ".png";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // Checked after the write, so the first failure stops the run with status 1, leaving
        // earlier files in place.
        if (!out) {
            std::cerr << path << ": cannot write\n";
            return 1;
        }
    }
    return 0;
}
