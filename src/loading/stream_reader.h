#pragma once
#include <cstdint>

// The byte loop shared by the text-stream readers (ANSI, PCBoard, pipe codes):
// it reads the load file in blocks, draws characters onto the canvas of the
// current page, follows CR, LF, tab, backspace and the end-of-file mark, wraps
// at canvasWidth and stops after the last canvas line. A format plugs in how
// it treats ESC and which drawable bytes start a colour code.

inline constexpr int kStreamBlockSize = 16896;
// When the read position reaches this 0-based index, the file is read again
// from the current byte, so an escape sequence or colour code always lies
// whole in the buffer unless the file ends.
inline constexpr int kStreamRefillIndex = 16383;

struct StreamReader {
    // While drawing, the reader works on the canvas's lines. Past the last
    // one it reads on without drawing, in as many lines as a picture can
    // reach, to learn how tall the picture is.
    bool drawing = true;
    int lines = 0;                      // canvasLines while drawing
    int lastCountedLine = 0;            // while counting: the lowest line a non-blank cell went to
    int x = 1, y = 1;                   // where the next character goes (1-based)
    int savedX = 1, savedY = 1;         // position stored by ESC[s
    std::uint8_t foreground = 7;        // 0..7, PC colour order
    std::uint8_t background = 0;        // 0..7
    std::uint8_t bold = 0;              // 0 or 8
    std::uint8_t blink = 0;             // 0 or 8
    std::uint8_t attribute = 7;
    std::uint8_t lastLineEnd = 0;       // 0, 13 or 10: the line end that last moved down
    bool endMark = false;               // the load ended at the end-of-file mark 26
    long blockStart = 0;                // file offset of buffer[0]
    int bytesInBuffer = 0;
    int position = 0;                   // 0-based index of the current byte
    std::uint8_t buffer[kStreamBlockSize];
};

// The one reader state, alive for one load.
extern StreamReader streamReader;
void resetStreamReader();

struct StreamFormat {
    // Called with the position on an ESC byte; may move the position onto the
    // last byte it consumed. nullptr drops the ESC.
    void (*escape)(StreamReader&);
    // Called with the position on a byte about to be drawn; answers true when
    // it consumed a colour code (position then on its last byte). nullptr: no codes.
    bool (*colourCode)(StreamReader&);
};

// Runs the loop over the open load file from its current offset (0). A load
// that takes longer than half a second shows its progress on the bottom row
// and stops at Esc, keeping what it drew. A picture that runs past the last
// canvas line is read on to the end of its data (the SAUCE record left out)
// without drawing, and its height goes to loadPictureLines.
void runStreamLoop(const StreamFormat& format);

// Byte at the given 0-based buffer index, or -1 when the buffer ends before it.
inline int streamByte(const StreamReader& r, int index) {
    return index >= 0 && index < r.bytesInBuffer ? r.buffer[index] : -1;
}

// Puts ch in the reader's attribute at its position and advances, wrapping at
// canvasWidth.
void streamPut(StreamReader& r, std::uint8_t ch);

// Blank cells for the clear commands, costing only the cells the load drew
// on since they were last blank (a clear of a clear canvas costs nothing).
// Nothing while the reader counts lines past the canvas.
void streamClearCanvas();
void streamBlankLineFrom(int line, int column);
