#include "platform/hosts/terminal_glyphs.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "platform/standard_data.h"

namespace platform::terminal {
namespace {

constexpr int kPlaneStride = 32;
constexpr int kSumColumns = 9;  // 8 pixels, each 2x2 sum covering one more

using Shape = GlyphMatcher::Shape;

// Sums of the 2x2 pixel squares over the glyph padded by one pixel round it.
Shape shapeOf(const std::uint8_t* glyph, int height) {
    auto pixel = [&](int row, int column) {
        return row >= 0 && row < height && column >= 0 && column < 8 ? (glyph[row] >> (7 - column)) & 1 : 0;
    };
    Shape sums{};
    for (int r = 0; r <= height; ++r)
        for (int c = 0; c < kSumColumns; ++c)
            sums[static_cast<std::size_t>(r * kSumColumns + c)] =
                static_cast<std::uint8_t>(pixel(r - 1, c - 1) + pixel(r - 1, c) + pixel(r, c - 1) + pixel(r, c));
    return sums;
}

int shapeDistance(const Shape& a, const Shape& b) {
    int d = 0;
    for (std::size_t i = 0; i < a.size(); ++i) d += std::abs(a[i] - b[i]);
    return d;
}

const std::uint8_t* standardFont(int height) { return height == 8 ? vgaFont8x8 : vgaFont8x16; }

}  // namespace

const std::array<std::uint8_t, 256>& GlyphMatcher::nearestStandard(const std::uint8_t* plane, int fontHeight) {
    const int height = fontHeight == 8 ? 8 : 16;
    if (height != height_) {
        height_ = height;
        glyphs_.assign(static_cast<std::size_t>(256 * height), 0);
        std::copy_n(standardFont(height), 256 * height, glyphs_.begin());
        standardShapes_.clear();
        for (int c = 0; c < 256; ++c) {
            codes_[c] = static_cast<std::uint8_t>(c);
            standardShapes_.push_back(shapeOf(standardFont(height) + height * c, height));
        }
    }
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t* glyph = plane + kPlaneStride * c;
        std::uint8_t* matched = glyphs_.data() + height * c;
        if (std::memcmp(glyph, matched, static_cast<std::size_t>(height)) == 0) continue;
        std::memcpy(matched, glyph, static_cast<std::size_t>(height));
        const Shape shape = shapeOf(glyph, height);
        int best = c, bestDistance = shapeDistance(shape, standardShapes_[c]);
        for (int s = 0; s < 256 && bestDistance > 0; ++s) {
            const int d = shapeDistance(shape, standardShapes_[s]);
            if (d < bestDistance) {
                best = s;
                bestDistance = d;
            }
        }
        codes_[c] = static_cast<std::uint8_t>(best);
    }
    return codes_;
}

}  // namespace platform::terminal
