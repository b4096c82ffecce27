#include "loading/ansi_reader.h"
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "core/canvas.h"
#include "loading/load_context.h"
#include "loading/sauce.h"
#include "loading/stream_reader.h"
#include "loading/true_colour.h"

namespace {

// Parameter text longer than this ends the scan for the final letter: the byte
// after it is taken as the command (not a letter, so nothing is executed) and
// the whole stretch is consumed.
constexpr int kMaxParameterText = 254;
constexpr int kMaxParameters = 6;

// ANSI colour number -> PC colour number.
constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool isLetter(int b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// The parameters of one sequence, and the index of its last byte.
struct Parameters {
    int values[kMaxParameters];
    int count = 0;
    int end = 0;
};

// A decimal whole number with an optional sign; anything else, the empty text
// and values outside the signed 16-bit range, read as 0.
int parameterValue(const std::uint8_t* text, int length) {
    int i = 0;
    bool negative = false;
    if (length > 0 && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == length) return 0;
    int value = 0;
    for (; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
        if (value > 32768) return 0;
    }
    if (negative) value = -value;
    return value > 32767 ? 0 : value;
}

// Any parameter text: the scan for the letter stops at limit, and the text
// before it is split at semicolons into at most kMaxParameters values.
void scanParameters(const std::uint8_t* buffer, int start, int limit, Parameters& p) {
    int end = start;
    while (end < limit && !isLetter(buffer[end])) ++end;
    p.end = end;
    const std::uint8_t* text = buffer + start;
    int length = end - start;
    while (p.count < kMaxParameters && length > 0) {
        const std::uint8_t* semicolon = std::find(text, text + length, ';');
        const int taken = static_cast<int>(semicolon - text);
        p.values[p.count++] = parameterValue(text, taken);
        if (taken == length) break;
        text += taken + 1;
        length -= taken + 1;
    }
}

// An SGR parameter acts on the attribute directly: its bits hold the whole
// colour state (foreground 0-2, bold 3, background 4-6, blink 7), so that a
// parameter is one table step, attribute & keep | set, with no branch on its
// value.
struct ColourStep {
    std::uint8_t keep, set;
};
constexpr int kNoColourStep = 48;  // the step of every parameter outside 0..47: no change
constexpr auto kColourSteps = [] {
    std::array<ColourStep, kNoColourStep + 1> steps{};
    for (ColourStep& step : steps) step = {0xFF, 0};
    steps[0] = {0, 7};        // reset: light grey on black
    steps[1] = {0xFF, 0x08};  // bold
    steps[5] = {0xFF, 0x80};  // blink
    for (int c = 0; c < 8; ++c) {
        steps[30 + c] = {0xF8, kAnsiToPc[c]};
        steps[40 + c] = {0x8F, static_cast<std::uint8_t>(kAnsiToPc[c] << 4)};
    }
    return steps;
}();

// The step of an SGR parameter of at most two digits, by its first two
// bytes, each as its distance from '0' in 4 bits: digit and digit, digit and
// the end of the parameter (';' or 'm'), or ';' first (an empty parameter,
// read as 0). A letter first changes nothing. (For the quick loop, which
// needs SSE2.)
#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr auto kShortParameterSteps = [] {
    std::array<ColourStep, 256> steps{};
    for (ColourStep& step : steps) step = kColourSteps[kNoColourStep];
    constexpr int kSemicolon = (';' - '0') & 15, kEndLetter = ('m' - '0') & 15;
    for (int first = 0; first < 10; ++first) {
        for (int second = 0; second < 10; ++second)
            steps[first << 4 | second] = kColourSteps[std::min(first * 10 + second, kNoColourStep)];
        steps[first << 4 | kSemicolon] = steps[first << 4 | kEndLetter] = kColourSteps[first];
    }
    for (int second = 0; second < 16; ++second) steps[kSemicolon << 4 | second] = kColourSteps[0];
    return steps;
}();
#endif

const ColourStep& stepOf(int p) { return kColourSteps[static_cast<unsigned>(p) < kNoColourStep ? p : kNoColourStep]; }

std::uint8_t colourStep(std::uint8_t attribute, int p) {
    const ColourStep& step = stepOf(p);
    return static_cast<std::uint8_t>((attribute & step.keep) | step.set);
}

// As colourStep, after a true-colour code chose a colour whose bold or blink
// bit is not the colour codes' own (codeBits.held): a step that sets that bit
// sets it as always; one that replaces the colour holding it (30-37 the
// foreground, 40-47 the background) puts the colour codes' own bit back.
// Either way the bit is the colour codes' again.
std::uint8_t colourStepAfterTrueColour(std::uint8_t attribute, int p, ColourCodeBits& codeBits) {
    const ColourStep& step = stepOf(p);
    std::uint8_t result = static_cast<std::uint8_t>((attribute & step.keep) | step.set);
    for (const std::uint8_t bit : {std::uint8_t{0x08}, std::uint8_t{0x80}}) {
        const std::uint8_t colour = bit == 0x08 ? 0x07 : 0x70;  // the rest of the colour the bit belongs to
        if ((codeBits.held & bit) == 0) continue;
        if ((step.keep & bit) == 0 || (step.set & bit) != 0) {
            codeBits.held &= static_cast<std::uint8_t>(~bit);
        } else if ((step.keep & colour) != colour) {
            result = static_cast<std::uint8_t>((result & ~bit) | (codeBits.values & bit));
            codeBits.held &= static_cast<std::uint8_t>(~bit);
        }
    }
    return result;
}

// One execution of a command: k 0 without parameter, else parameter k with value p.
// Lines are bounded by the lines the reader works in (more than the canvas's
// while it counts the lines past it).
void execute(StreamReader& r, std::uint8_t command, int k, int p) {
    // Relative moves take the count as unsigned 16-bit and clamp to the canvas.
    const int count = p & 0xFFFF;
    switch (command) {
        case 'H': case 'f':
            // An empty or zero line or column means 1, as on the terminals
            // the pictures were drawn for ("ESC[;5H" is line 1, column 5).
            if (k > 0 && p == 0) p = 1;
            if (k == 0) {
                r.x = 1;
                r.y = 1;
            } else if (k == 1 && p >= 1 && p <= r.lines) {
                r.x = 1;
                r.y = p;
            } else if (k == 2 && p >= 1 && p <= r.width) {
                r.x = p;
            }
            break;
        case 'A':
            r.y = k == 0 ? std::max(1, r.y - 1) : std::max(1, r.y - count);
            break;
        case 'B':
            r.y = k == 0 ? std::min(r.lines, r.y + 1) : std::min(r.lines, r.y + count);
            break;
        case 'C':
            r.x = k == 0 ? std::min(r.width, r.x + 1) : std::min(r.width, r.x + count);
            break;
        case 'D':
            r.x = k == 0 ? std::max(1, r.x - 1) : std::max(1, r.x - count);
            break;
        case 's':
            r.savedX = r.x;
            r.savedY = r.y;
            break;
        case 'u':
            r.x = r.savedX;
            r.y = r.savedY;
            break;
        case 'J':
            if (k > 0 && p == 2) {
                streamClearCanvas(r);
                r.x = 1;
                r.y = 1;
            }
            break;
        case 'K':
            if (k == 0) streamBlankLineFrom(r, r.y, std::max(r.x, 1));
            break;
        case 'm':
            r.attribute = colourStep(r.attribute, k == 0 ? 0 : p);
            break;
        default:
            break;
    }
}

void runCommand(StreamReader& r, std::uint8_t command, const Parameters& p) {
    if (command == 'm') {
        // No parameter is a reset.
        std::uint8_t attribute = r.attribute;
        ColourCodeBits& codeBits = r.load->colourCodeBits;
        const auto step = [&](int value) {
            return codeBits.held != 0 ? colourStepAfterTrueColour(attribute, value, codeBits) : colourStep(attribute, value);
        };
        if (p.count == 0) attribute = step(0);
        for (int k = 0; k < p.count; ++k) attribute = step(p.values[k]);
        r.attribute = attribute;
    } else if (command == 't') {
        LoadContext& load = *r.load;
        r.attribute = applyTrueColour(r.attribute, p.values, p.count, load.trueColourBrightBackgrounds,
                                      load.trueColours, r.doc->look.palette, load.colourCodeBits);
    } else if (p.count == 0) {
        execute(r, command, 0, 0);
    } else {
        for (int k = 1; k <= p.count; ++k) execute(r, command, k, p.values[k - 1]);
    }
}

#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kQuickSequences = true;

// A sequence of the common kind, from its parameter text on: the letter
// within 16 bytes, and before it only parameters of up to four digits between
// semicolons.
struct QuickSequence {
    int length;               // of the parameter text, the letter's index
    std::uint8_t command;     // the letter
    unsigned before;          // a bit per byte of the 16: before the letter
    unsigned threeDigits;     // a bit per byte before the letter: three digits start there
    unsigned semicolons;      // a bit per byte: a semicolon
    __m128i bytes;            // the 16 bytes
};

// The parameter text, read without a branch per byte: false, with nothing
// read, unless it is of the common kind. The buffer has room for 20 bytes
// from text (it is read past the letter, and past the bytes read from the
// file, but those bytes are not used); the letter may lie past the bytes
// read from the file (the caller looks).
[[gnu::always_inline]] inline bool scanQuick(const std::uint8_t* text, QuickSequence& q) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const auto atMost = [](__m128i v, int most) {  // a bit per byte: v <= most, unsigned
        const __m128i least = _mm_min_epu8(v, _mm_set1_epi8(static_cast<char>(most)));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(least, v)));
    };
    const unsigned digits = atMost(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), 9);
    const unsigned semicolons = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(';'))));
    // The first byte that is not a digit or a semicolon must be the letter,
    // within the 16 (the last is taken as such: when it is a parameter
    // byte, it is no letter).
    const unsigned parameterBytes = digits | semicolons;
    const unsigned others = ~parameterBytes | 0x8000u;
    const int length = std::countr_zero(others);
    const std::uint8_t command = text[length];
    if (static_cast<unsigned>((command | 0x20) - 'a') > 25) return false;
    const unsigned before = parameterBytes & (others - 1);
    const unsigned threeDigits = digits & digits >> 1 & digits >> 2 & before;  // where three digits start
    if (threeDigits != 0 && (threeDigits & threeDigits >> 2) != 0) return false;  // five
    q = {length, command, before, threeDigits, semicolons, bytes};
    return true;
}

