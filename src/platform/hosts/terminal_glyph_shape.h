#pragma once
#include <array>
#include <cstdint>

// The shape of a glyph (8 pixels across, 8 or 16 rows, one byte a row, bit 7
// the left pixel) as the terminal's look-alike choice compares it. Glyphs of
// fonts drawn by hand differ from the standard ones in width, position and
// stroke weight more than in form, so besides the pixels where they lie the
// shape holds the ink stretched to a common size, how symmetric that is
// (an M from an N) and the count of pieces and holes, which tells an H from a
// double exclamation mark of nearly the same pixels.
namespace platform::terminal {

struct GlyphShape {
    // The glyph blurred ([1 2 1] both ways, 0-16 a pixel), with the pixel
    // round it the blur reaches (and blank bytes to a multiple of 32, for
    // comparing them many at a time).
    static constexpr int kBlurWidth = 10, kBlurHeight = 18;
    std::array<std::uint8_t, 192> blur{};
    // The ink's extent stretched to kNormWidth x kNormHeight, each cell the
    // share of it inked (0-64), blurred as above (0-1024), with a cell round it.
    static constexpr int kNormWidth = 8, kNormHeight = 12;
    std::array<std::uint16_t, 144> norm{};  // (kNormWidth + 2) x (kNormHeight + 2), and blank
    // Pixels set in each eighth of the cell (halves across, quarters down).
    std::array<std::uint8_t, 8> coarse{};
    int asymmetry = 0;  // how far the stretched form is from its mirror image
    int parts = 0;  // pieces of ink (pixels touching, diagonally too)
    int holes = 0;  // pieces of background the ink encloses
};

GlyphShape shapeOf(const std::uint8_t* rows, int height);

// How unlike two shapes of the same height look: 0 for equal glyphs,
// growing with the ink one has where the other has none, in place, in the
// stretched form (up to a limit, so that blocky shapes whose extents differ
// are judged by where their ink lies) and by eighths of the cell, and with
// the difference in symmetry, pieces and holes.
int shapeDistance(const GlyphShape& glyph, const GlyphShape& candidate);

}  // namespace platform::terminal
