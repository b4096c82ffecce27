#include "platform/hosts/terminal_glyphs.h"
#include <algorithm>
#include <cstring>
#include "platform/cp437.h"
#include "platform/standard_data.h"

namespace platform::terminal {
namespace {

constexpr int kPlaneStride = 32;
// A glyph keeps its own code while it is nearer to its standard glyph than to
// any other character's, its own distance first lowered by this share, up to
// a limit: a glyph redrawn as something else entirely (a pattern where a
// circle was) is taken for what it shows.
constexpr int kOwnAdvantagePercent = 45;
constexpr int kOwnAdvantageLimit = 400;

// Bits 7-0 of a row: the pixels from `from` up to (not including) `to` set.
constexpr std::uint8_t span(int from, int to) { return static_cast<std::uint8_t>((0xFF >> from) & ~(0xFF >> to)); }

// The block elements code page 437 lacks, drawn at a font height: pixel
// rows are filled from `top` to `bottom` of the height in eighths, and
// the quadrants (one bit each: upper left 8, upper right 4, lower left 2,
// lower right 1) in halves.
struct BlockElement {
    char32_t codePoint;
    int top, bottom;     // eighths of the height, 0-8
    int left, right;     // pixels across, 0-8
    int quadrants = 0;   // when set, these quadrants instead
};
constexpr BlockElement kBlockElements[] = {
    {0x2581, 7, 8, 0, 8}, {0x2582, 6, 8, 0, 8}, {0x2583, 5, 8, 0, 8}, {0x2585, 3, 8, 0, 8},
    {0x2586, 2, 8, 0, 8}, {0x2587, 1, 8, 0, 8}, {0x2589, 0, 8, 0, 7}, {0x258A, 0, 8, 0, 6},
    {0x258B, 0, 8, 0, 5}, {0x258D, 0, 8, 0, 3}, {0x258E, 0, 8, 0, 2}, {0x258F, 0, 8, 0, 1},
    {0x2594, 0, 1, 0, 8}, {0x2595, 0, 8, 7, 8},
    {0x2596, 0, 0, 0, 0, 0b0010}, {0x2597, 0, 0, 0, 0, 0b0001}, {0x2598, 0, 0, 0, 0, 0b1000},
    {0x2599, 0, 0, 0, 0, 0b1011}, {0x259A, 0, 0, 0, 0, 0b1001}, {0x259B, 0, 0, 0, 0, 0b1110},
    {0x259C, 0, 0, 0, 0, 0b1101}, {0x259D, 0, 0, 0, 0, 0b0100}, {0x259E, 0, 0, 0, 0, 0b0110},
    {0x259F, 0, 0, 0, 0, 0b0111},
};

std::array<std::uint8_t, 16> blockRows(const BlockElement& b, int height) {
    std::array<std::uint8_t, 16> rows{};
    for (int y = 0; y < height; ++y) {
        if (b.quadrants) {
            const int upper = y < height / 2;
            const int leftBit = upper ? 8 : 2, rightBit = upper ? 4 : 1;
            rows[y] = static_cast<std::uint8_t>((b.quadrants & leftBit ? span(0, 4) : 0) |
                                                (b.quadrants & rightBit ? span(4, 8) : 0));
        } else if (y >= b.top * height / 8 && y < b.bottom * height / 8) {
            rows[y] = span(b.left, b.right);
        }
    }
    return rows;
}

const std::uint8_t* standardFont(int height) { return height == 8 ? vgaFont8x8 : vgaFont8x16; }

}  // namespace

LookalikeTable::LookalikeTable(int height) : height_(height) {
    for (int c = 0; c < 256; ++c)
        candidates_.push_back(
            {cp437::toUnicode(static_cast<std::uint8_t>(c)), shapeOf(standardFont(height) + height * c, height)});
    for (const BlockElement& b : kBlockElements)
        candidates_.push_back({b.codePoint, shapeOf(blockRows(b, height).data(), height)});
}

char32_t LookalikeTable::nearest(const std::uint8_t* glyph, std::uint8_t code) const {
    const std::uint8_t* standard = standardFont(height_) + height_ * code;
    if (std::memcmp(glyph, standard, static_cast<std::size_t>(height_)) == 0) return candidates_[code].codePoint;
    const GlyphShape shape = shapeOf(glyph, height_);
    const int own = shapeDistance(shape, candidates_[code].shape);
    std::size_t best = code;
    int bestDistance = own - std::min(own * kOwnAdvantagePercent / 100, kOwnAdvantageLimit);
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        if (i == code) continue;
        const int d = shapeDistance(shape, candidates_[i].shape);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return candidates_[best].codePoint;
}

const std::array<char32_t, 256>& GlyphMatcher::nearest(const std::uint8_t* plane, int fontHeight) {
    const int height = fontHeight == 8 ? 8 : 16;
    if (!table_ || table_->height() != height) {
        table_.emplace(height);
        glyphs_.assign(static_cast<std::size_t>(256 * height), 0);
        std::copy_n(standardFont(height), 256 * height, glyphs_.begin());
        for (int c = 0; c < 256; ++c) shown_[c] = cp437::toUnicode(static_cast<std::uint8_t>(c));
    }
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t* glyph = plane + kPlaneStride * c;
        std::uint8_t* matched = glyphs_.data() + height * c;
        if (std::memcmp(glyph, matched, static_cast<std::size_t>(height)) == 0) continue;
        std::memcpy(matched, glyph, static_cast<std::size_t>(height));
        shown_[c] = table_->nearest(glyph, static_cast<std::uint8_t>(c));
    }
    return shown_;
}

}  // namespace platform::terminal