// The parameter of up to four digits at text[from..to): its digits as bytes
// 0-9, most significant first in memory, moved to the top of a 4-digit word
// and combined in two steps.
[[gnu::always_inline]] inline int quickValue(const std::uint8_t* text, int from, int to) {
    std::uint32_t word;
    std::memcpy(&word, text + from, 4);
    std::uint64_t d = (static_cast<std::uint64_t>(word - 0x30303030u) << (8 * (4 - (to - from)))) & 0xFFFFFFFFu;
    d = (d * 10 + (d >> 8)) & 0x00FF00FFu;
    d = (d * 100 + (d >> 16)) & 0xFFFFu;
    return static_cast<int>(d);
}

void quickParameters(const std::uint8_t* text, const QuickSequence& q, Parameters& p) {
    const unsigned ends = q.semicolons | (1u << q.length);  // the byte after each parameter
    for (int from = 0; p.count < kMaxParameters && from < q.length;) {
        const int to = from + std::countr_zero(ends >> from);
        p.values[p.count++] = quickValue(text, from, to);
        from = to + 1;
    }
}

// The attribute after the colour changes of a quick sequence.
[[gnu::always_inline]] inline std::uint8_t quickColours(const std::uint8_t* text, const QuickSequence& q,
                                                      std::uint8_t attribute) {
    if (q.length == 0) return colourStep(attribute, 0);  // no parameter is a reset
    const unsigned before = q.before;
    if (q.threeDigits) {  // a parameter of three digits or four
        Parameters p;
        quickParameters(text, q, p);
        for (int k = 0; k < p.count; ++k) attribute = colourStep(attribute, p.values[k]);
        return attribute;
    }
    // The starts of the parameters, one bit each: the first byte and each byte
    // after a semicolon, but the letter (a semicolon just before it ends the
    // last parameter). The first three parameters (art has one to three) are
    // applied without a branch on how many there are: a missing one is read
    // at the letter, whose step changes nothing.
    const unsigned last = before + 1;
    unsigned starts = (1u | q.semicolons << 1) & before;
    // Each byte with the byte after it as the index into kShortParameterSteps.
    const __m128i nibbles = _mm_and_si128(_mm_sub_epi8(q.bytes, _mm_set1_epi8('0')), _mm_set1_epi8(15));
    alignas(16) std::uint8_t pairs[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(pairs),
                    _mm_or_si128(_mm_slli_epi16(nibbles, 4), _mm_srli_si128(nibbles, 1)));
    const auto apply = [&] {
        const ColourStep& step = kShortParameterSteps[pairs[std::countr_zero(starts | last)]];
        attribute = static_cast<std::uint8_t>((attribute & step.keep) | step.set);
        starts &= starts - 1;
    };
    apply();
    apply();
    apply();
    for (int k = 3; starts != 0 && k < kMaxParameters; ++k) apply();
    return attribute;
}

