/*
 * Builds the program's built-in font file from two text tables. fontFromTable parses lines of the
 * form CHAR|row|row|... into LetterGlyph cells and converts each code point to code page 437. For
 * outline fonts it also turns box-drawing characters into outline part letters according to their
 * place in the letter. shippedFontFile writes three fonts from these tables into TDF bytes with
 * writeTdf: block, colour and outline. findFonts reads those bytes back with readTdf like any
 * other file.
 */
#include "letters/shipped_fonts.h"
#include <algorithm>
#include "letters/letter_setting.h"
#include "platform/cp437.h"
#include "saving/tdf_writer.h"

namespace {

// Half-block letters, three lines high; the colour font takes the same shapes.
constexpr std::string_view kBlockLetters = R"(A|█▀█|█▀█|▀ ▀
B|█▀▄|█▀▄|▀▀ 
C|█▀▀|█  |▀▀▀
D|█▀▄|█ █|▀▀ 
E|█▀▀|█▀▀|▀▀▀
F|█▀▀|█▀▀|▀  
G|█▀▀|█ █|▀▀▀
H|█ █|█▀█|▀ ▀
I|█|█|▀
J|▀▀█|  █|▀▀ 
K|█ █|█▀▄|▀ ▀
L|█  |█  |▀▀▀
M|█▀▄▀█|█ ▀ █|▀   ▀
N|█▄ █|█ ▀█|▀  ▀
O|█▀█|█ █|▀▀▀
P|█▀█|█▀▀|▀  
Q|█▀█|█ █|▀▀▄
R|█▀█|█▀▄|▀ ▀
S|█▀▀|▀▀█|▀▀▀
T|▀█▀| █ | ▀ 
U|█ █|█ █|▀▀▀
V|█ █|▀▄▀| ▀ 
W|█ █ █|█▄█▄█| ▀ ▀ 
X|▀▄▀|▄▀▄|▀ ▀
Y|█ █|▀█▀| ▀ 
Z|▀▀█|▄▀ |▀▀▀
0|█▀█|█ █|▀▀▀
1|▀█ | █ |▀▀▀
2|▀▀█|█▀▀|▀▀▀
3|▀▀█| ▀█|▀▀▀
4|█ █|▀▀█|  ▀
5|█▀▀|▀▀█|▀▀▀
6|█▀▀|█▀█|▀▀▀
7|▀▀█|  █|  ▀
8|█▀█|█▀█|▀▀▀
9|█▀█|▀▀█|▀▀▀
!|█|▀|▀
?|▀▀█| █▀| ▀ 
.| | |▀
,| |▄|▀
:|▄|▄| 
-|  |▀▀|  
'|▀
)";

// Single-line letters, three lines high.
constexpr std::string_view kLineLetters = R"(A|┌─┐|├─┤|│ │
B|┌┐ |├┴┐|└─┘
C|┌──|│  |└──
D|┬─┐|│ │|┴─┘
E|┌──|├─ |└──
F|┌──|├─ |│  
G|┌──|│ ┬|└─┘
H|│ │|├─┤|│ │
I|┬|│|┴
J|  │|  │|└─┘
K|│┌┘|├┤ |│└┐
L|│  |│  |└──
M|┌┬┐|│││|│ │
N|┌┐│|│││|│└┘
O|┌─┐|│ │|└─┘
P|┌─┐|├─┘|│  
Q|┌─┐|│ │|└─┼
R|┌─┐|├┬┘|│└┐
S|┌──|└─┐|──┘
T|─┬─| │ | │ 
U|│ │|│ │|└─┘
V|│ │|│ │|└┬┘
W|│ │|│││|└┴┘
X|┐ ┌| ┼ |┘ └
Y|│ │|└┬┘| │ 
Z|──┐|┌─┘|└──
0|┌─┐|│ │|└─┘
1|─┐ | │ |─┴─
2|┌─┐|┌─┘|└──
3|──┐| ─┤|──┘
4|│ │|└─┤|  │
5|┌──|└─┐|└─┘
6|┌──|├─┐|└─┘
7|──┐|  │|  │
8|┌─┐|├─┤|└─┘
9|┌─┐|└─┤|──┘
!|│|│|∙
?|──┐| ┌┘| ∙ 
.| | |∙
,| | |┘
:|∙| |∙
-|  |──|  
'|│
)";

