#include "loading/palette_font_readers.h"
#include "core/canvas.h"
#include "loading/load_handle.h"

namespace {

// Reads a table of size bytes; a file of size + 1 bytes carries a version byte first.
void readTable(const LoadContext& load, std::uint8_t* table, int size) {
    if (loadFileSize(load) == size + 1) seekLoadFile(load, 1);
    readLoadBytes(load, table, size);
}

}  // namespace

void readPaletteFile(LoadContext& load, Document& doc) { readTable(load, doc.look.palette, 192); }
void readFontFile(LoadContext& load, Document& doc) { readTable(load, doc.look.font, 4096); }