// The common sequence, read quickly: false, with nothing read or done, for
// any other text.
bool quickEscape(StreamReader& r, int start, int limit) {
    QuickSequence q;
    const std::uint8_t* const text = r.buffer + start;
    if (!scanQuick(text, q) || start + q.length >= limit) return false;
    const std::uint8_t command = q.command;
    r.position = start + q.length;
    if (command == 'm' && r.load->colourCodeBits.held == 0) {
        // Colour changes, by far the most common, applied as they are read.
        r.attribute = quickColours(text, q, r.attribute);
    } else {
        Parameters p;
        quickParameters(text, q, p);
        runCommand(r, command, p);
    }
    return true;
}
#else
constexpr bool kQuickSequences = false;
bool quickEscape(StreamReader&, int, int) { return false; }
#endif

// Any sequence, from its parameter text on (start).
[[gnu::noinline]] void anyEscape(StreamReader& r, int start, int limit) {
    Parameters p;
    scanParameters(r.buffer, start, limit, p);
    r.position = p.end;
    const std::uint8_t command = r.buffer[p.end];
    if (isLetter(command)) runCommand(r, command, p);
}

// The quick way reads up to 20 bytes from the parameter text of a sequence
// whose ESC lies before the refill point.
static_assert(kStreamRefillIndex + 1 + 20 <= kStreamBlockSize);

