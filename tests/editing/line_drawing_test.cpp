/*
 * Drives line-drawing mode through key presses on an 80 by 100 canvas. Each case clears the
 * canvas, lays down starting cells, picks a function-key set and an attribute, turns the mode on
 * with Ctrl+K, replays a string of moves and checks the box characters and attributes left behind.
 * The cases cover single and double line sets, joins with lines already on the canvas, closing a
 * box, and a non-arrow key breaking the line.
 */
#include "editing/line_drawing.h"
#include <vector>
#include "editing_fixture.h"

namespace {

using LineDrawingTest = EditingTest;

struct Placed {
    int column, line;
    std::uint8_t ch;
};

// Any letter other than U, D, L or R falls through to End, so an 'E' in a move string jumps to the
// last column instead of drawing.
std::uint16_t codeOf(char move) {
    switch (move) {
        case 'U': return key::Up;
        case 'D': return key::Down;
        case 'L': return key::Left;
        case 'R': return 0x4D00;   // keypad Right draws like the grey one
        default: return key::End;  // 'E'
    }
}

TEST_F(LineDrawingTest, ArrowSequencesDrawAndJoinBoxCharacters) {
    struct Case {
        const char* name;
        int fkeySet;
        std::vector<Placed> before;
        int column, line;
        const char* moves;
        std::vector<Placed> after;
    };
    const Case cases[] = {
        {"right, right, right, down, left", 1, {}, 10, 5, "RRRDL",
         {{10, 5, ' '}, {11, 5, 0xC4}, {12, 5, 0xC4}, {13, 5, 0xBF}, {13, 6, 0xD9}, {12, 6, 0xC4}}},
        {"set 7 draws single lines", 7, {}, 10, 5, "RRRDL",
         {{11, 5, 0xC4}, {13, 5, 0xBF}, {13, 6, 0xD9}, {12, 6, 0xC4}}},
        {"set 2 draws double lines", 2, {}, 10, 5, "RRRDL",
         {{11, 5, 0xCD}, {12, 5, 0xCD}, {13, 5, 0xBB}, {13, 6, 0xBC}, {12, 6, 0xCD}}},
        {"set 2, before the turn back", 2, {}, 10, 5, "RRRD", {{13, 5, 0xBB}, {13, 6, 0xBA}}},
        {"set 3: double horizontal", 3, {}, 10, 5, "RRD", {{11, 5, 0xCD}, {12, 5, 0xB8}, {12, 6, 0xB3}}},
        {"set 4: double vertical", 4, {}, 10, 5, "RRD", {{11, 5, 0xC4}, {12, 5, 0xB7}, {12, 6, 0xBA}}},
        {"turn beside a connecting line gives a T", 1, {{14, 5, 0xC4}}, 10, 5, "RRRD",
         {{13, 5, 0xC2}}},
        {"turn beside a double line gives a corner", 1, {{14, 5, 0xCD}}, 10, 5, "RRRD",
         {{13, 5, 0xBF}}},
        {"moving onto a vertical line", 1, {{12, 5, 0xB3}}, 11, 5, "R", {{12, 5, 0xB4}}},
        {"crossing a vertical line", 1, {{12, 5, 0xB3}}, 11, 5, "RR", {{12, 5, 0xC5}, {13, 5, 0xC4}}},
        {"set 1 down into a double line", 1, {{10, 6, 0xCD}}, 10, 5, "D", {{10, 6, 0xCF}}},
        {"set 2 over a single cross", 2, {{12, 5, 0xC5}}, 11, 5, "RR", {{12, 5, 0xCE}}},
        {"a letter is overwritten", 1, {{11, 5, 'A'}}, 10, 5, "R", {{11, 5, 0xC4}}},
        {"turning up at column 1 keeps the line", 1, {}, 3, 5, "LLU", {{1, 5, 0xC4}, {1, 4, 0xB3}}},
        {"a box closes with one more move", 1, {}, 10, 5, "RRRDDLLLUUR",
         {{10, 5, 0xDA}, {13, 5, 0xBF}, {10, 7, 0xC0}, {13, 7, 0xD9}, {10, 6, 0xB3}, {11, 7, 0xC4}}},
        {"a non-arrow key breaks the line", 1, {}, 10, 5, "RELL", {{80, 5, ' '}, {79, 5, 0xC4}, {78, 5, 0xC4}}},
    };
    start(80, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearCanvas();
        // Starting cells get attribute 0x4F, so the later check for 0x1E shows that drawing
        // replaced the attribute as well as the character.
        for (const Placed& p : c.before) canvasCell(p.column, p.line) = Cell{p.ch, 0x4F};
        editorState.fkeySet = static_cast<std::uint8_t>(c.fkeySet);
        editorState.currentAttr = 0x1E;
        place(c.column, c.line);
        press(key::CtrlK);
        ASSERT_EQ(drawMode, LineDraw);
        for (const char* m = c.moves; *m; ++m) press(codeOf(*m));
        for (const Placed& p : c.after) {
            EXPECT_EQ(canvasCell(p.column, p.line).ch, p.ch) << "column " << p.column << " line " << p.line;
            // A blank expectation marks a cell the line must leave alone, such as the starting
            // cell or the cell End jumped to, so its attribute is not checked.
            if (p.ch != ' ') {
                EXPECT_EQ(canvasCell(p.column, p.line).attr, 0x1E);
            }
        }
        EXPECT_EQ(redrawRequest, CanvasRedraw);
        // Ctrl+K toggles the mode back off, so the next case starts in normal drawing.
        press(key::CtrlK);
        EXPECT_EQ(drawMode, NormalDraw);
    }
}

}  // namespace
