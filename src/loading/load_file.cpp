#include "loading/load_file.h"
#include <iterator>
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "console/vga_look.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "loading/ansi_reader.h"
#include "loading/cell_readers.h"
#include "loading/colour_code_readers.h"
#include "loading/palette_font_readers.h"
#include "loading/sauce.h"
#include "platform/dos.h"

std::string (*loadFileBrowser)() = nullptr;

namespace {

// A reader and what it does besides drawing.
struct ReaderEntry {
    PascalString<3> Settings::*extension;
    void (*read)();
    bool picture;      // the page is cleared first, and its SAUCE record and name follow the file
    bool fontLoaded;   // the file brings its own font: the interface glyphs go back in
};

// The readers in the order the key is compared; a key not in the table is
// read as ANSI text.
const ReaderEntry kReaders[] = {
    {&Settings::extAnsi, readAnsi, true, false},
    {&Settings::extBinary, [] { readBinary(false); }, true, false},
    {&Settings::extArtworx, [] { readBinary(true); }, true, true},
    {&Settings::extFont, readFontFile, false, true},
    {&Settings::extPalette, readPaletteFile, false, false},
    {&Settings::extIcedraw, readIcedraw, true, true},
    {&Settings::extPcboard, readPcboard, true, false},
    {&Settings::extPipecode, readPipeCode, true, false},
};
const ReaderEntry kDefaultReader{nullptr, readAnsi, true, false};

const ReaderEntry& readerFor(const std::string& key) {
    for (const ReaderEntry& entry : kReaders)
        if (key == (settings.*entry.extension).str()) return entry;
    return kDefaultReader;
}

bool opensBrowser(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos &&
           name.find_first_of("\\:") == std::string::npos && name.size() <= 12;
}

std::string extensionKey(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : upperCase(name.substr(dot + 1));
}

void preparePage() {
    clearCanvas();
    viewport.scrollX = 0;
    viewport.scrollY = 0;
    viewport.cursorX = 1;
    viewport.cursorY = 1;
    if (!readSauce(pageSauce[currentPage])) defaultSauce(pageSauce[currentPage]);
}

}  // namespace

bool loadFile(const std::string& requestedName, std::string_view formatKey) {
    if (requestedName.empty()) return false;
    redrawRequest = FullRedraw;
    showCursor(false);

    std::string name = requestedName.substr(0, 255);
    if (opensBrowser(name)) {
        name = loadFileBrowser ? loadFileBrowser() : std::string();
        if (name.empty()) return false;
    }

    namespace dos = platform::dos;
    const auto attributes = dos::attributes(name);
    if (!attributes || !(*attributes & dos::Archive) ||
        (*attributes & (dos::ReadOnly | dos::VolumeLabel | dos::Directory)))
        return false;
    loadHandle = dos::open(name, dos::Access::Read);
    if (loadHandle < 0) return false;

    const std::string key = formatKey.empty() ? extensionKey(name) : upperCase(formatKey);
    const ReaderEntry& reader = readerFor(key);
    if (reader.picture) preparePage();
    reader.read();
    if (reader.fontLoaded) stampInterfaceGlyphs(activeFont);
    if (reader.picture) pageFileName[currentPage] = upperCase(baseName(name)).substr(0, 8);

    dos::close(loadHandle);
    loadHandle = -1;
    return true;
}
