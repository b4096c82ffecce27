#include "loading/stream_reader.h"
#include <algorithm>
#include <array>
#include <chrono>
#include <vector>
#include "console/pipe_text.h"
#include "core/canvas.h"
#include "core/runtime_error.h"
#include "core/settings_block.h"
#include "loading/load_handle.h"
#include "loading/sauce.h"
#include "platform/dos.h"
#include "platform/keyboard.h"

StreamReader streamReader;

namespace {

// The highest line a picture can reach while the lines past the canvas are
// counted: far beyond any picture, and far from overflowing the line number.
constexpr int kCountedLines = 1'000'000'000;

// Where the picture data ends (a SAUCE record and its comments follow).
long dataEnd() { return static_cast<long>(pageDataSize[currentPage]); }

// While counting, the buffer ends where the picture data does.
void endBufferAtData(StreamReader& r) {
    if (!r.drawing)
        r.bytesInBuffer = static_cast<int>(std::clamp<long>(dataEnd() - r.blockStart, 0, r.bytesInBuffer));
}

void readBlock(StreamReader& r) {
    if (platform::dos::seek(loadHandle, r.blockStart, platform::dos::FromStart) < 0)
        runtimeError("seek error");
    const int got = platform::dos::read(loadHandle, r.buffer, kStreamBlockSize);
    if (got < 0) runtimeError("read error");
    r.bytesInBuffer = got;
    r.position = 0;
    endBufferAtData(r);
}

// Read on from the current byte once the position reaches the refill point;
// a position beyond the buffer means the file has ended.
// True when it read a new block.
bool refillAt(StreamReader& r) {
    if (r.position >= kStreamRefillIndex && r.position < r.bytesInBuffer) {
        r.blockStart += r.position;
        readBlock(r);
        return true;
    }
    return false;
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
void markDrawn(int x, int y);

// Drawing, the run goes onto the canvas; counting, it only marks its line
// when it holds a non-blank cell.
template <bool Drawing>
void plainRun(StreamReader& r) {
    const int stop = std::min(r.bytesInBuffer, kStreamRefillIndex);
    Cell* line = Drawing ? canvas.line[r.y] - 1 : nullptr;
    const std::uint8_t attribute = r.attribute;
    int position = r.position, x = r.x;
    const int firstX = x, lineNumber = r.y;
    bool shows = false;
    while (position < stop) {
        const std::uint8_t shown = kDrawn[r.buffer[position]];
        if (shown == 0) break;
        if constexpr (Drawing)
            line[x] = Cell{shown, attribute};
        else
            shows = shows || Cell{shown, attribute} != blankCell;
        ++position;
        if (++x > canvasWidth) {
            x = 1;
            ++r.y;
            break;
        }
    }
    if constexpr (Drawing) {
        if (position > r.position) {
            markDrawn(firstX, lineNumber);
            markDrawn(r.y == lineNumber ? x - 1 : canvasWidth, lineNumber);
        }
    } else if (shows) {
        r.lastCountedLine = std::max(r.lastCountedLine, lineNumber);
    }
    r.x = x;
    r.position = position;
    r.lastLineEnd = 0;
}

void drawPlainRun(StreamReader& r) {
    if (r.drawing)
        plainRun<true>(r);
    else
        plainRun<false>(r);
}

// Per canvas line, the columns that may hold something other than blank
// cells (none when from > to), and the lines where that range is not empty,
// so that a clear costs only the cells the file drew on. At the start of a
// load every cell counts, as the reader does not know what the canvas holds.
struct DirtyCells {
    std::vector<std::int16_t> from, to;
    std::vector<char> listed;
    std::vector<int> lines;
};
DirtyCells dirty;

void startDirtyCells() {
    const auto n = static_cast<std::size_t>(std::max(canvasLines, 0) + 1);
    dirty.from.assign(n, 1);
    dirty.to.assign(n, static_cast<std::int16_t>(canvasWidth));
    dirty.listed.assign(n, 1);
    dirty.lines.clear();
    for (int l = 1; l <= canvasLines; ++l) dirty.lines.push_back(l);
}

void markDrawn(int x, int y) {
    const auto line = static_cast<std::size_t>(y);
    if (dirty.from[line] > dirty.to[line]) {
        dirty.from[line] = dirty.to[line] = static_cast<std::int16_t>(x);
        if (!dirty.listed[line]) {
            dirty.listed[line] = 1;
            dirty.lines.push_back(y);
        }
        return;
    }
    dirty.from[line] = std::min<std::int16_t>(dirty.from[line], static_cast<std::int16_t>(x));
    dirty.to[line] = std::max<std::int16_t>(dirty.to[line], static_cast<std::int16_t>(x));
}

// A load that runs longer than this shows its progress and can be stopped
// with Esc, keeping what was read.
constexpr auto kQuietLoad = std::chrono::milliseconds(500);

// Between blocks: false when the user stopped the load.
bool progressGoesOn(const StreamReader& r, std::chrono::steady_clock::time_point started) {
    if (std::chrono::steady_clock::now() - started < kQuietLoad) return true;
    const long total = std::max(1L, platform::dos::size(loadHandle));
    const long percent = std::min(100L, (r.blockStart + r.position) * 100 / total);
    writePrompt("|07Loading |15" + std::to_string(percent) + "% |08(|07Esc stops|08) ", 1, layout.bottomRow,
                false);
    while (const std::uint16_t key = platform::keyboard::peek()) {
        platform::keyboard::read();
        if ((key & 0xFF) == 27) return false;
    }
    return true;
}

// The loop over the lines the reader works in (r.lines). False when the user
// stopped the load.
bool streamPass(StreamReader& r, const StreamFormat& format, std::chrono::steady_clock::time_point started) {
    while (r.y <= r.lines && r.position < r.bytesInBuffer) {
        const std::uint8_t b = r.buffer[r.position];
        if (!format.colourCode && kDrawn[b] != 0 && r.y >= 1 && r.x >= 1 && r.x <= canvasWidth) {
            drawPlainRun(r);
            if (refillAt(r) && !progressGoesOn(r, started)) return false;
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
                r.y = r.lines + 1;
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
        if (refillAt(r) && !progressGoesOn(r, started)) return false;
    }
    return true;
}

}  // namespace

void streamBlankLineFrom(int line, int column) {
    if (!streamReader.drawing || line < 1 || line > canvasLines) return;
    const auto l = static_cast<std::size_t>(line);
    const int first = std::max(column, static_cast<int>(dirty.from[l]));
    for (int c = first; c <= dirty.to[l]; ++c) canvasCell(c, line) = blankCell;
    dirty.to[l] = static_cast<std::int16_t>(std::min<int>(dirty.to[l], column - 1));
}

void streamClearCanvas() {
    if (!streamReader.drawing) return;
    for (int line : dirty.lines) {
        const auto l = static_cast<std::size_t>(line);
        for (int c = dirty.from[l]; c <= dirty.to[l]; ++c) canvasCell(c, line) = blankCell;
        dirty.from[l] = 1;
        dirty.to[l] = 0;
        dirty.listed[l] = 0;
    }
    dirty.lines.clear();
}

void streamPut(StreamReader& r, std::uint8_t ch) {
    if (!r.drawing) {
        if (Cell{ch, r.attribute} != blankCell) r.lastCountedLine = std::max(r.lastCountedLine, r.y);
    } else if (r.x >= 1 && r.x <= canvasWidth && r.y >= 1 && r.y <= canvasLines) {
        canvasCell(r.x, r.y) = Cell{ch, r.attribute};
        markDrawn(r.x, r.y);
    }
    if (++r.x > canvasWidth) {
        r.x = 1;
        ++r.y;
    }
}

void runStreamLoop(const StreamFormat& format) {
    StreamReader& r = streamReader;
    r.drawing = true;
    r.lines = canvasLines;
    r.lastCountedLine = 0;
    r.x = r.y = r.savedX = r.savedY = 1;
    r.foreground = 7;
    r.background = r.bold = r.blink = 0;
    r.attribute = 7;
    r.lastLineEnd = 0;
    r.endMark = false;
    r.blockStart = 0;
    readBlock(r);
    startDirtyCells();
    const auto started = std::chrono::steady_clock::now();
    bool stopped = false;

    for (;;) {
        stopped = !streamPass(r, format, started);
        if (stopped || !r.drawing || r.endMark || r.position >= r.bytesInBuffer) break;
        // Past the last canvas line with picture data left: count on.
        r.drawing = false;
        r.lines = kCountedLines;
        endBufferAtData(r);
    }
    loadPictureLines = r.lastCountedLine;
    loadCountStopped = stopped && !r.drawing;
    if (loadCountStopped) loadPictureLines = std::max(loadPictureLines, canvasLines + 1);
}

void resetStreamReader() { streamReader = StreamReader{}; }