// The outline part ('A' + part) a box-drawing character stands for at its
// place in the letter; 0 when it is no part.
std::uint8_t outlinePart(char32_t c, bool firstRow, bool lastRow, bool firstColumn, bool lastColumn) {
    // -1 is never returned: each listed character sets a part, and any other character returns 0
    // at once.
    int part = -1;
    switch (c) {
        // A horizontal line is the top edge on the first row, the bottom edge on the last and an
        // inner line between them, so on the middle row of a three-row letter it becomes 'N'.
        case U'─': part = firstRow ? 0 : lastRow ? 1 : 13; break;
        // Likewise a vertical line is 'C' in the first column, 'D' in the last and 'P' between.
        case U'│': part = firstColumn ? 2 : lastColumn ? 3 : 15; break;
        case U'┌': part = 4; break;
        case U'┐': part = 5; break;
        case U'└': part = 6; break;
        case U'┘': part = 7; break;
        case U'├': part = 8; break;
        case U'┤': part = 9; break;
        case U'┬': part = 10; break;
        case U'┴': part = 11; break;
        case U'┼': part = 12; break;
        case U'∙': part = 16; break;
        case U'█': part = 17; break;
        default: return 0;
    }
    // 0 can mean no part, since every result is a capital from 'A' to 'R'.
    return static_cast<std::uint8_t>('A' + part);
}

}  // namespace

LetterFont fontFromTable(std::string_view name, LetterFontType type, int spacing, std::string_view table,
                         const std::vector<std::uint8_t>& rowColours) {
    LetterFont font;
    // Names longer than kLetterNameLength are cut.
    font.name = std::string(name.substr(0, kLetterNameLength));
    font.type = type;
    font.spacing = spacing;
    std::size_t at = 0;
    while (at < table.size()) {
        std::size_t end = table.find('\n', at);
        if (end == std::string_view::npos) end = table.size();
        const std::string_view line = table.substr(at, end - at);
        // at moves past the newline; on a last line with no newline it becomes size + 1, which
        // ends the loop.
        at = end + 1;
        if (line.size() < 2 || line[1] != '|') continue;
        const auto ch = static_cast<std::uint8_t>(line[0]);
        // Characters outside the font's letter range are skipped, with no glyph made for them.
        if (ch < kLetterFirst || ch >= kLetterFirst + kLetterCount) continue;
        // The rows as code points.
        std::vector<std::u32string> rows(1);
        std::size_t i = 2;
        while (i < line.size()) {
            // Reads the code point at i and moves i past it, so each multi-byte block or box
            // character takes one column.
            const char32_t c = platform::cp437::nextCodePoint(line, i);
            if (c == U'|')
                rows.emplace_back();
            else
                rows.back().push_back(c);
        }
        LetterGlyph glyph;
        // One row per '|'-separated part, capped at kLetterMaxHeight: "I|█|█|▀" gives three rows
        // one column wide.
        glyph.height = std::min<int>(static_cast<int>(rows.size()), kLetterMaxHeight);
        for (const std::u32string& row : rows) glyph.width = std::max<int>(glyph.width, static_cast<int>(row.size()));
        // The widest row sets the width, clamped to 1..kLetterMaxWidth, and shorter rows leave
        // undrawn cells on their right.
        glyph.width = std::clamp(glyph.width, 1, kLetterMaxWidth);
        glyph.cells.assign(static_cast<std::size_t>(glyph.width * glyph.height), LetterCell{});
        for (int y = 0; y < glyph.height; ++y) {
            const std::u32string& row = rows[static_cast<std::size_t>(y)];
            const std::uint8_t attr =
                rowColours.empty() ? 7 : rowColours[std::min<std::size_t>(static_cast<std::size_t>(y), rowColours.size() - 1)];
            for (int x = 0; x < glyph.width && x < static_cast<int>(row.size()); ++x) {
                const char32_t c = row[static_cast<std::size_t>(x)];
                // A space stays an undrawn cell, so it becomes a hole where what lies beneath
                // shows.
                if (c == U' ') continue;
                // A code point with no code page 437 byte becomes '?'.
                std::uint8_t code = platform::cp437::fromUnicode(c).value_or('?');
                if (type == LetterFontType::Outline) {
                    const std::uint8_t part =
                        outlinePart(c, y == 0, y == glyph.height - 1, x == 0, x == glyph.width - 1);
                    // A character of an outline font that is no part keeps its byte and is drawn
                    // as itself.
                    if (part) code = part;
                }
                glyph.cells[static_cast<std::size_t>(y * glyph.width + x)] = {code, attr, true};
            }
        }
        // A repeated character replaces its earlier glyph.
        font.glyphs[static_cast<std::size_t>(ch - kLetterFirst)] = std::move(glyph);
    }
    return font;
}

std::vector<std::uint8_t> shippedFontFile() {
    // The fonts are written in this order, so chooseFont numbers them 1 to 3 in the built-in file.
    return writeTdf({
        fontFromTable("TESSBLOCK", LetterFontType::Block, 1, kBlockLetters),
        // Yellow to red, row by row.
        fontFromTable("TESSFIRE", LetterFontType::Colour, 1, kBlockLetters, {0x0E, 0x0C, 0x04}),
        fontFromTable("TESSLINE", LetterFontType::Outline, 1, kLineLetters),
    });
}
