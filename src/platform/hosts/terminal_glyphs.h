#pragma once
#include <array>
#include <cstdint>
#include <vector>

// A terminal cannot load a font: it shows every code as its standard code
// page 437 glyph. When the VGA holds another font (the ArtWorx look, a font
// of a picture, the font editor at work), each code is shown as the standard
// glyph nearest in shape to the glyph the VGA holds for it.
namespace platform::terminal {

// For each code, the code of the standard glyph nearest to its glyph in the
// font (256 glyphs 32 bytes apart, as in the VGA's character generator;
// height 8, otherwise taken as 16); the code itself when its
// standard glyph is among the nearest. Glyphs are matched again only when
// they changed since the last call.
//
// Distance: the glyphs are compared through their 2x2 pixel sums (the sum of
// absolute differences), so a dithered shading is near a shade block rather
// than near a glyph that happens to share some of its pixels; it is 0 only
// for equal glyphs.
class GlyphMatcher {
public:
    const std::array<std::uint8_t, 256>& nearestStandard(const std::uint8_t* font, int fontHeight);

    // The 2x2 pixel sums of a glyph, 9 across and height + 1 down.
    using Shape = std::array<std::uint8_t, 9 * 17>;

private:
    int height_ = 0;
    std::vector<Shape> standardShapes_;
    std::vector<std::uint8_t> glyphs_;     // 256 x height_, as last matched
    std::array<std::uint8_t, 256> codes_{};
};

}  // namespace platform::terminal
