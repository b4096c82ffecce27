#pragma once
#include <cstdint>
#include <string_view>
#include "core/canvas.h"
#include "platform/cell.h"
#include "saving/save_context.h"

// The text stream writer: rows 1..region.rows of a document's scratch
// lines (the current page's unless another is given), each up to
// its last column that is not a trailing blank (a space on a black
// background), CR LF after every row that does not fill its width, a header
// and trailer of the mode, and the end-of-file byte 26 when the settings ask
// for it and no SAUCE record follows. Output is collected in the save's
// text stream (saving/save_context.h).

// A mode of the writer: what comes before the first row, how one cell is
// written, what ends the data.
struct TextStreamMode {
    void (*header)(SaveContext& save);
    void (*cell)(TextStream& s, Cell cell);
    std::string_view trailer;
    // The cells of one row at once, in place of a call of cell per cell.
    void (*cells)(TextStream& s, const Cell* row, int count) = nullptr;
};

// Writes the picture to the save's open file in mode Ansi, Ascii, PcBoard or
// PipeCode. A short write sets writeFailed and ends the call at once.
void writeTextStream(SaveContext& save, SaveFormat mode, const Document& doc = editorPage);

// ANSI mode: writes the pending blank run (a cursor-forward sequence for more
// than three blanks, one per 32,767 of them, else spaces), and the shortest
// colour sequence from the previous attribute to a.
void flushBlankRun(TextStream& s);
void emitAnsiAttribute(TextStream& s, std::uint8_t a);

// The modes of the writer: ANSI escape sequences, PCBoard "@X" codes, pipe
// codes, and plain text (characters only).
extern const TextStreamMode ansiTextMode;
extern const TextStreamMode pcBoardTextMode;
extern const TextStreamMode pipeCodeTextMode;
extern const TextStreamMode asciiTextMode;
