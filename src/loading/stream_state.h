#pragma once
#include <cstdint>
#include <vector>
#include "core/document.h"

struct LoadContext;

// What the text-stream readers' loop (stream_reader.h) keeps while it reads
// a file: one per load, in its LoadContext.

inline constexpr int kStreamBlockSize = 16896;
// When the read position reaches this 0-based index, the file is read again
// from the current byte, so an escape sequence or colour code always lies
// whole in the buffer unless the file ends.
inline constexpr int kStreamRefillIndex = 16383;

// Per document line, the columns that may hold something other than blank
// cells (none when from > to), and the lines where that range is not empty,
// so that a clear costs only the cells the file drew on. At the start of a
// load every cell counts, as the reader does not know what the canvas holds.
struct DirtyCells {
    std::vector<std::int32_t> from, to;
    std::vector<char> listed;
    std::vector<int> lines;
};

// Where the loop is in the file and on the document.
struct StreamReader {
    LoadContext* load = nullptr;        // the load it belongs to
    // While drawing, the reader works on the canvas's lines (on a growing
    // canvas, as many as a picture can reach). Past the last one it reads on
    // without drawing, in as many lines, to learn how tall the picture is.
    Document* doc = nullptr;            // the picture being read into
    bool drawing = true;
    int lines = 0;                      // the document's lines while drawing
    int width = 0;                      // of the picture's lines: the document's, or a wider picture's width
    int lastCountedLine = 0;            // while counting: the lowest line a non-blank cell went to
    int x = 1, y = 1;                   // where the next character goes (1-based)
    int savedX = 1, savedY = 1;         // position stored by ESC[s
    std::uint8_t attribute = 7;         // what is drawn in; also the whole colour state of ANSI
    std::uint8_t lastLineEnd = 0;       // 0, 13 or 10: the line end that last moved down
    bool endMark = false;               // the load ended at the end-of-file mark 26
    long blockStart = 0;                // file offset of buffer[0]
    int bytesInBuffer = 0;
    int position = 0;                   // 0-based index of the current byte
    DirtyCells dirty;
    std::uint8_t buffer[kStreamBlockSize]{};
};
