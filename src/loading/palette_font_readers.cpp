#include "loading/palette_font_readers.h"
#include "core/canvas.h"
#include "loading/load_handle.h"

namespace {

// Reads a table of size bytes; a file of size + 1 bytes carries a version byte first.
void readTable(std::uint8_t* table, int size) {
    if (loadFileSize() == size + 1) seekLoadFile(1);
    readLoadBytes(table, size);
}

}  // namespace

void readPaletteFile(Document& doc) { readTable(doc.look.palette, 192); }
void readFontFile(Document& doc) { readTable(doc.look.font, 4096); }
