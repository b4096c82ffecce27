#include "loading/stream_reader.h"
#include <algorithm>
#include <array>
#include "core/canvas.h"
#include "core/runtime_error.h"
#include "core/settings_block.h"
#include "loading/load_handle.h"
#include "platform/dos.h"

StreamReader streamReader;

namespace {

void readBlock(StreamReader& r) {
    if (platform::dos::seek(loadHandle, r.blockStart, platform::dos::FromStart) < 0)
        runtimeError("seek error");
    const int got = platform::dos::read(loadHandle, r.buffer, kStreamBlockSize);
    if (got < 0) runtimeError("read error");
    r.bytesInBuffer = got;
    r.position = 0;
}

// Read on from the current byte once the position reaches the refill point;
// a position beyond the buffer means the file has ended.
void refillAt(StreamReader& r) {
    if (r.position >= kStreamRefillIndex && r.position < r.bytesInBuffer) {
        r.blockStart += r.position;
        readBlock(r);
    }
}

void newLine(StreamReader& r, std::uint8_t lineEnd) {
    ++r.y;
    r.x = 1;
    r.lastLineEnd = lineEnd;
}

void backspace(StreamReader& r) {
    if (r.x > 1) {
        --r.x;
    } else if (r.y > 1) {
        --r.y;
        r.x = canvasWidth;
    }
}

void tab(StreamReader& r) {
    while (r.x < canvasWidth) {
        ++r.x;
        if (tabStops[r.x - 1]) break;
    }
}

// What the loop draws for each byte: the byte itself, a space for 0 and 7,
// and 0 for the bytes it acts on instead (8, 9, 10, 13, 26, 27).
constexpr auto kDrawn = [] {
    std::array<std::uint8_t, 256> drawn{};
    for (int b = 0; b < 256; ++b) drawn[b] = static_cast<std::uint8_t>(b);
    drawn[0] = drawn[7] = 32;
    for (int b : {8, 9, 10, 13, 26, 27}) drawn[b] = 0;
    return drawn;
}();

// Draws the run of plain bytes from the current position onto the current
// line, up to the line's end or the refill point: the common case of the
// loop, without its dispatch per byte. Formats with colour codes test every
// byte and take the loop's way.
void drawPlainRun(StreamReader& r) {
    const int stop = std::min(r.bytesInBuffer, kStreamRefillIndex);
    Cell* line = canvas.line[r.y] - 1;
    const std::uint8_t attribute = r.attribute;
    int position = r.position, x = r.x;
    while (position < stop) {
        const std::uint8_t shown = kDrawn[r.buffer[position]];
        if (shown == 0) break;
        line[x] = Cell{shown, attribute};
        ++position;
        if (++x > canvasWidth) {
            x = 1;
            ++r.y;
            break;
        }
    }
    r.x = x;
    r.position = position;
    r.lastLineEnd = 0;
}

}  // namespace

void streamPut(StreamReader& r, std::uint8_t ch) {
    if (r.x >= 1 && r.x <= canvasWidth && r.y >= 1 && r.y <= canvasLines)
        canvasCell(r.x, r.y) = Cell{ch, r.attribute};
    if (++r.x > canvasWidth) {
        r.x = 1;
        ++r.y;
    }
}

void runStreamLoop(const StreamFormat& format) {
    StreamReader& r = streamReader;
    r.x = r.y = r.savedX = r.savedY = 1;
    r.foreground = 7;
    r.background = r.bold = r.blink = 0;
    r.attribute = 7;
    r.lastLineEnd = 0;
    r.endMark = false;
    r.blockStart = 0;
    readBlock(r);

    while (r.y <= canvasLines && r.position < r.bytesInBuffer) {
        const std::uint8_t b = r.buffer[r.position];
        if (!format.colourCode && kDrawn[b] != 0 && r.y >= 1 && r.x >= 1 && r.x <= canvasWidth) {
            drawPlainRun(r);
            refillAt(r);
            continue;
        }
        if (b != 13 && b != 10) r.lastLineEnd = 0;
        switch (b) {
            case 0: case 7: case 32:
                streamPut(r, 32);
                break;
            case 8:
                backspace(r);
                break;
            case 9:
                tab(r);
                break;
            case 10:
                if (!(r.lastLineEnd == 13 && r.x == 1)) newLine(r, 10);
                break;
            case 13:
                if (!(r.lastLineEnd == 10 && r.x == 1)) newLine(r, 13);
                break;
            case 26:
                r.y = canvasLines + 1;
                r.endMark = true;
                break;
            case 27:
                if (format.escape) format.escape(r);
                break;
            default:
                if (!(format.colourCode && format.colourCode(r))) streamPut(r, b);
                break;
        }
        ++r.position;
        refillAt(r);
    }
}

void resetStreamReader() { streamReader = StreamReader{}; }
