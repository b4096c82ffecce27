#include "console/text_helpers.h"
#include "saving/text_stream_writer.h"

// The BBS colour-code modes of the text stream writer. Both notations set each
// half of the attribute absolutely, so a change never needs a reset; every
// cell up to the row's last column is written as its character, and "@" or
// "|" in the picture are not escaped.

namespace {

void pcBoardHeader(SaveContext& save) { save.text.appendText("@X07"); }

void pcBoardCell(TextStream& s, Cell cell) {
    if (cell.attr != s.previousAttribute) {
        s.appendText("@X");
        s.appendText(hexByte(cell.attr));
        s.previousAttribute = cell.attr;
    }
    s.appendByte(cell.ch);
}

void pipeCodeHeader(SaveContext& save) { save.text.appendText("|16|07"); }

// "|" and a number 0 to 31 as two decimal digits.
void appendPipeCode(TextStream& s, int value) {
    s.appendByte('|');
    s.appendByte(static_cast<std::uint8_t>('0' + value / 10));
    s.appendByte(static_cast<std::uint8_t>('0' + value % 10));
}

void pipeCodeCell(TextStream& s, Cell cell) {
    if (cell.attr != s.previousAttribute) {
        if ((cell.attr >> 4) != (s.previousAttribute >> 4)) appendPipeCode(s, 16 + (cell.attr >> 4));
        if ((cell.attr & 15) != (s.previousAttribute & 15)) appendPipeCode(s, cell.attr & 15);
        s.previousAttribute = cell.attr;
    }
    s.appendByte(cell.ch);
}

}  // namespace

const TextStreamMode pcBoardTextMode{pcBoardHeader, pcBoardCell, "@X07"};
const TextStreamMode pipeCodeTextMode{pipeCodeHeader, pipeCodeCell, "|16|07"};
