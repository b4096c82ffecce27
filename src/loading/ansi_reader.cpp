#include "loading/ansi_reader.h"
#include <algorithm>
#include <cstdint>
#include "core/canvas.h"
#include "loading/stream_reader.h"

namespace {

// Parameter text longer than this ends the scan for the final letter: the byte
// after it is taken as the command (not a letter, so nothing is executed) and
// the whole stretch is consumed.
constexpr int kMaxParameterText = 254;
constexpr int kMaxParameters = 6;

// ANSI colour number -> PC colour number.
constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool isLetter(int b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// A decimal whole number with an optional sign; anything else, the empty text
// and values outside the signed 16-bit range, read as 0.
std::int16_t parameterValue(const std::uint8_t* text, int length) {
    int i = 0;
    bool negative = false;
    if (length > 0 && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == length) return 0;
    long value = 0;
    for (; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
        if (value > 32768) return 0;
    }
    if (negative) value = -value;
    if (value > 32767) return 0;
    return static_cast<std::int16_t>(value);
}

void selectGraphicRendition(StreamReader& r, int p) {
    if (p == 0) {
        r.foreground = 7;
        r.background = r.bold = r.blink = 0;
    } else if (p == 1) {
        r.bold = 8;
    } else if (p == 5) {
        r.blink = 8;
    } else if (p >= 30 && p <= 37) {
        r.foreground = kAnsiToPc[p - 30];
    } else if (p >= 40 && p <= 47) {
        r.background = kAnsiToPc[p - 40];
    }
    r.attribute = static_cast<std::uint8_t>((r.blink + r.background) * 16 + r.bold + r.foreground);
}

// One execution of a command: k 0 without parameter, else parameter k with value p.
// Lines are bounded by the lines the reader works in (more than the canvas's
// while it counts the lines past it).
void execute(StreamReader& r, std::uint8_t command, int k, int p) {
    // Relative moves take the count as unsigned 16-bit and clamp to the canvas.
    const int count = p & 0xFFFF;
    switch (command) {
        case 'H': case 'f':
            if (k == 0) {
                r.x = 1;
                r.y = 1;
            } else if (k == 1 && p >= 1 && p <= r.lines) {
                r.x = 1;
                r.y = p;
            } else if (k == 2 && p >= 1 && p <= canvasWidth) {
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
            r.x = k == 0 ? std::min(canvasWidth, r.x + 1) : std::min(canvasWidth, r.x + count);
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
                streamClearCanvas();
                r.x = 1;
                r.y = 1;
            }
            break;
        case 'K':
            if (k == 0) streamBlankLineFrom(r.y, std::max(r.x, 1));
            break;
        case 'm':
            selectGraphicRendition(r, k == 0 ? 0 : p);
            break;
        default:
            break;
    }
}

void ansiEscape(StreamReader& r) {
    if (streamByte(r, r.position + 1) != '[') return;  // the ESC alone is dropped
    const int start = r.position + 2;
    r.position = start;
    if (start >= r.bytesInBuffer) return;

    const int limit = std::min(start + kMaxParameterText, r.bytesInBuffer - 1);
    int end = start;
    while (end < limit && !isLetter(r.buffer[end])) ++end;
    r.position = end;
    const std::uint8_t command = r.buffer[end];
    if (!isLetter(command)) return;

    std::int16_t values[kMaxParameters];
    int count = 0;
    const std::uint8_t* text = r.buffer + start;
    int length = end - start;
    while (count < kMaxParameters && length > 0) {
        const std::uint8_t* semicolon = std::find(text, text + length, ';');
        const int taken = static_cast<int>(semicolon - text);
        values[count++] = parameterValue(text, taken);
        if (taken == length) break;
        text += taken + 1;
        length -= taken + 1;
    }

    if (count == 0) {
        execute(r, command, 0, 0);
    } else {
        for (int k = 1; k <= count; ++k) execute(r, command, k, values[k - 1]);
    }
}

constexpr StreamFormat kAnsiFormat{ansiEscape, nullptr};

}  // namespace

void readAnsi() { runStreamLoop(kAnsiFormat); }
