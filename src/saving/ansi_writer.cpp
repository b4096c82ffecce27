#include <charconv>
#include "saving/text_stream_writer.h"

namespace {

// Colour codes by the low three bits of a PC colour.
constexpr std::string_view kBackgroundCode[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
constexpr std::string_view kForegroundCode[8] = {"30", "34", "32", "36", "31", "35", "33", "37"};

void ansiHeader() {
    appendText("\x1b[0m");
    if (videoPreparation == VideoPreparation::HomeCursor) appendText("\x1b[0H");
    if (videoPreparation == VideoPreparation::ClearScreen) appendText("\x1b[2J");
}

inline void ansiCell(Cell cell) {
    TextStream& s = textStream;
    if (cell.attr != s.previousAttribute) {
        if (s.blankRun > 0) FlushBlankRun();
        EmitAnsiAttribute(cell.attr);
    }
    if (cell.ch == 32 && (cell.attr >> 4) == 0) {
        ++s.blankRun;
    } else if (cell.ch != 32 && s.blankRun > 0) {
        FlushBlankRun();
    }
    if (s.blankRun == 0) appendByte(cell.ch);
}

void ansiCells(const Cell* row, int count) {
    for (int c = 0; c < count; ++c) ansiCell(row[c]);
}

}  // namespace

const TextStreamMode ansiTextMode{ansiHeader, ansiCell, "\x1b[0m", ansiCells};

void FlushBlankRun() {
    TextStream& s = textStream;
    if (s.blankRun > 3) {
        char digits[8];
        const auto end = std::to_chars(digits, digits + sizeof digits, s.blankRun).ptr;
        appendText("\x1b[");
        appendText(std::string_view(digits, static_cast<std::size_t>(end - digits)));
        appendByte('C');
    } else {
        for (int i = 0; i < s.blankRun; ++i) appendByte(32);
    }
    s.blankRun = 0;
}

void EmitAnsiAttribute(std::uint8_t a) {
    TextStream& s = textStream;
    const int nf = a & 15, nb = a >> 4;
    int of = s.previousAttribute & 15, ob = s.previousAttribute >> 4;

    // Blink and bold can only be switched off by a reset.
    std::string_view separator;
    appendText("\x1b[");
    if ((nb <= 7 && ob >= 8) || (nf <= 7 && of >= 8)) {
        appendByte('0');
        separator = ";";
        of = 7;
        ob = 0;
    }
    if (nb != ob) {
        appendText(separator);
        if (nb >= 8 && ob <= 7) appendText("5;");
        appendText(kBackgroundCode[nb & 7]);
        separator = ";";
    }
    if (nf != of) {
        appendText(separator);
        if (nf >= 8 && of <= 7) appendText("1;");
        appendText(kForegroundCode[nf & 7]);
    }
    appendByte('m');
    s.previousAttribute = a;
}
