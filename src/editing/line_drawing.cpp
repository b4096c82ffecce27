/*
 * Turns the cell under the cursor into a box character with one more arm, merged with the strokes
 * it already shows. joinLine looks the cell's character up in kStyles and kCrosses to find its
 * style row and shape entry. It then gives the strokes along the drawn axis the weight of the
 * style from currentLineStyle, picks the shape that has the added arm, and writes it with the
 * current attribute. neighbourConnects lets a straight stroke that turns check the cell beyond it.
 * lastLineDirection carries the previous move from one call to the next.
 */
#include "editing/line_drawing.h"
#include <initializer_list>
#include "core/canvas.h"

std::uint8_t lastLineDirection = NoDirection;

namespace {

// Entries 1-10 of each style: the corners (top-left, top-right, bottom-left,
// bottom-right), horizontal, vertical, and the T shapes open to the right,
// left, up and down. Index 0 of each row is unused.
constexpr std::uint8_t kStyles[5][11] = {
    {},
    {0, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC3, 0xB4, 0xC1, 0xC2},
    {0, 0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3, 0xC6, 0xB5, 0xCF, 0xD1},
    {0, 0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA, 0xC7, 0xB6, 0xD0, 0xD2},
    {0, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xCC, 0xB9, 0xCA, 0xCB},
};
// The four-armed character of each style, indexed 1-4 like the rows of kStyles.
constexpr std::uint8_t kCrosses[5] = {0, 0xC5, 0xD8, 0xD7, 0xCE};
// The row joinLine gives a character found in kCrosses; it sits one past the four styles so it
// cannot be taken for one.
constexpr int kCrossTable = 5;

enum Entry : int {
    TopLeft = 1, TopRight, BottomLeft, BottomRight, Horizontal, Vertical,
    OpenRight, OpenLeft, OpenUp, OpenDown
};

bool isOneOf(std::uint8_t ch, std::initializer_list<std::uint8_t> set) {
    for (std::uint8_t c : set)
        if (c == ch) return true;
    return false;
}

// 1 when the neighbour on the given side of (column, line) connects to it,
// 0 when it does not, -1 when that neighbour lies outside the canvas.
int neighbourConnects(int side, int column, int line) {
    // Only single-line characters with an arm towards the cell connect.
    switch (side) {
        case Leftward:
            // Columns and lines are 1-based, so column 1 has no left neighbour and column
            // canvasWidth has no right one.
            if (column <= 1) return -1;
            return isOneOf(canvasCell(column - 1, line).ch, {0xDA, 0xC0, 0xC4, 0xC3, 0xC1, 0xC2});
        case Rightward:
            if (column >= canvasWidth) return -1;
            return isOneOf(canvasCell(column + 1, line).ch, {0xBF, 0xD9, 0xC4, 0xB4, 0xC1, 0xC2});
        case Upward:
            if (line <= 1) return -1;
            return isOneOf(canvasCell(column, line - 1).ch, {0xDA, 0xBF, 0xB3, 0xC3, 0xB4, 0xC2});
        default:
            if (line >= canvasLines) return -1;
            return isOneOf(canvasCell(column, line + 1).ch, {0xC0, 0xD9, 0xB3, 0xC3, 0xB4, 0xC1});
    }
}

}  // namespace

int currentLineStyle() {
    switch (editorState.fkeySet) {
        case 2: return 4;
        case 3: return 2;
        case 4: return 3;
        default: return 1;
    }
}

