#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "core/canvas.h"
#include "saving/text_stream_writer.h"

namespace {

// Colour codes by the low three bits of a PC colour.
constexpr std::string_view kBackgroundCode[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
constexpr std::string_view kForegroundCode[8] = {"30", "34", "32", "36", "31", "35", "33", "37"};

// One part of a colour sequence, the change of the background or of the
// foreground from one 4-bit colour to another: a separator, "5;" (blink) or
// "1;" (bold) when that is switched on, and the colour code; nothing when the
// colour stays. Always 8 bytes are copied, the length says how many count.
struct Piece {
    char text[16];
    std::uint8_t length;
};
using PieceTable = std::array<std::array<Piece, 16>, 16>;  // [from][to]

constexpr PieceTable pieces(const std::string_view (&codes)[8], char highBit) {
    PieceTable table{};
    for (int from = 0; from < 16; ++from)
        for (int to = 0; to < 16; ++to) {
            if (from == to) continue;
            Piece& p = table[from][to];
            int n = 0;
            p.text[n++] = ';';
            if (to >= 8 && from <= 7) {
                p.text[n++] = highBit;
                p.text[n++] = ';';
            }
            for (char c : codes[to & 7]) p.text[n++] = c;
            p.length = static_cast<std::uint8_t>(n);
        }
    return table;
}
constexpr PieceTable kBackgroundPieces = pieces(kBackgroundCode, '5');
constexpr PieceTable kForegroundPieces = pieces(kForegroundCode, '1');

// Appends one piece; the separator is left out when nothing precedes it.
std::uint8_t* appendPiece(std::uint8_t* out, const Piece& piece, int first) {
    const int skip = first & (piece.length != 0);
    std::memcpy(out, piece.text + skip, 8);
    return out + piece.length - skip;
}

// The shortest colour sequence from attribute previous to a. Blink and bold
// can only be switched off by a reset. Writes up to 8 bytes past its end.
std::uint8_t* appendColourChange(std::uint8_t* out, std::uint8_t previous, std::uint8_t a) {
    const int nf = a & 15, nb = a >> 4;
    int of = previous & 15, ob = previous >> 4;
    out[0] = 0x1b;
    out[1] = '[';
    out[2] = '0';
    // Bit 3 is the blink bit of a background and the bold bit of a foreground.
    const int reset = ((((nb ^ 8) & ob) | ((nf ^ 8) & of)) >> 3) & 1;
    out += 2 + reset;
    of = (of & (reset - 1)) | (7 & -reset);
    ob &= reset - 1;
    const Piece& background = kBackgroundPieces[ob][nb];
    out = appendPiece(out, background, reset ^ 1);
    out = appendPiece(out, kForegroundPieces[of][nf], (reset ^ 1) & (background.length == 0));
    *out = 'm';
    return out + 1;
}

// The longest cursor-forward move written: readers take the count as a
// signed 16-bit number (this program's among them), so a longer one would
// read as no move at all.
constexpr int kLongestMove = 32767;

// Blanks not yet written: spaces up to three, else cursor-forward sequences
// (more than one only past kLongestMove, in a picture that wide).
std::uint8_t* appendBlankRun(std::uint8_t* out, int run) {
    if (run <= 3) {
        std::memcpy(out, "   ", 4);
        return out + run;
    }
    for (;;) {
        const int move = std::min(run, kLongestMove);
        out[0] = 0x1b;
        out[1] = '[';
        out = reinterpret_cast<std::uint8_t*>(
            std::to_chars(reinterpret_cast<char*>(out) + 2, reinterpret_cast<char*>(out) + 8, move).ptr);
        *out++ = 'C';
        run -= move;
        if (run == 0) return out;
    }
}

// A row, cell by cell: a colour change where the attribute changes, the
// character, and spaces on a black background held back as blanks (written
// when a character or another colour follows). Where eight cells can be read
// at once, the cells with the attribute of the first are taken together:
// when they are all blanks or hold none, without a branch per cell.
void ansiCells(TextStream& s, const Cell* row, int count) {
    std::uint8_t* out = s.buffer + s.used;
    std::uint8_t previous = s.previousAttribute;
    int blankRun = s.blankRun;
    for (int i = 0; i < count;) {
        const std::uint8_t a = row[i].attr;
        if (a != previous) {
            if (blankRun > 0) out = appendBlankRun(out, blankRun);
            blankRun = 0;
            out = appendColourChange(out, previous, a);
            previous = a;
        }
#if defined(__SSE2__)
        if (i + 8 <= count && blankRun == 0) {
            const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
            const __m128i characters = _mm_and_si128(cells, _mm_set1_epi16(0xFF));
            // Two bits per cell: the run of cells with attribute a, and the spaces.
            const auto same = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_srli_epi16(cells, 8), _mm_set1_epi16(a))));
            const int run = std::countr_zero(~same | 0x10000u) / 2;
            const unsigned inRun = (1u << (2 * run)) - 1;
            const unsigned spaces =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(characters, _mm_set1_epi16(32)))) & inRun;
            const int blankable = (a >> 4) == 0;
            const int blanks = blankable & (spaces == inRun);
            if (blanks | (blankable ^ 1) | (spaces == 0)) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(characters, characters));
                out += run & (blanks - 1);
                blankRun += run & -blanks;
                i += run;
                continue;
            }
        }
#endif
        const Cell cell = row[i++];
        if (cell.ch == 32 && (cell.attr >> 4) == 0) {
            ++blankRun;
            continue;
        }
        if (cell.ch != 32 && blankRun > 0) {
            out = appendBlankRun(out, blankRun);
            blankRun = 0;
        }
        if (blankRun == 0) *out++ = cell.ch;
    }
    s.used = static_cast<int>(out - s.buffer);
    s.previousAttribute = previous;
    s.blankRun = static_cast<std::uint16_t>(blankRun);
}

void ansiCell(TextStream& s, Cell cell) { ansiCells(s, &cell, 1); }

void ansiHeader(SaveContext& save) {
    TextStream& s = save.text;
    s.appendText("\x1b[0m");
    if (save.choice.videoPreparation == VideoPreparation::HomeCursor) s.appendText("\x1b[0H");
    if (save.choice.videoPreparation == VideoPreparation::ClearScreen) s.appendText("\x1b[2J");
}

}  // namespace

const TextStreamMode ansiTextMode{ansiHeader, ansiCell, "\x1b[0m", ansiCells};

void flushBlankRun(TextStream& s) {
    s.used = static_cast<int>(appendBlankRun(s.buffer + s.used, s.blankRun) - s.buffer);
    s.blankRun = 0;
}

void emitAnsiAttribute(TextStream& s, std::uint8_t a) {
    s.used = static_cast<int>(appendColourChange(s.buffer + s.used, s.previousAttribute, a) - s.buffer);
    s.previousAttribute = a;
}
