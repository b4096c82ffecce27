#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>
#include "platform/hosts/terminal_glyph_shape.h"

// A terminal cannot load a font: it shows characters in its own. When the
// VGA holds another font (the ArtWorx look, a font of a picture, the font
// editor at work), each code is shown as the character nearest in shape to
// the glyph the VGA holds for it: a standard code page 437 glyph, or one of
// the Unicode block elements code page 437 lacks (eighth blocks and
// quadrants, U+2581-U+259F), which terminals draw as well as the full and
// half blocks.
namespace platform::terminal {

// The characters a terminal shows, with their shapes at one font height.
class LookalikeTable {
public:
    explicit LookalikeTable(int height);  // 16 or 8
    int height() const { return height_; }

    // The character (a code point) to show for glyph (height bytes) at code:
    // the code's own standard glyph while the glyph is still near it, so an
    // edited letter stays that letter; else the character of nearest shape.
    // A glyph equal to its own standard glyph is always shown as itself.
    char32_t nearest(const std::uint8_t* glyph, std::uint8_t code) const;

private:
    struct Candidate {
        char32_t codePoint;
        GlyphShape shape;
    };
    int height_;
    std::vector<Candidate> candidates_;  // the 256 codes first, in order
};

// For each code, the character to show for its glyph in the font (256
// glyphs 32 bytes apart, as in the VGA's character generator; height 8,
// otherwise taken as 16). Glyphs are matched again only when they changed
// since the last call.
class GlyphMatcher {
public:
    const std::array<char32_t, 256>& nearest(const std::uint8_t* font, int fontHeight);

private:
    std::optional<LookalikeTable> table_;  // for the height last matched
    std::vector<std::uint8_t> glyphs_;  // 256 x height_, as last matched
    std::array<char32_t, 256> shown_{};
};

}  // namespace platform::terminal
