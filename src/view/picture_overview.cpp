/*
 * Builds a reduced image of the whole picture with a white box marking the part the editor window
 * shows, either as packed 0xRRGGBB pixels or as text cells made of half blocks. sampled turns
 * every cell into two colour samples, upper and lower half. Each sample mixes the cell's
 * foreground and background palette colours in the ratio of lit to unlit font dots in that half of
 * the glyph. place chooses a scale and centring for those samples on the target grid, and each
 * target dot then takes the average of the samples it covers. overviewPicture writes the dots as
 * colours directly, while overviewCells maps each dot to the nearest of the 16 palette colours and
 * pairs two dot rows into one cell.
 */
#include "view/picture_overview.h"
#include <algorithm>
#include <bit>
#include <vector>
#include "core/canvas.h"
#include "editing/half_block.h"
#include "platform/raster.h"
#include "platform/vga.h"

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb rgbOf(std::uint32_t colour) {
    // Splits a 0xRRGGBB value into its three 8-bit channels; packed puts them back together.
    return {static_cast<int>(colour >> 16 & 0xFF), static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour & 0xFF)};
}
std::uint32_t packed(Rgb c) {
    return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | static_cast<std::uint32_t>(c.b);
}

// The picture as samples: columns x 2 lines, each the colour a half cell
// shows on screen.
struct Samples {
    // height counts half lines, two per picture line.
    int width = 0, height = 0;
    std::vector<Rgb> colours;
    const Rgb& at(int x, int y) const {
        return colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

Samples sampled() {
    Samples samples;
    const PictureSize& picture = editorPage.file.picture;
    // Limits the picture size to 1..canvasWidth columns and at least one line, so an empty picture
    // still gives one column of two samples.
    const int columns = std::clamp<int>(picture.width, 1, canvasWidth);
    const int lines = std::clamp<int>(picture.height, 1, std::max(canvasLines, 1));
    samples.width = columns;
    samples.height = 2 * lines;
    samples.colours.resize(static_cast<std::size_t>(samples.width) * static_cast<std::size_t>(samples.height));
    Rgb palette[16];
    // Looks each attribute palette entry, masked to six bits, up in the DAC, so the samples use
    // the colours the screen actually shows.
    for (int c = 0; c < 16; ++c) palette[c] = rgbOf(platform::raster::dacColour(platform::vga::attributePalette(c) & 0x3F));
    const std::uint8_t* font = platform::vga::fontPlane();
    const int glyphHeight = platform::video::fontHeight(), half = glyphHeight / 2;
    const bool ice = editorState.iceColors != 0;
    // Sample rows for lines beyond canvasLines keep their default, which is black.
    for (int line = 0; line < lines && line < canvasLines; ++line) {
        const Cell* cells = canvas.line[line + 1];
        for (int column = 0; column < columns; ++column) {
            const Cell cell = cells != nullptr ? cells[column] : blankCell;
            const Rgb fore = palette[cell.attr & 0x0F];
            // With ice colours all four high bits select the background; otherwise only three do.
            const Rgb back = palette[ice ? cell.attr >> 4 : (cell.attr >> 4) & 0x07];
            // Each character's glyph occupies 32 bytes in the font plane.
            const std::uint8_t* glyph = font + static_cast<std::size_t>(cell.ch) * 32;
            for (int part = 0; part < 2; ++part) {
                int set = 0;
                // Counts the lit dots in one half of the glyph's scan lines. For a height of 16,
                // half is 8 and all is 64; with 48 dots lit, mix gives (f * 48 + b * 16) / 64,
                // three quarters foreground. For an odd height the last scan line is not counted.
                for (int scan = part * half; scan < (part + 1) * half; ++scan) set += std::popcount(glyph[scan]);
                const int all = 8 * half;
                const auto mix = [&](int f, int b) { return (f * set + b * (all - set)) / all; };
                samples.colours[static_cast<std::size_t>(2 * line + part) * static_cast<std::size_t>(columns) +
                                static_cast<std::size_t>(column)] = {mix(fore.r, back.r), mix(fore.g, back.g),
                                                                     mix(fore.b, back.b)};
            }
        }
    }
    return samples;
}

// The average of the samples in [x0, x1) x [y0, y1) (at least one).
Rgb average(const Samples& samples, int x0, int x1, int y0, int y1) {
    // When a dot covers less than one sample, its range comes out empty and is widened to the
    // sample it falls in.
    x1 = std::max(x1, x0 + 1);
    y1 = std::max(y1, y0 + 1);
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1 && y < samples.height; ++y)
        for (int x = x0; x < x1 && x < samples.width; ++x) {
            const Rgb& c = samples.at(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    // A range lying wholly past the samples counts nothing and yields black.
    if (n == 0) return {};
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

// The placing of samples on a grid of dots: each sample dotWidth x dotHeight
// of the grid's units before scaling by num / den; the picture's size and
// offset in dots.
struct Placing {
    long num = 1, den = 1;   // the scale
    int sampleWidth = 1, sampleHeight = 1;
    int width = 0, height = 0, left = 0, top = 0;
    // The first sample at or after dot d of the picture, across and down.
    int sampleX(long d) const { return static_cast<int>(d * den / (num * sampleWidth)); }
    int sampleY(long d) const { return static_cast<int>(d * den / (num * sampleHeight)); }
    int dotX(long s) const { return static_cast<int>(s * sampleWidth * num / den); }
    int dotY(long s) const { return static_cast<int>(s * sampleHeight * num / den); }
};

// across and down are the picture's size in grid units at scale 1. For example, 160 columns of
// 9-dot cells make across 1440, and 100 lines with 8-unit half lines make down 1600. In 640 x 480,
// 1440 * 480 is less than 1600 * 640, so height limits the scale to 480 / 1600. The picture is
// then 432 dots wide and starts at left 104.
Placing place(const Samples& samples, int sampleWidth, int sampleHeight, int width, int height) {
    Placing p;
    p.sampleWidth = sampleWidth;
    p.sampleHeight = sampleHeight;
    const long across = static_cast<long>(samples.width) * sampleWidth;
    const long down = static_cast<long>(samples.height) * sampleHeight;
    // The largest scale that fits: whole when the picture is smaller.
    if (across <= width && down <= height) {
        // A picture that already fits is enlarged by the largest whole factor: 80 x 50 units in
        // 160 x 100 gives 2.
        p.num = std::min(width / across, height / down);
        p.den = 1;
    } else if (across * height > down * width) {
        p.num = width;
        p.den = across;
    } else {
        p.num = height;
        p.den = down;
    }
    p.width = static_cast<int>(across * p.num / p.den);
    p.height = static_cast<int>(down * p.num / p.den);
    p.left = (width - p.width) / 2;
    p.top = (height - p.height) / 2;
    return p;
}

// The window's box in samples: its first column and half line, and past its last.
struct Box {
    int x0, y0, x1, y1;
};
Box windowBox(const Samples& samples) {
    const int rows = std::max<int>(layout.visibleRows, 1);
    return {std::clamp<int>(viewport.scrollX, 0, samples.width), std::clamp<int>(2 * viewport.scrollY, 0, samples.height),
            std::clamp<int>(viewport.scrollX + platform::video::kColumns, 0, samples.width),
            std::clamp<int>(2 * (viewport.scrollY + rows), 0, samples.height)};
}

}  // namespace

platform::video::ShownPicture overviewPicture(int width, int height) {
    platform::video::ShownPicture shown;
    shown.width = width;
    shown.height = height;
    // Starts black, which also remains as the border around a centred picture.
    shown.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    const Samples samples = sampled();
    const int cellWidth = platform::vga::eightDotCells() ? 8 : 9;
    // Samples are one cell wide (8 or 9 dots) and half a font height tall, which keeps the
    // overview's proportions those of the screen.
    const Placing p = place(samples, cellWidth, platform::video::fontHeight() / 2, width, height);
    for (int y = 0; y < p.height; ++y) {
        const int y0 = p.sampleY(y), y1 = p.sampleY(y + 1);
        std::uint32_t* row = &shown.pixels[static_cast<std::size_t>(p.top + y) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(p.left)];
        for (int x = 0; x < p.width; ++x) row[x] = packed(average(samples, p.sampleX(x), p.sampleX(x + 1), y0, y1));
    }
    // The window's box, a dot wide, on the dots of its outer samples.
    const Box box = windowBox(samples);
    // The right and bottom edges are kept at least level with the left and top edges, so even a
    // window smaller than one dot draws as a line one dot wide.
    const int left = p.left + p.dotX(box.x0), right = p.left + std::max(p.dotX(box.x1), p.dotX(box.x0) + 1) - 1;
    const int top = p.top + p.dotY(box.y0), bottom = p.top + std::max(p.dotY(box.y1), p.dotY(box.y0) + 1) - 1;
    // Clips to the image, because the box may reach its very edge.
    const auto dot = [&](int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            shown.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                0xFFFFFF;
    };
    for (int x = left; x <= right; ++x) {
        dot(x, top);
        dot(x, bottom);
    }
    for (int y = top; y <= bottom; ++y) {
        dot(left, y);
        dot(right, y);
    }
    return shown;
}

void overviewCells(Cell* cells, int columns, int rows) {
    std::fill_n(cells, static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), blankCell);
    const Samples samples = sampled();
    // One grid unit per sample across and down, on a grid twice as tall as the cell rows, since
    // each cell shows two dots.
    const Placing p = place(samples, 1, 1, columns, 2 * rows);
    Rgb palette[16];
    for (int c = 0; c < 16; ++c) palette[c] = rgbOf(platform::raster::dacColour(platform::vga::attributePalette(c) & 0x3F));
    // Picks the palette entry with the smallest squared RGB distance; a tie keeps the lower index.
    const auto nearest = [&](Rgb c) {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < 16; ++i) {
            const long dr = c.r - palette[i].r, dg = c.g - palette[i].g, db = c.b - palette[i].b;
            const long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    };
    const Box box = windowBox(samples);
    const int boxLeft = p.left + p.dotX(box.x0), boxRight = p.left + std::max(p.dotX(box.x1), p.dotX(box.x0) + 1) - 1;
    const int boxTop = p.top + p.dotY(box.y0), boxBottom = p.top + std::max(p.dotY(box.y1), p.dotY(box.y0) + 1) - 1;
    const auto onBox = [&](int x, int y) {
        return ((x == boxLeft || x == boxRight) && y >= boxTop && y <= boxBottom) ||
               ((y == boxTop || y == boxBottom) && x >= boxLeft && x <= boxRight);
    };
    const auto colourAt = [&](int x, int y) {
        // The box is drawn over the picture in colour 15.
        if (onBox(x, y)) return 15;
        // Dots outside the centred picture take colour 0.
        if (x < p.left || x >= p.left + p.width || y < p.top || y >= p.top + p.height) return 0;
        const int px = x - p.left, py = y - p.top;
        return nearest(average(samples, p.sampleX(px), p.sampleX(px + 1), p.sampleY(py), p.sampleY(py + 1)));
    };
    const bool ice = editorState.iceColors != 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // Cell row r takes dot rows 2r and 2r + 1 as its upper and lower halves.
            const HalfColours halves{static_cast<std::uint8_t>(colourAt(column, 2 * row)),
                                     static_cast<std::uint8_t>(colourAt(column, 2 * row + 1))};
            cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)] =
                cellForHalves(halves, ice, 0);
        }
}
