#include "loading/stream_reader.h"
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "console/pipe_text.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "loading/load_context.h"
#include "loading/load_handle.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace {

// The highest line a picture can reach while the lines past the canvas are
// counted, or on a growing canvas: far beyond any picture, and far from
// overflowing the line number.
constexpr int kCountedLines = 1'000'000'000;

void readBlock(StreamReader& r) {
    const int handle = r.load->handle;
    if (platform::dos::seek(handle, r.blockStart, platform::dos::FromStart) < 0) loadFileError("seek error");
    const int got = platform::dos::read(handle, r.buffer, kStreamBlockSize);
    if (got < 0) loadFileError("read error");
    r.bytesInBuffer = got;
    r.position = 0;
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
        r.x = r.width;
    }
}

void tab(StreamReader& r) {
    while (r.x < r.width) {
        ++r.x;
        if (r.x <= static_cast<int>(sizeof tabStops) && tabStops[r.x - 1]) break;
    }
}

void startDirtyCells(DirtyCells& dirty, const Document& doc) {
    const auto n = static_cast<std::size_t>(std::max(doc.lines, 0) + 1);
    dirty.from.assign(n, 1);
    dirty.to.assign(n, doc.width);
    dirty.listed.assign(n, 1);
    dirty.lines.clear();
    for (int l = 1; l <= doc.lines; ++l) dirty.lines.push_back(l);
}

// A growing canvas (a conversion) gets the lines down to y, blank.
[[gnu::noinline]] void growCanvasTo(DirtyCells& dirty, Document& doc, int y) {
    doc.grow(y);
    const auto n = static_cast<std::size_t>(doc.lines) + 1;
    dirty.from.resize(n, 1);
    dirty.to.resize(n, 0);
    dirty.listed.resize(n, 0);
}

}  // namespace

void streamMarkDrawn(StreamReader& r, int first, int last, int y) {
    DirtyCells& dirty = r.dirty;
    const auto line = static_cast<std::size_t>(y);
    if (dirty.from[line] > dirty.to[line]) {
        dirty.from[line] = first;
        dirty.to[line] = last;
        if (!dirty.listed[line]) {
            dirty.listed[line] = 1;
            dirty.lines.push_back(y);
        }
        return;
    }
    dirty.from[line] = std::min(dirty.from[line], first);
    dirty.to[line] = std::max(dirty.to[line], last);
}

namespace {

// Counting the lines past the canvas, a run only marks its line when it holds
// a non-blank cell.
void countPlainRun(StreamReader& r) {
    const int stop = std::min(r.bytesInBuffer, kStreamRefillIndex);
    const std::uint8_t attribute = r.attribute;
    const int lineNumber = r.y;
    bool shows = false;
    while (r.position < stop) {
        const std::uint8_t shown = kDrawnByte[r.buffer[r.position]];
        if (shown == 0) break;
        shows = shows || Cell{shown, attribute} != blankCell;
        ++r.position;
        if (++r.x > r.width) {
            r.x = 1;
            ++r.y;
            break;
        }
    }
    if (shows && !r.drawing) r.lastCountedLine = std::max(r.lastCountedLine, lineNumber);
    r.lastLineEnd = 0;
}

}  // namespace

void drawPlainRun(StreamReader& r) {
    // Columns of a picture wider than the canvas are read, not drawn.
    Document& doc = *r.doc;
    const int drawnWidth = std::min<int>(doc.width, r.width);
    if (!r.drawing || r.x > drawnWidth) {
        countPlainRun(r);
        return;
    }
    if (r.y > doc.lines) growCanvasTo(r.dirty, doc, r.y);
    const int firstX = r.x;
    const int count = std::min(drawnWidth - firstX + 1, std::min(r.bytesInBuffer, kStreamRefillIndex) - r.position);
    const std::uint8_t* const source = r.buffer + r.position;
    Cell* const target = doc.cells.line[r.y] + (firstX - 1);
    const std::uint8_t attribute = r.attribute;
    int drawn = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time while there is room, eight near the end of the
    // line: the bytes before the first control byte (below 32) are drawn, the
    // cells after them keep what they hold. The loop below goes on from there.
    const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
    const __m128i firstHalf = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i secondHalf = _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15);
    const auto drawHalf = [&](__m128i* cells, __m128i drawnCells, __m128i take) {
        const __m128i old = _mm_loadu_si128(cells);
        _mm_storeu_si128(cells, _mm_or_si128(_mm_and_si128(take, drawnCells), _mm_andnot_si128(take, old)));
    };
    while (count - drawn >= 8) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + drawn));
        const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(31)), bytes);
        const int room = count - drawn >= 16 ? 16 : 8;
        const int run = std::min(std::countr_zero(static_cast<unsigned>(_mm_movemask_epi8(controls)) | 0x10000u), room);
        const __m128i runEnd = _mm_set1_epi16(static_cast<short>(run));
        auto* cells = reinterpret_cast<__m128i*>(target + drawn);
        drawHalf(cells, _mm_unpacklo_epi8(bytes, attributes), _mm_cmpgt_epi16(runEnd, firstHalf));
        if (room == 16)
            drawHalf(cells + 1, _mm_unpackhi_epi8(bytes, attributes), _mm_cmpgt_epi16(runEnd, secondHalf));
        drawn += run;
        if (run < room) break;
    }
