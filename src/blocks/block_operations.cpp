/*
 * Carries out the block commands' cell changes on the canvas inside a rectangle. Each
 * rectangle-wide operation walks the rectangle line by line, left to right, through forEachCell
 * and canvasCell, and changes each cell in place. takeParts and samePart split a cell into
 * character, whole attribute, foreground and background; blink is the opposite of the iCE colours
 * flag and goes to the colour helpers, so they know which part holds bit 7.
 */
#include "blocks/block_operations.h"
#include <algorithm>
#include <vector>
#include "console/text_helpers.h"
#include "core/canvas.h"

namespace {

// Last column and line covered, inclusive: a rectangle at left 3 with width 4 ends at column 6.
int rightOf(const BlockRect& rect) { return rect.left + rect.width - 1; }
int bottomOf(const BlockRect& rect) { return rect.top + rect.height - 1; }

template <typename Action>
void forEachCell(const BlockRect& rect, Action action) {
    for (int line = rect.top; line <= bottomOf(rect); ++line)
        for (int column = rect.left; column <= rightOf(rect); ++column) action(canvasCell(column, line));
}

// Only the character is checked, so a space with any colour counts as blank for alignment.
bool isSpace(const Cell& cell) { return cell.ch == 32; }

}  // namespace

// Parts apply in the order character, attribute, foreground, background; when AttributePart is
// set, the foreground and background steps copy colours the attribute already brought, so the
// result is the same.
void takeParts(Cell& cell, unsigned parts, Cell source, bool iceColors) {
    const bool blink = !iceColors;
    if (parts & CharacterPart) cell.ch = source.ch;
    if (parts & AttributePart) cell.attr = source.attr;
    if (parts & ForegroundPart) setForeground(cell.attr, foregroundColour(source.attr, blink), blink);
    if (parts & BackgroundPart) setBackground(cell.attr, backgroundColour(source.attr, blink), blink);
}

bool samePart(Cell a, Cell b, CellPart part, bool iceColors) {
    const bool blink = !iceColors;
    switch (part) {
        case CharacterPart: return a.ch == b.ch;
        case AttributePart: return a.attr == b.attr;
        case ForegroundPart: return foregroundColour(a.attr, blink) == foregroundColour(b.attr, blink);
        case BackgroundPart: return backgroundColour(a.attr, blink) == backgroundColour(b.attr, blink);
    }
    // Reached only for a value outside the four named parts, such as two part bits combined.
    return false;
}

void eraseRect(const BlockRect& rect) {
    forEachCell(rect, [](Cell& cell) { cell = blankCell; });
}

void fillRect(const BlockRect& rect, unsigned parts, Cell source, bool iceColors) {
    forEachCell(rect, [&](Cell& cell) { takeParts(cell, parts, source, iceColors); });
}

void replaceInRect(const BlockRect& rect, CellPart match, unsigned parts, Cell source, bool iceColors) {
    // The reference is copied before the walk, so cells changed earlier, the top-left one
    // included, don't change what later cells are compared with.
    const Cell reference = canvasCell(rect.left, rect.top);
    forEachCell(rect, [&](Cell& cell) {
        if (samePart(cell, reference, match, iceColors)) takeParts(cell, parts, source, iceColors);
    });
}

void alignText(const BlockRect& rect, TextAlignment alignment) {
    std::vector<Cell> text;
    for (int line = rect.top; line <= bottomOf(rect); ++line) {
        Cell* first = &canvasCell(rect.left, line);
        Cell* end = first + rect.width;
        Cell* textStart = std::find_if_not(first, end, isSpace);
        if (textStart == end) continue;
        // The reverse search stops at textStart, so it never crosses the first non-space cell;
        // base() gives one past the last non-space cell.
        Cell* textEnd = std::find_if_not(std::reverse_iterator(end), std::reverse_iterator(textStart), isSpace).base();
        // The text is copied out because the line is blanked before it is written back, and its
        // new place may overlap the old one.
        text.assign(textStart, textEnd);
        const int length = static_cast<int>(text.size());
        int offset = 0;
        // Example: width 10 and text length 3 give a centre offset of 5 - 1 = 4 and a right offset
        // of 7; Left keeps 0. Length never exceeds the width, so no offset is negative.
        if (alignment == TextAlignment::Centre)
            offset = rect.width / 2 - length / 2;
        else if (alignment == TextAlignment::Right)
            offset = rect.width - length;
        std::fill(first, end, blankCell);
        std::copy(text.begin(), text.end(), first + offset);
    }
}

void changeCase(const BlockRect& rect, CaseChange change) {
    // Invert sets both flags: a lower-case letter is raised first, and only otherwise is an
    // upper-case one lowered, so no letter changes twice.
    const bool toUpper = change != CaseChange::Lower;
    const bool toLower = change != CaseChange::Upper;
    forEachCell(rect, [&](Cell& cell) {
        if (toUpper && cell.ch >= 'a' && cell.ch <= 'z')
            cell.ch = static_cast<std::uint8_t>(cell.ch - 32);
        else if (toLower && cell.ch >= 'A' && cell.ch <= 'Z')
            cell.ch = static_cast<std::uint8_t>(cell.ch + 32);
    });
}

void outlineRect(const BlockRect& rect, const BoxCharacters& box, std::uint8_t attr) {
    const int right = rightOf(rect), bottom = bottomOf(rect);
    auto put = [attr](int column, int line, std::uint8_t ch) { canvasCell(column, line) = Cell{ch, attr}; };
    // A single-cell block has height 1 and so becomes one horizontal-line character.
    if (rect.height == 1) {
        for (int column = rect.left; column <= right; ++column) put(column, rect.top, box.horizontal);
        return;
    }
    if (rect.width == 1) {
        for (int line = rect.top; line <= bottom; ++line) put(rect.left, line, box.vertical);
        return;
    }
    // The edges leave out the corner cells; for a width or height of 2 these loops draw nothing
    // and only the corners appear.
    for (int column = rect.left + 1; column < right; ++column) {
        put(column, rect.top, box.horizontal);
        put(column, bottom, box.horizontal);
    }
    for (int line = rect.top + 1; line < bottom; ++line) {
        put(rect.left, line, box.vertical);
        put(right, line, box.vertical);
    }
    put(rect.left, rect.top, box.topLeft);
    put(right, rect.top, box.topRight);
    put(rect.left, bottom, box.bottomLeft);
    put(right, bottom, box.bottomRight);
}
