#include "saving/text_stream_writer.h"

// The plain-text mode of the text stream writer: the characters of every row
// up to its last column, no attributes, no header or trailer.

namespace {

void asciiHeader(SaveContext&) {}
void asciiCell(TextStream& s, Cell cell) { s.appendByte(cell.ch); }

}  // namespace

const TextStreamMode asciiTextMode{asciiHeader, asciiCell, ""};