// One sequence; false when it was not of the common kind.
bool oneEscape(StreamReader& r) {
    if (streamByte(r, r.position + 1) != '[') return false;  // the ESC alone is dropped
    const int start = r.position + 2;
    r.position = start;
    if (start >= r.bytesInBuffer) return false;

    const int limit = std::min(start + kMaxParameterText, r.bytesInBuffer - 1);
    if (quickEscape(r, start, limit)) return true;
    anyEscape(r, start, limit);
    return false;
}

// With the position on the last byte of a sequence of the common kind: the run
// of characters after it, if any. True when the position is then on the ESC
// of the next sequence, false when the loop goes on from the position (the
// last byte taken); starts nothing at or past the refill point.
bool runAfterSequence(StreamReader& r) {
    const int next = r.position + 1;
    if (next >= kStreamRefillIndex || next >= r.bytesInBuffer) return false;
    const std::uint8_t b = r.buffer[next];
    if (b == 27) {
        r.position = next;
        return true;
    }
    if (kDrawnByte[b] == 0 || r.y < 1 || r.y > r.lines || r.x < 1 || r.x > r.width) return false;
    r.position = next;
    drawPlainRun(r);
    if (r.position >= kStreamRefillIndex || r.position >= r.bytesInBuffer || r.y > r.lines ||
        r.buffer[r.position] != 27) {
        --r.position;
        return false;
    }
    return true;
}

