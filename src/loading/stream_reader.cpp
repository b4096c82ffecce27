#include "loading/stream_reader.h"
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
        // Read on from the current byte; a position beyond the buffer means
        // the file has ended.
        if (r.position >= kStreamRefillIndex && r.position < r.bytesInBuffer) {
            r.blockStart += r.position;
            readBlock(r);
        }
    }
}

void resetStreamReader() { streamReader = StreamReader{}; }
