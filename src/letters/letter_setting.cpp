/*
 * Turns font glyphs into cells. setLetter maps each glyph cell according to the font type: a
 * colour font keeps its own colours, a block font takes the artist's colour, and an outline font
 * draws its parts through the kStyles table. setText places each letter's result into one larger
 * rectangle, row after row. outlineCharacter is the only reader of kStyles and keeps both indices
 * in range.
 */
#include "letters/letter_setting.h"
#include <algorithm>

namespace {

// Each style's characters for the parts A to R (see kOutlineParts).
constexpr std::uint8_t kStyles[kOutlineStyleCount][kOutlineParts] = {
    // single line
    {0xC4, 0xC4, 0xB3, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9, 0xC3, 0xB4, 0xC2, 0xC1, 0xC5, 0xC4, ' ', 0xB3, 0xF9, 0xDB},
    // double line
    {0xCD, 0xCD, 0xBA, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC, 0xCC, 0xB9, 0xCB, 0xCA, 0xCE, 0xCD, ' ', 0xBA, 0xF9, 0xDB},
    // rounded: single lines with soft corners
    {0xC4, 0xC4, 0xB3, 0xB3, '.', '.', '`', '\'', 0xC3, 0xB4, 0xC2, 0xC1, 0xC5, 0xC4, ' ', 0xB3, 0xF9, 0xDB},
    // blocks: half blocks on the edges, whole ones where lines meet
    {0xDF, 0xDC, 0xDD, 0xDE, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDF, ' ', 0xDB, 0xFE, 0xDB},
};

}  // namespace

const char* outlineStyleName(OutlineStyle style) {
    switch (style) {
        case OutlineStyle::Single: return "single line";
        case OutlineStyle::Double: return "double line";
        case OutlineStyle::Rounded: return "rounded";
        case OutlineStyle::Blocks: return "blocks";
    }
    // Reached only for a value outside the four enumerators, which a cast can produce.
    return "single line";
}

std::uint8_t outlineCharacter(OutlineStyle style, int part) {
    // Both indices are forced into range: style 5 reads style 1, and part 20 reads part 17.
    return kStyles[static_cast<int>(style) % kOutlineStyleCount][std::clamp(part, 0, kOutlineParts - 1)];
}

SetLetters setLetter(const LetterFont& font, const LetterGlyph& glyph, std::uint8_t attr, OutlineStyle style) {
    // Cells are pushed one for one in the glyph's order, so the set keeps the glyph's row-by-row
    // layout.
    SetLetters set{glyph.width, glyph.height, {}};
    set.cells.reserve(glyph.cells.size());
    for (const LetterCell& source : glyph.cells) {
        SetCell cell;
        const std::uint8_t ch = source.ch;
        if (!source.drawn) {
            // nothing drawn
        } else if (font.type == LetterFontType::Colour) {
            // A colour font ignores the artist's colour and the style; only a hard blank is
            // changed, into a space.
            cell = {{ch == kHardBlank ? std::uint8_t{' '} : ch, source.attr}, true};
        } else if (ch == kHardBlank) {
            cell = {{' ', attr}, true};
        } else if (ch == ' ') {
            // a plain space lets what lies beneath show
        } else if (font.type == LetterFontType::Outline && ch >= 'A' && ch < 'A' + kOutlineParts) {
            // Outline 'C' is part 2, so with style Double the cell takes kStyles[1][2] in the
            // artist's colour.
            cell = {{outlineCharacter(style, ch - 'A'), attr}, true};
        } else if (font.type == LetterFontType::Outline && ch == '@') {
            cell = {{' ', attr}, true};
        } else {
            cell = {{ch, attr}, true};
        }
        set.cells.push_back(cell);
    }
    return set;
}

// A space advances at least three columns: spacing 1 gives 3, and spacing 5 gives 5.
int spaceAdvance(const LetterFont& font) { return std::max(font.spacing, 3); }

SetLetters setText(const LetterFont& font, std::string_view text, std::uint8_t attr, OutlineStyle style) {
    struct Placed {
        int column, top;
        SetLetters letters;
    };
    std::vector<Placed> placed;
    const int rowHeight = font.height();
    int column = 0, top = 0, width = 0, rows = 1;
    for (const char c : text) {
        const auto ch = static_cast<std::uint8_t>(c);
        if (ch == '\n') {
            column = 0;
            top += rowHeight;
            ++rows;
        } else if (ch == ' ') {
            // Spaces place nothing and do not widen the set, so trailing spaces add no width and a
            // text of only spaces sets nothing.
            column += spaceAdvance(font);
        } else if (const LetterGlyph* glyph = font.glyph(ch)) {
            placed.push_back({column, top, setLetter(font, *glyph, attr, style)});
            // Width counts the letter itself but not the spacing after it.
            width = std::max(width, column + glyph->width);
            column += glyph->width + font.spacing;
        }
    }
    // Height is 0 when nothing was placed, so an empty text gives an empty set; otherwise every
    // '\n', even a trailing one, adds a row of rowHeight.
    SetLetters set{width, width > 0 ? rows * rowHeight : 0, {}};
    set.cells.assign(static_cast<std::size_t>(set.width * set.height), SetCell{});
    for (const Placed& p : placed)
        for (int row = 0; row < p.letters.height; ++row)
            for (int x = 0; x < p.letters.width; ++x)
                if (const SetCell& cell = p.letters.at(x, row); cell.drawn)
                    set.cells[static_cast<std::size_t>((p.top + row) * set.width + p.column + x)] = cell;
    return set;
}