enum class QuickEnd { Ended, AtOtherSequence };

#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// A bit per byte of the 16: below 32.
[[gnu::always_inline]] inline unsigned controlsIn(__m128i bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(31)), bytes)));
}

// A bit per byte of the 64 from text: an ESC.
[[gnu::always_inline]] inline std::uint64_t escapesIn(const std::uint8_t* text) {
    const auto escapes = [text](int at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(27)))));
    };
    return escapes(0) | escapes(16) << 16 | escapes(32) << 32 | escapes(48) << 48;
}

// The ESC bits are read 64 bytes from any position before the refill point.
static_assert(kStreamRefillIndex + 64 <= kStreamBlockSize);

// The ESCs ahead of the position, found 64 bytes at a time, for the loops
// below, which take the next sequence from them, not from the end of the run
// after this one: finding it then does not wait on reading this sequence and
// its run, which only confirm it, by branches that are foreseen in colour art.
class EscapesAhead {
public:
    static constexpr int kNone = 1 << 30;

    EscapesAhead(const std::uint8_t* buffer, int stop, int position) : buffer_(buffer), stop_(stop) {
        from(position);
    }
    // Starts again from the position, on an ESC.
    void from(int position) {
        base_ = position;
        bits_ = escapesIn(buffer_ + position) & ~std::uint64_t{1};
    }
    // The ESC after the last one taken (kNone when there is none before the
    // stop), taken.
    int next() {
        while (bits_ == 0 && base_ + 64 < stop_) {
            base_ += 64;
            bits_ = escapesIn(buffer_ + base_);
        }
        const int at = bits_ == 0 ? kNone : base_ + std::countr_zero(bits_);
        bits_ &= bits_ - 1;
        return at;
    }

private:
    const std::uint8_t* buffer_;
    int stop_;
    int base_;            // the buffer index of bit 0
    std::uint64_t bits_;  // a bit for each ESC not taken yet
};

// The colour change or the move forward of a quick sequence, applied: false,
// with nothing done, for any other command.
[[gnu::always_inline]] inline bool quickColourOrMove(const std::uint8_t* text, const QuickSequence& q, int width,
                                                     std::uint8_t& attribute, int& x) {
    if (q.command == 'm') {
        attribute = quickColours(text, q, attribute);
        return true;
    }
    if (q.command == 'C' && (q.semicolons & q.before) == 0) {
        // A move forward by its one parameter (none: 1), clamped.
        x = std::min(width, x + (q.length == 0 ? 1 : quickValue(text, 0, q.length)));
        return true;
    }
    return false;
}

#endif

// 32 bytes set, then 32 clear: the 32 bytes from kFirstBytesSet + 32 - n have
// their first n set (n = 0..32), a mask of the first n / 2 of 16 cells.
#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr auto kFirstBytes = [] {
    std::array<std::uint8_t, 64> bytes{};
    for (int i = 0; i < 32; ++i) bytes[i] = 0xFF;
    return bytes;
}();
const std::uint8_t* const kFirstBytesSet = kFirstBytes.data();

