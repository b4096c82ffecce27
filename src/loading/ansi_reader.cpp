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
#include "loading/sauce.h"
#include "loading/stream_reader.h"
#include "loading/true_colour.h"

namespace {

// Parameter text longer than this ends the scan for the final letter: the byte
// after it is taken as the command (not a letter, so nothing is executed) and
// the whole stretch is consumed.
constexpr int kMaxParameterText = 254;
constexpr int kMaxParameters = 6;

// A true-colour background may be any of the 16 colours (the page shows
// bright backgrounds), else one of the 8; set for each load.
thread_local bool trueColourBrightBackgrounds = false;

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
// read as 0).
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

std::uint8_t colourStep(std::uint8_t attribute, int p) {
    const ColourStep& step = kColourSteps[static_cast<unsigned>(p) < kNoColourStep ? p : kNoColourStep];
    return static_cast<std::uint8_t>((attribute & step.keep) | step.set);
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
        if (p.count == 0) attribute = colourStep(attribute, 0);
        for (int k = 0; k < p.count; ++k) attribute = colourStep(attribute, p.values[k]);
        r.attribute = attribute;
    } else if (command == 't') {
        r.attribute = applyTrueColour(r.attribute, p.values, p.count, trueColourBrightBackgrounds, r.doc->look.palette);
    } else if (p.count == 0) {
        execute(r, command, 0, 0);
    } else {
        for (int k = 1; k <= p.count; ++k) execute(r, command, k, p.values[k - 1]);
    }
}

// The common sequence, read without a branch per byte: the letter within the
// 16 bytes from start and before limit, and before it only parameters of up to
// four digits between semicolons. False, with nothing read or done, for any
// other text. The buffer has room for 20 bytes from start (it is read past the
// letter, and past the bytes read from the file, but those bytes are not used).
bool quickEscape(StreamReader& r, int start, int limit) {
#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const std::uint8_t* const text = r.buffer + start;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const auto atMost = [](__m128i v, int most) {  // a bit per byte: v <= most, unsigned
        const __m128i least = _mm_min_epu8(v, _mm_set1_epi8(static_cast<char>(most)));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(least, v)));
    };
    const unsigned digits = atMost(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), 9);
    const unsigned semicolons = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(';'))));
    const unsigned letters = atMost(_mm_sub_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')), 25);
    if (letters == 0) return false;
    const int length = std::countr_zero(letters);
    if (start + length >= limit) return false;
    const unsigned before = (1u << length) - 1;
    if (((digits | semicolons) & before) != before) return false;
    const unsigned fiveDigits = digits & digits >> 1 & digits >> 2 & digits >> 3 & digits >> 4;
    if (fiveDigits & before) return false;

    // Parameter k: its digits as bytes 0-9, most significant first in memory,
    // moved to the top of a 4-digit word and combined in two steps.
    const unsigned ends = semicolons | (1u << length);  // the byte after each parameter
    int from = 0;
    const auto next = [&] {
        const int to = from + std::countr_zero(ends >> from);
        const int digitCount = to - from;
        std::uint32_t word;
        std::memcpy(&word, text + from, 4);
        std::uint64_t d = (static_cast<std::uint64_t>(word - 0x30303030u) << (8 * (4 - digitCount))) & 0xFFFFFFFFu;
        d = (d * 10 + (d >> 8)) & 0x00FF00FFu;
        d = (d * 100 + (d >> 16)) & 0xFFFFu;
        from = to + 1;
        return static_cast<int>(d);
    };

    const std::uint8_t command = text[length];
    if (command == 'm') {
        // Colour changes, by far the most common, applied as they are read.
        std::uint8_t attribute = r.attribute;
        if (length == 0) attribute = colourStep(attribute, 0);
        if ((digits & digits >> 1 & digits >> 2 & before) == 0) {  // no parameter of three digits or more
            // The ends of the parameters, one bit each; a semicolon just
            // before the letter ends the last one.
            const unsigned last = 1u << length;
            unsigned left = length == 0 ? 0 : ((semicolons & before) | last) & ~((semicolons << 1) & last);
            for (int k = 0; left != 0 && k < kMaxParameters; ++k, left &= left - 1) {
                const ColourStep& step = kShortParameterSteps[((text[from] - '0') & 15) << 4 | ((text[from + 1] - '0') & 15)];
                attribute = static_cast<std::uint8_t>((attribute & step.keep) | step.set);
                from = std::countr_zero(left) + 1;
            }
        } else {
            for (int k = 0; k < kMaxParameters && from < length; ++k) attribute = colourStep(attribute, next());
        }
        r.position = start + length;
        r.attribute = attribute;
        return true;
    }
    Parameters p;
    while (p.count < kMaxParameters && from < length) p.values[p.count++] = next();
    r.position = start + length;
    runCommand(r, command, p);
    return true;
#else
    (void)r, (void)start, (void)limit;
    return false;
#endif
}

// Any sequence, from its parameter text on (start).
[[gnu::noinline]] void anyEscape(StreamReader& r, int start, int limit) {
    Parameters p;
    scanParameters(r.buffer, start, limit, p);
    r.position = p.end;
    const std::uint8_t command = r.buffer[p.end];
    if (isLetter(command)) runCommand(r, command, p);
}

// One sequence; false when it was not of the common kind.
bool oneEscape(StreamReader& r) {
    if (streamByte(r, r.position + 1) != '[') return false;  // the ESC alone is dropped
    const int start = r.position + 2;
    r.position = start;
    if (start >= r.bytesInBuffer) return false;

    const int limit = std::min(start + kMaxParameterText, r.bytesInBuffer - 1);
    if (start + 20 <= kStreamBlockSize && quickEscape(r, start, limit)) return true;
    anyEscape(r, start, limit);
    return false;
}

// A sequence, and as long as they are of the common kind, the run of
// characters after it and the sequence after that: colour art alternates
// them, and they are taken here without a return to the loop for each.
// Ends with the position on the last byte taken; starts nothing at or past
// the refill point.
void ansiEscape(StreamReader& r) {
    while (oneEscape(r)) {
        const int next = r.position + 1;
        if (next >= kStreamRefillIndex || next >= r.bytesInBuffer) return;
        const std::uint8_t b = r.buffer[next];
        if (b == 27) {
            r.position = next;
            continue;
        }
        if (kDrawnByte[b] == 0 || r.y < 1 || r.y > r.lines || r.x < 1 || r.x > r.width) return;
        r.position = next;
        drawPlainRun(r);
        if (r.position >= kStreamRefillIndex || r.position >= r.bytesInBuffer || r.y > r.lines ||
            r.buffer[r.position] != 27) {
            --r.position;
            return;
        }
    }
}

}  // namespace

void readAnsi(Document& doc) {
    trueColourBrightBackgrounds = editorState.iceColors || loadedSauceAsksIceColours();
    runStreamLoop<ansiEscape, nullptr>(doc);
}
