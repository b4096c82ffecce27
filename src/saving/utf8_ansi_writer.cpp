/*
 * Writes a document as UTF-8 ANSI for modern terminals. The SGR sequence for each of the 256
 * attributes is built once up front. Each row is then walked, emitting a sequence only where the
 * attribute differs from the previous cell, then the cell's code page 437 glyph as UTF-8, and a
 * reset plus newline at the row's end. Output collects in one string that is written out each time
 * it reaches 16 KiB; a failed write stops the rest of the picture.
 */
#include "saving/utf8_ansi_writer.h"
#include <charconv>
#include <string>
#include "console/text_colours.h"
#include "core/canvas.h"
#include "platform/cp437.h"
#include "saving/save_context.h"

namespace {

constexpr std::size_t kFlushAt = 16384;
// PC colour number (low three bits) -> ANSI colour number.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Four digits hold every value passed here: colour components up to 255 and SGR codes up to 107.
void appendNumber(std::string& out, unsigned value) {
    char digits[4];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void appendRgb(std::string& out, const char* prefix, std::uint32_t rgb) {
    out += prefix;
    appendNumber(out, rgb >> 16 & 0xFF);
    out += ';';
    appendNumber(out, rgb >> 8 & 0xFF);
    out += ';';
    appendNumber(out, rgb & 0xFF);
}

// The whole SGR sequence for an attribute, from the reset state.
std::string sequenceFor(std::uint8_t attr, bool brightBackgrounds, bool trueColour, const std::uint8_t* palette) {
    const int fg = attr & 15;
    // Without bright backgrounds, bit 7 means blink, so only three bits are background; attr 0x9E
    // gives fg 14, bg 1, blink on.
    const int bg = brightBackgrounds ? attr >> 4 : attr >> 4 & 7;
    const bool blink = !brightBackgrounds && (attr & 0x80);
    std::string s = "\x1b[0;";
    if (blink) s += "5;";
    if (trueColour) {
        appendRgb(s, "38;2;", textColourRgb(fg, palette));
        s += ';';
        appendRgb(s, "48;2;", textColourRgb(bg, palette));
    } else {
        // Example: fg 12 has its bright bit set and low bits 4, so it becomes 90 + kPcToAnsi[4] =
        // 91.
        appendNumber(s, static_cast<unsigned>((fg >= 8 ? 90 : 30) + kPcToAnsi[fg & 7]));
        s += ';';
        appendNumber(s, static_cast<unsigned>((bg >= 8 ? 100 : 40) + kPcToAnsi[bg & 7]));
    }
    s += 'm';
    return s;
}

}  // namespace

void writeUtf8Ansi(SaveContext& save, int columns, int rows, bool brightBackgrounds, const Document& doc) {
    const std::uint8_t* palette = doc.look.palette;
    const bool trueColour = !standardTextColours(palette);
    std::string sequences[256];
    for (int a = 0; a < 256; ++a) sequences[a] = sequenceFor(static_cast<std::uint8_t>(a), brightBackgrounds, trueColour, palette);

    std::string out;
    out.reserve(kFlushAt + 64 * 1024);
    for (int row = 1; row <= rows; ++row) {
        const Cell* line = doc.cells[row];
        // previous restarts at -1 on each row because the row-end reset clears the colours, so
        // every row's first cell gets its sequence.
        int previous = -1;
        for (int column = 0; column < columns; ++column) {
            if (line[column].attr != previous) {
                previous = line[column].attr;
                out += sequences[previous];
            }
            out += platform::cp437::utf8(line[column].ch);
        }
        out += "\x1b[0m\n";
        // Flushing only at row ends keeps each row's sequences in one write; the 64 KiB reserve
        // covers a row that overshoots the mark.
        if (out.size() >= kFlushAt) {
            if (!writeSaveBytes(save, out.data(), static_cast<int>(out.size()))) return;
            out.clear();
        }
    }
    if (!out.empty()) writeSaveBytes(save, out.data(), static_cast<int>(out.size()));
}