// Cells from..to-1 of the 16 at cells take the 16 bytes of text in the
// attribute; the others keep what they hold.
[[gnu::always_inline]] inline void drawSixteen(Cell* cells, __m128i text, std::uint8_t attribute, int from, int to) {
    const std::uint8_t* const beforeFrom = kFirstBytesSet + 32 - 2 * from;
    const std::uint8_t* const beforeTo = kFirstBytesSet + 32 - 2 * to;
    // The attribute spread from a whole register: spread from its byte, the
    // compiler may read 4 bytes of a stack slot where it stored 1.
    const __m128i attributes = _mm_set1_epi32(static_cast<int>(attribute * 0x01010101u));
    const auto half = [&](int h, __m128i drawn) {
        auto* const at = reinterpret_cast<__m128i*>(cells) + h;
        const __m128i take = _mm_andnot_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(beforeFrom + 16 * h)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(beforeTo + 16 * h)));
        const __m128i old = _mm_loadu_si128(at);
        _mm_storeu_si128(at, _mm_xor_si128(old, _mm_and_si128(_mm_xor_si128(old, drawn), take)));
    };
    half(0, _mm_unpacklo_epi8(text, attributes));
    half(1, _mm_unpackhi_epi8(text, attributes));
}
#endif

// Colour art as it mostly is: sequences of the common kind, each followed by
// a short run of characters, with the reader's state held in locals and the
// runs drawn here. Starts with the position on an ESC before the refill point
// while the reader draws on a line of its document (y in 1..lines, x >= 1).
// Ends as runAfterSequence does (Ended: the loop goes on from the position),
// or with the position on the ESC of a sequence of another kind, which the
// caller reads the general way (AtOtherSequence); so it does at once near
// the buffer's start (the 16 bytes before a run are read with it) and on a
// canvas narrower than 16 cells.
QuickEnd quickSequences(StreamReader& r) {
#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const std::uint8_t* const buffer = r.buffer;
    const int bytes = r.bytesInBuffer;
    const int stop = std::min(bytes, kStreamRefillIndex);  // nothing starts here or later
    // A sequence whose ESC lies before this has its 16 bytes of parameter
    // text and letter, and the byte after it, within the bytes read (within
    // kMaxParameterText too); only in the file's last block do others come
    // before the stop.
    const int quickEnd = bytes - 18;
    const int width = r.width;
    Document& doc = *r.doc;
    const int columns = std::min<int>(doc.width, width);
    // The position only grows in here: from 16 on, the 16 bytes before it
    // are in the buffer.
    // (Colour codes after a true-colour code that holds their bold or blink
    // apart take the general way.)
    if (columns < 16 || r.position < 16 || r.load->colourCodeBits.held != 0) return QuickEnd::AtOtherSequence;
    // The state in locals (none of them has its address taken, so that they
    // stay in registers), stored back where the loop ends or hands over.
    int position = r.position, x = r.x, y = r.y;
    std::uint8_t attribute = r.attribute;
    Cell* line = doc.cells.line[y];
    // The columns of line y drawn on lie between drawnFrom and x: x only
    // grows on a line in here (colour changes, moves forward, runs), and the
    // cells a move passes over may be counted as drawn on (a clear blanks
    // them, blank as they are).
    int drawnFrom = x;
    const auto store = [columns](StreamReader& to, int at, int atX, int atY, std::uint8_t atAttribute, int from) {
        to.position = at;
        to.x = atX;
        to.y = atY;
        to.attribute = atAttribute;
        const int last = std::min(atX - 1, columns);
        if (from <= last) streamMarkDrawn(to, from, last, atY);
    };
    // After the general way took a step: on a canvas line, where this loop goes on.
    const auto onCanvas = [](const StreamReader& at) {
        return at.drawing && at.y >= 1 && at.y <= at.doc->lines && at.x >= 1;
    };
    EscapesAhead escapes(buffer, stop, position);
    QuickEnd end = QuickEnd::Ended;
    int endPosition;
    for (;;) {
        int nextEscape = escapes.next();
        const int start = position + 2;
        QuickSequence q;
        if (position >= quickEnd || buffer[position + 1] != '[' || !scanQuick(buffer + start, q)) {
            end = QuickEnd::AtOtherSequence;
            endPosition = position;
            break;
        }
        const std::uint8_t* const text = buffer + start;
        position = start + q.length;
        if (q.command == 'J' && q.length == 1 && text[0] == '2' && r.dirty.lines.empty() &&
            drawnFrom > std::min(x - 1, columns)) {
            // A clear of a canvas blank since it was last cleared: the cursor
            // goes home, and the clears right after it do no more.
            x = y = 1;
            line = doc.cells.line[1];
            drawnFrom = 1;
            int after = position + 1;
            static constexpr char kClears[] = "\x1b[2J\x1b[2J\x1b[2J\x1b[2J";
            while (after + 16 <= stop && std::memcmp(buffer + after, kClears, 16) == 0) after += 16;
            while (after + 4 <= stop && std::memcmp(buffer + after, kClears, 4) == 0) after += 4;
            if (after != position + 1) {
                position = after - 1;
                escapes.from(after - 4);
                nextEscape = escapes.next();
            }
        } else if (!quickColourOrMove(text, q, width, attribute, x)) {
            store(r, position, x, y, attribute, drawnFrom);
            Parameters p;
            quickParameters(text, q, p);
            runCommand(r, q.command, p);
            if (!onCanvas(r) || r.load->colourCodeBits.held != 0)
                return runAfterSequence(r) ? QuickEnd::AtOtherSequence : QuickEnd::Ended;
            x = r.x;
            y = r.y;
            attribute = r.attribute;
            line = doc.cells.line[y];
            drawnFrom = x;
        }

        // The run after the sequence. Sixteen cells are written, at the
        // run's first column or, near the line's end, at the line's last 16
        // (the run then starts `skip` cells into them): the run's cells take
        // its bytes, the others stay as they were.
        const int next = position + 1;
        const int run = nextEscape - next;
        if (nextEscape < stop && static_cast<unsigned>(run) <= 16 && x + run <= columns) {
            // Colour art: a run up to the next ESC that lies on the line,
            // without a byte below 32 (all of it when the run is empty).
            const int first = std::min(x - 1, columns - 16);
            const int skip = x - 1 - first;
            const __m128i text16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + next - skip));
            if ((controlsIn(text16) >> skip & ((1u << run) - 1)) == 0) {
                drawSixteen(line + first, text16, attribute, skip, skip + run);
                x += run;
                position = nextEscape;  // from the ESC bits, not from this sequence
                continue;
            }
        }

        // Any other run, or none, where this loop ends or goes on.
        if (next >= stop) {
            endPosition = position;
            break;
        }
        if (buffer[next] < 32) {
            if (buffer[next] == 27) {
                position = next;
                if (position != nextEscape) escapes.from(position);
                continue;
            }
            // Another byte below 32: the loop acts on it, or draws it as a space (0, 7).
            endPosition = position;
            break;
        }
        if (x > columns) {
            if (x > width) {
                endPosition = position;
                break;
            }
            // Columns of a picture wider than the canvas are read, not drawn.
            store(r, position, x, y, attribute, drawnFrom);
            if (!runAfterSequence(r)) return QuickEnd::Ended;
            if (!onCanvas(r)) return QuickEnd::AtOtherSequence;
            position = r.position;
            escapes.from(position);
            x = r.x;
            y = r.y;
            attribute = r.attribute;
            line = doc.cells.line[y];
            drawnFrom = x;
            continue;
        }
        // The bytes up to the first one below 32 (0 and 7, drawn as spaces,
        // are left to the loop), as many as the 16 cells hold.
        position = next;
        const int first = std::min(x - 1, columns - 16);
        const int skip = x - 1 - first;
        const __m128i text16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + position - skip));
        const int drawn = std::min(std::min(std::countr_zero(controlsIn(text16) >> skip), 16 - skip), stop - position);
        drawSixteen(line + first, text16, attribute, skip, skip + drawn);
        position += drawn;
        x += drawn;
        if (x > width) {
            store(r, position, x, y, attribute, drawnFrom);
            x = 1;
            drawnFrom = 1;
            ++y;
            if (y > doc.lines) {
                // Past the canvas: the loop ends there, or a growing canvas
                // grows the general way.
                if (y <= r.lines && position < stop && buffer[position] == 27) end = QuickEnd::AtOtherSequence;
                endPosition = end == QuickEnd::AtOtherSequence ? position : position - 1;
                break;
            }
            line = doc.cells.line[y];
        }
        if (position >= stop || buffer[position] != 27) {
            endPosition = position - 1;
            break;
        }
        if (position != nextEscape) escapes.from(position);
    }
    store(r, endPosition, x, y, attribute, drawnFrom);
    return end;
