/*
 * Reads the text source of a screen image into a grid of cells and packs that grid into the codes
 * drawPacked decodes. parseScreenSource takes one size line, which creates the grid, and then
 * layer headers, each followed by exactly rows lines that readLayer applies to the grid.
 * packScreen emits the rows in order. It tracks the attribute the decoder will hold, so it writes
 * only changes, and it collapses equal cells into runs.
 */
#include "console/screen_source.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "platform/cp437.h"

namespace {

// Every parse fault ends here, with the message starting with the 1-based line number.
[[noreturn]] void fail(int lineNumber, const std::string& message) {
    throw std::runtime_error("line " + std::to_string(lineNumber) + ": " + message);
}

// Splits into lines without their line ends (LF or CR LF).
std::vector<std::string_view> splitLines(std::string_view text) {
    // A final line end adds no empty line: "a\nb\n" gives two lines, and empty text gives none.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Decodes one UTF-8 sequence from the front of text; false on a malformed one.
bool nextCodePoint(std::string_view& text, char32_t& out) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::uint8_t lead = byte(0);
    // The lead byte gives the length; 0 marks a continuation byte or an invalid lead.
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                       : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || text.size() < length) return false;
    // 0x7F >> length keeps the lead's payload bits: five for length 2, four for 3 and three for 4.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return false;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    text.remove_prefix(length);
    out = value;
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class Layer { Glyphs, Foreground, Background };

void readLayer(ScreenSource& screen, Layer layer, const std::vector<std::string_view>& lines,
               std::size_t first) {
    for (int row = 0; row < screen.rows; ++row) {
        int lineNumber = static_cast<int>(first) + row + 1;
        if (first + static_cast<std::size_t>(row) >= lines.size())
            fail(lineNumber, "the layer ends before its last row");
        // Layer rows are the following lines as they stand, so a blank or "#" line inside a layer
        // is an empty row. A row shorter than columns leaves its other cells as they were.
        std::string_view line = lines[first + static_cast<std::size_t>(row)];
        int column = 0;
        while (!line.empty()) {
            if (column == screen.columns) fail(lineNumber, "row longer than the image");
            Cell& cell = screen.at(row, column);
            if (layer == Layer::Glyphs) {
                char32_t codePoint = 0;
                if (!nextCodePoint(line, codePoint)) fail(lineNumber, "malformed UTF-8");
                auto code = platform::cp437::fromUnicode(codePoint);
                if (!code || *code < 32)
                    fail(lineNumber, "column " + std::to_string(column + 1) +
                                         ": no drawable code page 437 character");
                cell.ch = *code;
            } else {
                char c = line.front();
                line.remove_prefix(1);
                // A space keeps the default, foreground 7 or background 0. A background digit 8-F
                // also sets bit 7, so C gives (4 << 4) | 0x80.
                int value = c == ' ' ? (layer == Layer::Foreground ? 7 : 0) : hexValue(c);
                if (value < 0)
                    fail(lineNumber, "column " + std::to_string(column + 1) + ": not a colour digit");
                if (layer == Layer::Foreground)
                    cell.attr = static_cast<std::uint8_t>((cell.attr & 0xF0) | value);
                else  // 0-7 background, 8-F the same with the blink/bright bit
                    cell.attr = static_cast<std::uint8_t>((cell.attr & 0x0F) | ((value & 7) << 4) |
                                                          (value & 8 ? 0x80 : 0));
            }
            ++column;
        }
    }
}

// Appends the codes that turn attribute `from` into `to`.
void changeAttribute(std::vector<std::uint8_t>& out, std::uint8_t& from, std::uint8_t to) {
    // Only the changed parts are sent, in the order foreground, background, bit 7 toggle: going
    // from 0x07 to 0x9E sends 14, 17, 27.
    if ((from & 0x0F) != (to & 0x0F)) out.push_back(to & 0x0F);
    if ((from & 0x70) != (to & 0x70)) out.push_back(static_cast<std::uint8_t>(16 + ((to >> 4) & 7)));
    if ((from & 0x80) != (to & 0x80)) out.push_back(27);
    from = to;
}

// Appends the codes for `count` copies of `ch` (count 1 to 256).
void writeRun(std::vector<std::uint8_t>& out, std::uint8_t ch, int count) {
    auto n = static_cast<std::uint8_t>(count - 1);
    // Spaces use "25 n" from two on. Other characters use "26 n c" only from four, since three
    // copies cost three bytes either way; five spaces give 25 4.
    if (ch == 32 && count >= 2) {
        out.insert(out.end(), {25, n});
    } else if (count >= 4) {
        out.insert(out.end(), {26, n, ch});
    } else {
        out.insert(out.end(), static_cast<std::size_t>(count), ch);
    }
}

}  // namespace

