/*
 * Turns pipe-code text into screen cells and copies them into text memory at 1-based positions.
 * pipeToCells does all the parsing, starting from attribute 7. writePipe and writePrompt place its
 * cells, writePrompt also blanking the rest of the row, and both can put the hardware cursor right
 * after the text. Copies are clipped only at the end of text memory.
 */
#include "console/pipe_text.h"
#include <algorithm>
#include <span>
#include "platform/video.h"

namespace {

constexpr int kScreenCells = platform::video::kColumns * platform::video::kMaxRows;

// The number a pipe code's digits give; anything but digits gives 0.
int codeValue(std::string_view digits) {
    int value = 0;
    for (char d : digits) {
        if (d < '0' || d > '9') return 0;
        value = value * 10 + (d - '0');
    }
    return value;
}

// Values 0-15 set the foreground and 16-31 set the whole background nibble, bit 7 included; other
// values change nothing. For example, "|B9" gives 25, which puts 0x90 in the top nibble.
void applyColourValue(std::uint8_t& attr, int value) {
    if (value < 16)
        attr = static_cast<std::uint8_t>((attr & 0xF0) | value);
    else if (value < 32)
        attr = static_cast<std::uint8_t>(((value - 16) << 4) | (attr & 0x0F));
}

// The text memory's cells from (x, y) on, as many of count as come before
// its end (none when (x, y) is off the screen).
std::span<Cell> screenFrom(int x, int y, int count) {
    // start is a 0-based cell offset; the span shrinks to what is left before the end of text
    // memory.
    const int start = (y - 1) * platform::video::kColumns + (x - 1);
    if (start < 0 || start >= kScreenCells || count <= 0) return {};
    return {platform::video::textMemory() + start, static_cast<std::size_t>(std::min(count, kScreenCells - start))};
}

// Copies cells into the text memory from (x, y) on, never past its end.
void copyToScreen(const Cell* cells, int count, int x, int y) {
    const std::span<Cell> screen = screenFrom(x, y, count);
    std::copy_n(cells, screen.size(), screen.begin());
}

}  // namespace

std::string pipeLiteral(std::string_view text) {
    std::string literal;
    for (char c : text) {
        literal += c;
        // "a|b" becomes "a||b", which pipeToCells reads back as a, bar, b.
        if (c == '|') literal += '|';
    }
    return literal;
}

std::vector<Cell> pipeToCells(std::string_view text) {
    std::vector<Cell> cells;
    std::uint8_t attr = 7;
    std::size_t i = 0;
    // Parsing stops once kMaxPipeCells cells are made, however much text is left.
    while (i < text.size() && cells.size() < kMaxPipeCells) {
        const char c = text[i];
        // A bar among the last two characters is shown as itself, since a code needs two more
        // characters.
        if (c == '|' && i + 2 < text.size()) {
            const char first = text[i + 1];
            if (first == 'A' || first == 'a') {
                // The byte after "|A" is taken raw as the whole attribute.
                attr = static_cast<std::uint8_t>(text[i + 2]);
                i += 3;
            } else if (first == '|') {
                cells.push_back(Cell{'|', attr});
                i += 2;
            } else if (first == 'B' || first == 'b') {
                applyColourValue(attr, codeValue(text.substr(i + 2, 1)) + 16);
                i += 3;
            } else {
                // Any other two characters are read as a number, and non-digits give 0, so "|x1"
                // sets foreground 0.
                applyColourValue(attr, codeValue(text.substr(i + 1, 2)));
                i += 3;
            }
            continue;
        }
        cells.push_back(Cell{static_cast<std::uint8_t>(c), attr});
        ++i;
    }
    return cells;
}

void placeCursor(int x, int y) { platform::video::setCursorPosition(x - 1, y - 1); }

void writePipe(std::string_view text, int x, int y, bool placeCursorAfter) {
    const std::vector<Cell> cells = pipeToCells(text);
    copyToScreen(cells.data(), static_cast<int>(cells.size()), x, y);
    if (placeCursorAfter) {
        showCursor(true);
        placeCursor(std::min(x + static_cast<int>(cells.size()), platform::video::kColumns), y);
    }
}

void writePrompt(std::string_view text, int x, int y, bool placeCursorAfter) {
    std::vector<Cell> cells = pipeToCells(text);
    // room counts the columns from x through 80: x = 75 gives 6. The cells are then cut or padded
    // with blankCell to exactly that many.
    const int room = std::max(0, platform::video::kColumns - x + 1);
    const int written = std::min(static_cast<int>(cells.size()), room);
    cells.resize(static_cast<std::size_t>(room), blankCell);  // cut, then blank to column 80
    copyToScreen(cells.data(), room, x, y);
    if (placeCursorAfter) {
        showCursor(true);
        // The cursor goes after the written text, not after the blank padding.
        placeCursor(std::min(x + written, platform::video::kColumns), y);
    }
}

void writeAt(int x, int y, std::uint8_t attr, std::string_view text) {
    // Straight onto the screen: the status bar's fields are written for every typed key.
    const std::span<Cell> screen =
        screenFrom(x, y, static_cast<int>(std::min<std::size_t>(text.size(), platform::video::kColumns)));
    for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = Cell{static_cast<std::uint8_t>(text[i]), attr};
}

void showCursor(bool on) {
    if (on)
        setCursorShape(0x05, 0x06);
    else
        setCursorShape(0x26, 0x07);
}

void setCursorShape(std::uint8_t start, std::uint8_t end) { platform::video::setCursorShape(start, end); }
