#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include "core/document.h"
#include "loading/stream_state.h"

struct LoadContext;

// The byte loop shared by the text-stream readers (ANSI, PCBoard, pipe codes):
// it reads the load file in blocks, draws characters onto the canvas of the
// current page, follows CR, LF, tab, backspace and the end-of-file mark, wraps
// at canvasWidth and stops after the last canvas line. A format plugs in how
// it treats ESC and which drawable bytes start a colour code.

// A format's hooks:
// - escape is called with the position on an ESC byte and may move the
//   position onto the last byte it consumed (it may go on with the bytes
//   after its sequence as the loop would, drawing them with drawPlainRun,
//   but starts nothing at or past the refill point); nullptr drops the ESC.
// - colourCode is called with the position on a byte about to be drawn and
//   answers true when it consumed a colour code (position then on its last
//   byte); nullptr: no codes.
using StreamEscape = void (*)(StreamReader&);
using StreamColourCode = bool (*)(StreamReader&);

// Runs the loop over the load's open file from its current offset (0) onto
// doc, in the load's stream reader, which holds where it ended after. A load
// that takes longer than half a second shows its progress on the bottom row
// and stops at Esc, keeping what it drew. A picture that runs past the last
// canvas line is read on without drawing, by the same rules (a SAUCE record
// without an end-of-file mark before it is text, as it is on the canvas),
// and its height goes to the load's pictureLines; a growing canvas (a conversion)
// grows with the picture instead. Each format's
// reader compiles the loop with its own hooks, so that they are called
// directly, not through a pointer for every sequence.
template <StreamEscape escape, StreamColourCode colourCode>
void runStreamLoop(LoadContext& load, Document& doc);

// Byte at the given 0-based buffer index, or -1 when the buffer ends before it.
inline int streamByte(const StreamReader& r, int index) {
    return index >= 0 && index < r.bytesInBuffer ? r.buffer[index] : -1;
}

// Puts ch in the reader's attribute at its position and advances, wrapping at
// the picture's width (the canvas's, or a wider picture's whose columns past
// the canvas are not drawn).
void streamPut(StreamReader& r, std::uint8_t ch);

// Blank cells of the reader's document for the clear commands, costing only the cells the load drew
// on since they were last blank (a clear of a clear canvas costs nothing).
// Nothing while the reader counts lines past the canvas.
void streamClearCanvas(StreamReader& r);
void streamBlankLineFrom(StreamReader& r, int line, int column);
// Columns first..last of line y of the document being read (first <= last)
// were drawn on: what a format that draws cells itself, not through streamPut
// or drawPlainRun, notes for the clear commands.
void streamMarkDrawn(StreamReader& r, int first, int last, int y);

// Pieces of the loop. startStreamLoop answers the load's stream reader, set
// at the start of the file and of doc.
StreamReader& startStreamLoop(LoadContext& load, Document& doc);
// Draws the run of plain bytes from the current position onto the current
// line, up to the line's end or the refill point: the common case of the
// loop, without its dispatch per byte (counting, it only notes whether the
// line gets a non-blank cell). Formats with colour codes test every byte and
// take the loop's way.
void drawPlainRun(StreamReader& r);
// What a byte other than ESC and a colour code does: the bytes the loop acts
// on (CR, LF, tab, backspace, end-of-file mark), spaces for 0 and 7, any
// other byte drawn.
void streamControl(StreamReader& r, std::uint8_t b);
// After a pass over the lines the reader works in: true when it goes on
// counting the lines past the canvas (the pass was not stopped, ended past
// the last canvas line, and picture data is left).
bool streamCountsOn(StreamReader& r, bool stopped);
// The picture's height (the load's pictureLines, countStopped) once the loop ends.
void endStreamLoop(StreamReader& r, bool stopped);
// Reads on from the current byte once the position reaches the refill point,
// and shows the progress of a long load: false when the user stopped it.
bool streamRefill(StreamReader& r, std::chrono::steady_clock::time_point started);
inline bool streamGoesOn(StreamReader& r, std::chrono::steady_clock::time_point started) {
    return r.position < kStreamRefillIndex || streamRefill(r, started);
}

// What the loop draws for each byte: the byte itself, a space for 0 and 7,
// and 0 for the bytes it acts on instead (8, 9, 10, 13, 26, 27).
inline constexpr auto kDrawnByte = [] {
    std::array<std::uint8_t, 256> drawn{};
    for (int b = 0; b < 256; ++b) drawn[b] = static_cast<std::uint8_t>(b);
    drawn[0] = drawn[7] = 32;
    for (int b : {8, 9, 10, 13, 26, 27}) drawn[b] = 0;
    return drawn;
}();

// One pass over the lines the reader works in (r.lines); false when the user
// stopped the load.
template <StreamEscape escape, StreamColourCode colourCode>
bool streamPass(StreamReader& r, std::chrono::steady_clock::time_point started) {
    while (r.y <= r.lines && r.position < r.bytesInBuffer) {
        const std::uint8_t b = r.buffer[r.position];
        if constexpr (colourCode == nullptr) {
            if (kDrawnByte[b] != 0 && r.y >= 1 && r.x >= 1 && r.x <= r.width) {
                drawPlainRun(r);
                if (!streamGoesOn(r, started)) return false;
                continue;
            }
        }
        if (b != 13 && b != 10) r.lastLineEnd = 0;
        if (b == 27) {
            if constexpr (escape != nullptr) escape(r);
        } else if constexpr (colourCode != nullptr) {
            // A colour code starts with a byte drawn as it is, other than the space.
            if (!(kDrawnByte[b] == b && b != 32 && colourCode(r))) streamControl(r, b);
        } else {
            streamControl(r, b);
        }
        ++r.position;
        if (!streamGoesOn(r, started)) return false;
    }
    return true;
}

template <StreamEscape escape, StreamColourCode colourCode>
void runStreamLoop(LoadContext& load, Document& doc) {
    StreamReader& r = startStreamLoop(load, doc);
    const auto started = std::chrono::steady_clock::now();
    bool stopped;
    do stopped = !streamPass<escape, colourCode>(r, started);
    while (streamCountsOn(r, stopped));
    endStreamLoop(r, stopped);
}