ScreenSource parseScreenSource(std::string_view text) {
    std::vector<std::string_view> lines = splitLines(text);
    ScreenSource screen;
    bool seen[3] = {};
    std::size_t i = 0;
    while (i < lines.size()) {
        std::string_view line = lines[i];
        int lineNumber = static_cast<int>(i) + 1;
        ++i;
        // Outside layers, blank lines and lines starting with "#" are skipped.
        if (line.empty() || line.front() == '#') continue;
        if (line.substr(0, 5) == "size ") {
            if (screen.rows != 0) fail(lineNumber, "second size line");
            int rows = 0, columns = 0;
            if (std::sscanf(std::string(line).c_str(), "size %d %d", &rows, &columns) != 2 ||
                rows < 1 || rows > 50 || columns < 1 || columns > 80)
                fail(lineNumber, "size needs rows (1-50) and columns (1-80)");
            screen.rows = rows;
            screen.columns = columns;
            // Cells start as spaces in attribute 7, which stays in place when a foreground or
            // background layer is left out.
            screen.cells.assign(static_cast<std::size_t>(rows * columns), Cell{32, 7});
            continue;
        }
        Layer layer;
        if (line == "glyphs") layer = Layer::Glyphs;
        else if (line == "foreground") layer = Layer::Foreground;
        else if (line == "background") layer = Layer::Background;
        else fail(lineNumber, "expected size, glyphs, foreground or background");
        if (screen.rows == 0) fail(lineNumber, "a layer before the size line");
        if (seen[static_cast<int>(layer)]) fail(lineNumber, "layer given twice");
        seen[static_cast<int>(layer)] = true;
        readLayer(screen, layer, lines, i);
        // Skips the rows lines that readLayer consumed.
        i += static_cast<std::size_t>(screen.rows);
    }
    if (screen.rows == 0) fail(static_cast<int>(lines.size()), "no size line");
    // Only glyphs is required; foreground and background are optional.
    if (!seen[0]) fail(static_cast<int>(lines.size()), "no glyphs layer");
    return screen;
}

std::vector<std::uint8_t> packScreen(const ScreenSource& source) {
    std::vector<std::uint8_t> codes{0, 0};  // the count goes in front
    std::uint8_t attr = 0;  // the decoder starts on black on black
    int lastRow = source.rows - 1;
    // rowEnd is the column after the last cell that is not a black blank, or 0 when a row holds
    // only black blanks.
    auto rowEnd = [&](int row) {
        int end = source.columns;
        while (end > 0 && isBlackBlank(source.at(row, end - 1))) --end;
        return end;
    };
    while (lastRow >= 0 && rowEnd(lastRow) == 0) --lastRow;
    for (int row = 0; row <= lastRow; ++row) {
        // Code 24 precedes every row but the first, since the decoder starts on the first row.
        if (row > 0) codes.push_back(24);
        int end = rowEnd(row);
        for (int column = 0; column < end;) {
            Cell cell = source.at(row, column);
            if (cell.ch < 32)
                throw std::runtime_error("character " + std::to_string(cell.ch) + " at row " +
                                         std::to_string(row + 1) + " cannot be drawn");
            int count = 1;
            // A run takes up to 256 equal cells, which writeRun's one-byte n can express.
            while (column + count < end && count < 256 && source.at(row, column + count) == cell)
                ++count;
            // The attribute is changed before each run; this emits nothing when it already
            // matches.
            changeAttribute(codes, attr, cell.attr);
            writeRun(codes, cell.ch, count);
            column += count;
        }
    }
    std::size_t count = codes.size() - 2;
    if (count > 0xFFFF) throw std::runtime_error("image packs to more than 65,535 codes");
    // The count is stored low byte first, as drawPacked reads it.
    codes[0] = static_cast<std::uint8_t>(count & 0xFF);
    codes[1] = static_cast<std::uint8_t>(count >> 8);
    return codes;
}

// A dash or underscore is dropped and upper-cases the next character: "help_page-2" gives
// "helpPage2", and "a--b" gives "aB".
std::string screenSymbol(std::string_view fileStem) {
    std::string symbol;
    bool upper = false;
    for (char c : fileStem) {
        if (c == '-' || c == '_') {
            upper = true;
            continue;
        }
        symbol += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return symbol;
}
