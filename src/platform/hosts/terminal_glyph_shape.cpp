#include "platform/hosts/terminal_glyph_shape.h"
#include <algorithm>
#include <cstdlib>

namespace platform::terminal {
namespace {

// The weights were set by matching the hand-drawn fonts of real pictures
// (ArtWorx, iCEDraw and XBin files) against the standard font: letters and
// digits should come out as themselves, also when put at another letter's
// code, and mirrored ones as their mirror letter (b as d).
constexpr int kStretchedWeight = 16;   // per 1,024 of stretched difference
constexpr int kStretchedLimit = 400;
constexpr int kEighthWeight = 8;       // per pixel
constexpr int kHoleWeight = 160;       // per hole, up to 2
constexpr int kPieceWeight = 30;       // per piece, up to 3
constexpr int kAsymmetryWeight = 16;   // per 1,024 of asymmetry: an M is symmetric, an N is not

constexpr int kGridWidth = 10, kGridHeight = 18;  // the glyph with a blank pixel round it
using Grid = std::array<std::uint8_t, kGridWidth * kGridHeight>;

// Pieces of the grid's pixels that are `ink` (with `diagonal`, diagonal
// neighbours join); with `enclosedOnly` those touching the grid's edge are
// not counted.
int countPieces(const Grid& grid, int rows, bool ink, bool diagonal, bool enclosedOnly) {
    Grid seen{};
    std::array<int, kGridWidth * kGridHeight> stack{};
    int count = 0;
    for (int start = 0; start < kGridWidth * rows; ++start) {
        if (seen[start] || (grid[start] != 0) != ink) continue;
        int top = 0;
        stack[top++] = start;
        seen[start] = 1;
        bool edge = false;
        while (top > 0) {
            const int at = stack[--top];
            const int x = at % kGridWidth, y = at / kGridWidth;
            if (x == 0 || y == 0 || x == kGridWidth - 1 || y == rows - 1) edge = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (!diagonal && dx != 0 && dy != 0)) continue;
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= kGridWidth || ny >= rows) continue;
                    const int n = ny * kGridWidth + nx;
                    if (seen[n] || (grid[n] != 0) != ink) continue;
                    seen[n] = 1;
                    stack[top++] = n;
                }
        }
        if (!enclosedOnly || !edge) ++count;
    }
    return count;
}

// [1 2 1] x [1 2 1] over a width x height array, into one with a cell more
// on every side.
template <class In, class Out> void blur(const In& in, int width, int height, double scale, Out& out) {
    for (int y = -1; y <= height; ++y)
        for (int x = -1; x <= width; ++x) {
            double sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
                    sum += in[static_cast<std::size_t>(sy * width + sx)] * (dx ? 1 : 2) * (dy ? 1 : 2);
                }
            out[static_cast<std::size_t>((y + 1) * (width + 2) + x + 1)] =
                static_cast<typename Out::value_type>(sum * scale + 0.5);
        }
}

template <class A> int difference(const A& a, const A& b) {
    int d = 0;
    for (std::size_t i = 0; i < a.size(); ++i) d += std::abs(a[i] - b[i]);
    return d;
}

}  // namespace

GlyphShape shapeOf(const std::uint8_t* rows, int height) {
    GlyphShape s;
    Grid grid{};
    std::array<std::uint8_t, 8 * 16> pixels{};
    int left = 8, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 8; ++x)
            if ((rows[y] >> (7 - x)) & 1) {
                pixels[static_cast<std::size_t>(y * 8 + x)] = 1;
                grid[static_cast<std::size_t>((y + 1) * kGridWidth + x + 1)] = 1;
                ++s.coarse[static_cast<std::size_t>(y * 4 / height * 2 + x / 4)];
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    blur(pixels, 8, height, 1.0, s.blur);
    if (right >= 0) {
        constexpr int NW = GlyphShape::kNormWidth, NH = GlyphShape::kNormHeight;
        const double w = right - left + 1, h = bottom - top + 1;
        std::array<double, NW * NH> cover{};
        for (int j = 0; j < NH; ++j)
            for (int i = 0; i < NW; ++i) {
                const double x0 = left + i * w / NW, x1 = left + (i + 1) * w / NW;
                const double y0 = top + j * h / NH, y1 = top + (j + 1) * h / NH;
                double inked = 0;
                for (int y = static_cast<int>(y0); y < y1; ++y)
                    for (int x = static_cast<int>(x0); x < x1; ++x)
                        if (pixels[static_cast<std::size_t>(y * 8 + x)])
                            inked += (std::min<double>(x + 1, x1) - std::max<double>(x, x0)) *
                                     (std::min<double>(y + 1, y1) - std::max<double>(y, y0));
                cover[static_cast<std::size_t>(j * NW + i)] = inked / ((x1 - x0) * (y1 - y0));
            }
        blur(cover, NW, NH, 64.0, s.norm);
        for (int j = 0; j < NH + 2; ++j)
            for (int i = 0; i < (NW + 2) / 2; ++i)
                s.asymmetry += std::abs(s.norm[static_cast<std::size_t>(j * (NW + 2) + i)] -
                                        s.norm[static_cast<std::size_t>(j * (NW + 2) + NW + 1 - i)]);
    }
    s.parts = countPieces(grid, height + 2, true, true, false);
    s.holes = countPieces(grid, height + 2, false, false, true);
    return s;
}

int shapeDistance(const GlyphShape& a, const GlyphShape& b) {
    const int stretched = (difference(a.norm, b.norm) * kStretchedWeight +
                           std::abs(a.asymmetry - b.asymmetry) * kAsymmetryWeight) / 1024;
    return difference(a.blur, b.blur) + std::min(stretched, kStretchedLimit) +
           difference(a.coarse, b.coarse) * kEighthWeight + kHoleWeight * std::min(std::abs(a.holes - b.holes), 2) +
           kPieceWeight * std::min(std::abs(a.parts - b.parts), 3);
}

}  // namespace platform::terminal
