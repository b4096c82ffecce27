#include "loading/colour_code_readers.h"
#include <cstdint>
#include "loading/stream_reader.h"

namespace {

int hexDigit(int b) {
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    return -1;
}

int decimalDigit(int b) { return b >= '0' && b <= '9' ? b - '0' : -1; }

// "@X" and two digits. A digit that is not upper-case hexadecimal leaves its
// part of the change out: a bad first digit keeps the attribute, a bad second
// one adds nothing to it. The four bytes are consumed either way.
bool pcboardCode(StreamReader& r) {
    if (r.buffer[r.position] != '@' || streamByte(r, r.position + 1) != 'X') return false;
    const int high = hexDigit(streamByte(r, r.position + 2));
    const int low = hexDigit(streamByte(r, r.position + 3));
    if (high >= 0) r.attribute = static_cast<std::uint8_t>(high * 16);
    if (low >= 0) r.attribute = static_cast<std::uint8_t>(r.attribute + low);
    r.position += 3;
    return true;
}

// "|" then "B"/"b" and a digit, or a digit 0-3 and another byte. A value that
// is not a number counts as 0; values above 31 change nothing. The three bytes
// are consumed either way.
bool pipeCode(StreamReader& r) {
    if (r.buffer[r.position] != '|') return false;
    const int first = streamByte(r, r.position + 1);
    const bool background = first == 'B' || first == 'b';
    if (!background && !(first >= '0' && first <= '3')) return false;

    const int second = decimalDigit(streamByte(r, r.position + 2));
    int value;
    if (background) {
        value = 16 + (second >= 0 ? second : 0);
    } else {
        value = second >= 0 ? (first - '0') * 10 + second : 0;
    }
    if (value <= 15) {
        r.attribute = static_cast<std::uint8_t>((r.attribute & 0xF0) | value);
    } else if (value <= 31) {
        r.attribute = static_cast<std::uint8_t>((r.attribute & 0x0F) | (value - 16) << 4);
    }
    r.position += 2;
    return true;
}

}  // namespace

void readPcboard(LoadContext& load, Document& doc) { runStreamLoop<nullptr, pcboardCode>(load, doc); }
void readPipeCode(LoadContext& load, Document& doc) { runStreamLoop<nullptr, pipeCode>(load, doc); }