#else
    (void)r;
    return QuickEnd::AtOtherSequence;
#endif
}

// As quickSequences, past the canvas while the reader counts the picture's
// lines: colour changes and moves forward, each followed by a run that ends
// at the next ESC on the same line, which only notes whether the line shows
// something. Ends (Ended) with the position on the last byte of a sequence
// whose run is of another kind, or before a sequence of another kind
// (AtOtherSequence), which the caller reads the general way.
QuickEnd quickCounting(StreamReader& r) {
#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const std::uint8_t* const buffer = r.buffer;
    const int bytes = r.bytesInBuffer;
    const int stop = std::min(bytes, kStreamRefillIndex);
    const int quickEnd = bytes - 18;  // as in quickSequences
    const int width = r.width;
    if (r.load->colourCodeBits.held != 0) return QuickEnd::AtOtherSequence;  // as in quickSequences
    int position = r.position, x = r.x;
    std::uint8_t attribute = r.attribute;
    unsigned shows = 0;  // not 0 once a run put a cell other than a blank one on the line
    EscapesAhead escapes(buffer, stop, position);
    QuickEnd end = QuickEnd::AtOtherSequence;
    for (;;) {
        const int nextEscape = escapes.next();
        const int start = position + 2;
        QuickSequence q;
        if (position >= quickEnd || buffer[position + 1] != '[' || !scanQuick(buffer + start, q) ||
            !quickColourOrMove(buffer + start, q, width, attribute, x))
            break;
        position = start + q.length;
        // A run up to the next ESC, without a byte below 32, that ends on the line.
        const int run = nextEscape - (position + 1);
        const __m128i text16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + position + 1));
        if (nextEscape >= stop || static_cast<unsigned>(run) > 16 || x + run > width ||
            (controlsIn(text16) & ((1u << run) - 1)) != 0) {
            end = QuickEnd::Ended;
            break;
        }
        const unsigned spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(text16, _mm_set1_epi8(' '))));
        shows |= (attribute == blankCell.attr ? ~spaces : ~0u) & ((1u << run) - 1);
        x += run;
        position = nextEscape;
    }
    r.position = position;
    r.x = x;
    r.attribute = attribute;
    if (shows != 0) r.lastCountedLine = std::max(r.lastCountedLine, r.y);
    return end;
#else
    (void)r;
    return QuickEnd::AtOtherSequence;
#endif
}

// A sequence, and as long as they are of the common kind, the run of
// characters after it and the sequence after that: colour art alternates
// them, and they are taken here without a return to the loop for each.
// Ends with the position on the last byte taken; starts nothing at or past
// the refill point.
void ansiEscape(StreamReader& r) {
    for (;;) {
        if (kQuickSequences && r.x >= 1 &&
            (r.drawing ? r.y >= 1 && r.y <= r.doc->lines && quickSequences(r) == QuickEnd::Ended
                       : quickCounting(r) == QuickEnd::Ended))
            return;
        if (!oneEscape(r) || !runAfterSequence(r)) return;
    }
}

}  // namespace

void readAnsi(LoadContext& load, Document& doc) {
    // A true-colour background may be any of the 16 colours when the page
    // shows bright backgrounds, else one of the 8.
    load.trueColourBrightBackgrounds = editorState.iceColors || loadedSauceAsksIceColours(load, doc.file);
    load.colourCodeBits = {};
    runStreamLoop<ansiEscape, nullptr>(load, doc);
}
