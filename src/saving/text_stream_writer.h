#pragma once
#include <cstdint>
#include <string_view>
#include "core/canvas.h"
#include "platform/cell.h"
#include "saving/save_format.h"

// The text stream writer: rows 1..SaveRegion.rows of a document's scratch
// lines (the current page's unless another is given), each up to
// its last column that is not a trailing blank (a space on a black
// background), CR LF after every row that does not fill its width, a header
// and trailer of the mode, and the end-of-file byte 26 when the settings ask
// for it and no SAUCE record follows. Output is collected and written in
// pieces of at least 8,192 bytes, never splitting a row.

inline constexpr int kTextStreamFlushAt = 8192;
// Room for 8,191 bytes plus the longest row: per cell at most a blank-run
// flush, a 12-byte colour sequence and the character, plus CR LF.
inline constexpr int kTextStreamBufferSize = 8191 + 160 * 24 + 2 + 16;

struct TextStream {
    std::uint8_t previousAttribute = 7;   // in force for the reader of the file
    std::uint16_t blankRun = 0;           // blanks seen but not written
    int used = 0;                         // bytes in buffer
    std::uint8_t buffer[kTextStreamBufferSize];
};
extern thread_local TextStream textStream;
void resetTextStream();

// A mode of the writer: what comes before the first row, how one cell is
// written, what ends the data.
struct TextStreamMode {
    void (*header)();
    void (*cell)(Cell cell);
    std::string_view trailer;
    // The cells of one row at once, in place of a call of cell per cell.
    void (*cells)(const Cell* row, int count) = nullptr;
};

// Writes the picture to the open save file in mode Ansi, Ascii, PcBoard or
// PipeCode. A short write sets writeFailed and ends the call at once.
void writeTextStream(SaveFormat mode, const Document& doc = editorPage);

// Appends bytes to the output buffer (inline: the writers call them per byte).
inline void appendByte(std::uint8_t byte) { textStream.buffer[textStream.used++] = byte; }
inline void appendText(std::string_view text) {
    for (char c : text) textStream.buffer[textStream.used++] = static_cast<std::uint8_t>(c);
}

// ANSI mode: writes the pending blank run (a cursor-forward sequence for more
// than three blanks, else spaces), and the shortest colour sequence from the
// previous attribute to a.
void flushBlankRun();
void emitAnsiAttribute(std::uint8_t a);

// The modes of the writer: ANSI escape sequences, PCBoard "@X" codes, pipe
// codes, and plain text (characters only).
extern const TextStreamMode ansiTextMode;
extern const TextStreamMode pcBoardTextMode;
extern const TextStreamMode pipeCodeTextMode;
extern const TextStreamMode asciiTextMode;
