/*
 * Writes a document's rows as a plain text stream through one of four mode tables. modeOf picks
 * the table, and writeTextStream resets the shared TextStream state and lets the mode write its
 * header. Each row's cells up to its last non-blank one then go to the mode in pieces, and the
 * collected buffer is flushed to the save whenever it passes the flush mark. A failed flush ends
 * the output at once.
 */
#include "saving/text_stream_writer.h"
#include <algorithm>
#include <stdexcept>
#include "core/canvas.h"
#include "core/settings_block.h"
#include "loading/sauce.h"

namespace {

// Only the four text-stream formats have a mode; any other SaveFormat is a caller error and
// throws.
const TextStreamMode& modeOf(SaveFormat mode) {
    switch (mode) {
        case SaveFormat::Ansi: return ansiTextMode;
        case SaveFormat::PcBoard: return pcBoardTextMode;
        case SaveFormat::PipeCode: return pipeCodeTextMode;
        case SaveFormat::Ascii: return asciiTextMode;
        default: throw std::logic_error("writeTextStream: not a text stream format");
    }
}

// A trailing blank: a space whose background half is 0; the foreground does not matter.
bool isBlank(Cell c) { return c.ch == 32 && (c.attr >> 4) == 0; }

// Example: width 80 with columns 70..79 blank returns 70; an all-blank row returns 0 and writes no
// cells.
int lastColumn(const Cell* row, int width) {
    int column = width;
    while (column > 0 && isBlank(row[column - 1])) --column;
    return column;
}

bool flushBuffer(SaveContext& save) {
    TextStream& s = save.text;
    const bool written = writeSaveBytes(save, s.buffer, s.used);
    s.used = 0;
    return written;
}

}  // namespace

void writeTextStream(SaveContext& save, SaveFormat mode, const Document& doc) {
    const TextStreamMode& m = modeOf(mode);
    TextStream& s = save.text;
    s.used = 0;
    // Every save starts from attribute 7 with no pending blanks, so nothing from an earlier save
    // carries into this one.
    s.previousAttribute = 7;
    s.blankRun = 0;
    m.header(save);

    const int rows = std::min<int>(save.choice.region.rows, doc.lines);
    const int width = writtenColumns(save.choice, doc);
    for (int r = 1; r <= rows; ++r) {
        const Cell* row = doc.scratch[r];
        const int last = lastColumn(row, width);
        for (int from = 0; from < last; from += kTextStreamPieceCells) {
            const int count = std::min(kTextStreamPieceCells, last - from);
            if (m.cells) m.cells(s, row + from, count);
            else
                for (int c = from; c < from + count; ++c) m.cell(s, row[c]);
            // Mid-row flushes happen only when more of the row follows; after the last piece, the
            // check below the row's end does it.
            if (from + count < last && s.used >= kTextStreamFlushAt && !flushBuffer(save)) return;
        }
        // Example: in an 80-wide save, a row whose last drawn cell is column 80 gets no CR LF,
        // while one ending at column 79 does.
        if (last < width) s.appendText("\r\n");
        if (s.used >= kTextStreamFlushAt && !flushBuffer(save)) return;
    }

    s.appendText(m.trailer);
    // Byte 26 is left out when a SAUCE record will follow the data.
    if (settings.addEofChar && !doc.file.addSauce) s.appendByte(26);
    if (s.used > 0) flushBuffer(save);
}
