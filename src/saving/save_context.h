#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "saving/save_format.h"

// One save: what is to be written (chosen in the save dialog, by a block save
// or by a conversion's options) and the file being written. Every writer takes
// the save it writes for; nothing of a save is shared, so a conversion writes
// one file per worker thread, each with its own save.

// What the user chose: the region of the current page, the format, the screen
// preparation of an ANSI file and the identifier the source-code writers put
// in front of their names (upper case letters, up to 20).
struct SaveChoice {
    SaveRegionRect region;
    SaveFormat format = SaveFormat::Ask;
    VideoPreparation videoPreparation = VideoPreparation::Ask;
    std::string imageId;
    // The width of the lines written (text lines, binary rows) and stated by
    // the SAUCE record: a picture's own width, where a record that states it
    // goes out with the file (a reader then takes it); 0 for the canvas's
    // (a block, or a file that goes without a record).
    std::int32_t columns = 0;
    // The picture shows bright backgrounds (iCE colours): the SAUCE record's
    // iCE flag.
    bool iceColours = false;
};

struct Document;
// The width of the lines a save writes of doc: the choice's columns, else doc's.
int writtenColumns(const SaveChoice& choice, const Document& doc);

// The text stream writer's output, collected and written in pieces of at
// least 8,192 bytes. A row of up to kTextStreamPieceCells cells (every row of
// the editor's canvas) is never split; a wider one goes into the buffer that
// many cells at a time, the buffer written out between them when it is full.
inline constexpr int kTextStreamFlushAt = 8192;
inline constexpr int kTextStreamPieceCells = 160;
// Room for 8,191 bytes plus one piece of a row: per cell at most a blank-run flush, a colour
// sequence and the character (a run of two moves ends at most once a piece), plus CR LF.
inline constexpr int kTextStreamBufferSize = 8191 + kTextStreamPieceCells * 24 + 2 + 16;

struct TextStream {
    std::uint8_t previousAttribute = 7;   // in force for the reader of the file
    std::uint16_t blankRun = 0;           // blanks seen but not written
    int used = 0;                         // bytes in buffer
    std::uint8_t buffer[kTextStreamBufferSize];

    // Appends bytes to the buffer (inline: the writers call them per byte).
    void appendByte(std::uint8_t byte) { buffer[used++] = byte; }
    void appendText(std::string_view text) {
        for (char c : text) buffer[used++] = static_cast<std::uint8_t>(c);
    }
};

struct SaveContext {
    SaveChoice choice;
    // The file being written (a platform::dos handle, -1 when none) and the
    // flag that a create failed or the file took fewer bytes than offered.
    int handle = -1;
    bool writeFailed = false;
    TextStream text;
};

// Writes count bytes to the save's file. A short or failed write sets
// writeFailed and answers false (platform::dos::lastHostError says why).
bool writeSaveBytes(SaveContext& save, const void* bytes, int count);