#endif
    while (drawn < count) {
        const std::uint8_t shown = kDrawnByte[source[drawn]];
        if (shown == 0) break;
        target[drawn] = Cell{shown, attribute};
        ++drawn;
    }
    streamMarkDrawn(r, firstX, firstX + drawn - 1, r.y);
    r.position += drawn;
    r.x = firstX + drawn;
    if (r.x > r.width) {
        r.x = 1;
        ++r.y;
    }
    r.lastLineEnd = 0;
}

namespace {

// A load that runs longer than this shows its progress and can be stopped
// with Esc, keeping what was read.
constexpr auto kQuietLoad = std::chrono::milliseconds(500);

// Between blocks: false when the user stopped the load.
bool progressGoesOn(const StreamReader& r, std::chrono::steady_clock::time_point started) {
    if (!r.load->showsProgress || std::chrono::steady_clock::now() - started < kQuietLoad) return true;
    const long total = std::max(1L, platform::dos::size(r.load->handle));
    const long percent = std::min(100L, (r.blockStart + r.position) * 100 / total);
    writePrompt("|07Loading |15" + std::to_string(percent) + "% |08(|07Esc stops|08) ", 1, layout.bottomRow,
                false);
    platform::presentProgress();  // the load does not wait for input, so the line is shown here
    while (const std::uint16_t key = platform::keyboard::peek()) {
        platform::keyboard::read();
        if ((key & 0xFF) == 27) return false;
    }
    return true;
}

}  // namespace

void streamBlankLineFrom(StreamReader& r, int line, int column) {
    if (!r.drawing || line < 1 || line > r.doc->lines) return;
    DirtyCells& dirty = r.dirty;
    const auto l = static_cast<std::size_t>(line);
    const int first = std::max(column, static_cast<int>(dirty.from[l]));
    for (int c = first; c <= dirty.to[l]; ++c) r.doc->cell(c, line) = blankCell;
    dirty.to[l] = std::min(dirty.to[l], column - 1);
}

void streamClearCanvas(StreamReader& r) {
    if (!r.drawing) return;
    DirtyCells& dirty = r.dirty;
    for (int line : dirty.lines) {
        const auto l = static_cast<std::size_t>(line);
        for (int c = dirty.from[l]; c <= dirty.to[l]; ++c) r.doc->cell(c, line) = blankCell;
        dirty.from[l] = 1;
        dirty.to[l] = 0;
        dirty.listed[l] = 0;
    }
    dirty.lines.clear();
}

void streamPut(StreamReader& r, std::uint8_t ch) {
    if (!r.drawing) {
        if (Cell{ch, r.attribute} != blankCell) r.lastCountedLine = std::max(r.lastCountedLine, r.y);
    } else if (r.x >= 1 && r.x <= r.doc->width && r.y >= 1 && r.y <= r.lines) {
        if (r.y > r.doc->lines) growCanvasTo(r.dirty, *r.doc, r.y);
        r.doc->cell(r.x, r.y) = Cell{ch, r.attribute};
        streamMarkDrawn(r, r.x, r.x, r.y);
    }
    if (++r.x > r.width) {
        r.x = 1;
        ++r.y;
    }
}

StreamReader& startStreamLoop(LoadContext& load, Document& doc) {
    StreamReader& r = load.stream;
    r.load = &load;
    r.doc = &doc;
    r.drawing = true;
    // A growing document takes the picture whole: lines as far as a picture can reach.
    r.lines = doc.grows ? kCountedLines : doc.lines;
    // Lines as wide as the picture's SAUCE record says (wider or narrower
    // than the canvas), else as the canvas.
    r.width = load.pictureColumns > 0 ? load.pictureColumns : doc.width;
    r.lastCountedLine = 0;
    r.x = r.y = r.savedX = r.savedY = 1;
    r.attribute = 7;
    r.lastLineEnd = 0;
    r.endMark = false;
    r.blockStart = 0;
    readBlock(r);
    startDirtyCells(r.dirty, doc);
    return r;
}

bool streamCountsOn(StreamReader& r, bool stopped) {
    if (stopped || !r.drawing || r.endMark || r.position >= r.bytesInBuffer) return false;
    // Past the last canvas line with picture data left: count on.
    r.drawing = false;
    r.lines = kCountedLines;
    return true;
}

void endStreamLoop(StreamReader& r, bool stopped) {
    LoadContext& load = *r.load;
    load.pictureLines = r.lastCountedLine;
    load.countStopped = stopped && !r.drawing;
    if (load.countStopped) load.pictureLines = std::max(load.pictureLines, r.doc->lines + 1);
}

bool streamRefill(StreamReader& r, std::chrono::steady_clock::time_point started) {
    return !refillAt(r) || progressGoesOn(r, started);
}

void streamControl(StreamReader& r, std::uint8_t b) {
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
        default:
            streamPut(r, b);
            break;
    }
}