void joinLine(int arm, int cameFrom) {
    const int column = viewport.scrollX + viewport.cursorX;
    const int line = viewport.scrollY + viewport.cursorY;
    Cell& cell = canvasCell(column, line);
    const std::uint8_t c = cell.ch;

    // Classify: the last table holding the character wins.
    int q = 0, r = 0;
    // q ends as the style row (1-4, kCrossTable for a cross, 0 when no table holds the character)
    // and r as the entry. The crosses are searched last, so a cross match overrides any earlier
    // one.
    for (int style = 1; style <= 4; ++style)
        for (int entry = 1; entry <= 10; ++entry)
            if (kStyles[style][entry] == c) q = style, r = entry;
    for (int style = 1; style <= 4; ++style)
        if (kCrosses[style] == c) q = kCrossTable, r = style;

    const int s = currentLineStyle();
    const bool vertical = arm == Downward || arm == Upward;
    if (q >= 1 && q <= 4) {
        // The strokes along the drawn axis take the weight of the current style.
        if (vertical) {
            // Styles 1 and 2 have single vertical strokes and 3 and 4 double ones, so a shift of
            // two swaps only the vertical weight. Example: a double cell (q 4) drawn vertically in
            // single style (s 1) becomes q 2, which keeps its double horizontal stroke.
            if ((s == 1 || s == 2) && (q == 3 || q == 4)) q -= 2;
            else if ((s == 3 || s == 4) && (q == 1 || q == 2)) q += 2;
        } else {
            // Odd styles are single across and even ones double, so a shift of one swaps only the
            // horizontal weight. Example: q 3 drawn horizontally in style 2 becomes q 4.
            if ((s == 1 || s == 3) && (q == 2 || q == 4)) q -= 1;
            else if ((s == 2 || s == 4) && (q == 1 || q == 3)) q += 1;
        }
    }

    std::uint8_t result;
    // A character in no table becomes a plain straight stroke of the current style along the drawn
    // axis. A cross stays a cross but takes the current style.
    if (q == 0 || q == kCrossTable) {
        result = kStyles[s][vertical ? Vertical : Horizontal];
        if (q == kCrossTable) result = kCrosses[s];
    } else {
        const std::uint8_t* t = kStyles[q];
        // A straight line turned: the far side keeps its arm only if something
        // there connects. Without that neighbour the character stays.
        auto turn = [&](int side, int joined, int corner) -> std::uint8_t {
            // Off the canvas (-1) the lambda returns the original character c rather than a row
            // entry, so the reweighting above is dropped as well.
            const int connects = neighbourConnects(side, column, line);
            if (connects < 0) return c;
            return t[connects ? joined : corner];
        };
        result = t[r];
        // The one T entry that lacks this arm (OpenDown for Up, OpenUp for Down, OpenRight for
        // Left, OpenLeft for Right) becomes the row's cross. A corner that lacks the arm becomes a
        // T, and a straight stroke running across the arm turns.
        switch (arm) {
            case Upward:
                if (r == TopLeft) result = t[OpenRight];
                else if (r == TopRight) result = t[OpenLeft];
                else if (r == OpenDown) result = kCrosses[q];
                else if (r == Horizontal) {
                    // Example: a Horizontal cell that gains an Up arm after a move from the left
                    // becomes OpenUp if its left neighbour connects and BottomLeft if it does not.
                    // At column 1 it stays unchanged.
                    if (cameFrom == Leftward) result = turn(Leftward, OpenUp, BottomLeft);
                    else if (cameFrom == Rightward) result = turn(Rightward, OpenUp, BottomRight);
                    else result = t[OpenUp];
                }
                break;
            case Downward:
                if (r == BottomLeft) result = t[OpenRight];
                else if (r == BottomRight) result = t[OpenLeft];
                else if (r == OpenUp) result = kCrosses[q];
                else if (r == Horizontal) {
                    if (cameFrom == Leftward) result = turn(Leftward, OpenDown, TopLeft);
                    else if (cameFrom == Rightward) result = turn(Rightward, OpenDown, TopRight);
                    else result = t[OpenDown];
                }
                break;
            case Leftward:
                if (r == TopLeft) result = t[OpenDown];
                else if (r == BottomLeft) result = t[OpenUp];
                else if (r == OpenRight) result = kCrosses[q];
                else if (r == Vertical) {
                    if (cameFrom == Upward) result = turn(Upward, OpenLeft, TopRight);
                    else if (cameFrom == Downward) result = turn(Downward, OpenLeft, BottomRight);
                    else result = t[OpenLeft];
                }
                break;
            default:  // Rightward
                if (r == TopRight) result = t[OpenDown];
                else if (r == BottomRight) result = t[OpenUp];
                else if (r == OpenLeft) result = kCrosses[q];
                else if (r == Vertical) {
                    if (cameFrom == Upward) result = turn(Upward, OpenRight, TopLeft);
                    else if (cameFrom == Downward) result = turn(Downward, OpenRight, BottomLeft);
                    else result = t[OpenRight];
                }
                break;
        }
    }
    // The attribute is replaced along with the character, so a joined cell takes
    // editorState.currentAttr.
    cell = Cell{result, editorState.currentAttr};
}

void resetLineDrawing() { lastLineDirection = NoDirection; }
