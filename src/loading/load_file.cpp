#include "loading/load_file.h"
#include <algorithm>
#include <iterator>
#include <new>
#include "console/dialog_loop.h"
#include "console/host_wording.h"
#include "console/keyboard_input.h"
#include "console/notices.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "console/vga_look.h"
#include "core/canvas.h"
#include "core/settings_block.h"
#include "loading/ansi_reader.h"
#include "loading/cell_readers.h"
#include "loading/colour_code_readers.h"
#include "loading/load_context.h"
#include "loading/load_handle.h"
#include "loading/palette_font_readers.h"
#include "loading/sauce.h"
#include "loading/xbin_reader.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/video.h"

std::string (*loadFileBrowser)() = nullptr;

namespace {

// How a reader's picture is measured when the file gives no size: a text
// stream by the cells it drew (at least 80 columns); binary and ArtWorx
// cells by their line width and the lines the file holds; iCEDraw by its
// grid of 80 columns and the lines it shows; XBin by its header.
enum class Extent { TextStream, CellLines, Grid80, Header };

// A reader and what it does besides drawing.
struct ReaderEntry {
    PascalString<3> Settings::*extension;
    void (*read)(LoadContext&, Document&);
    bool picture;      // the page is cleared first, and its SAUCE record and name follow the file
    bool fontLoaded;   // the file brings its own font: the interface glyphs go back in
    std::string (*refusal)(const LoadContext&) = nullptr;  // why the open file is not read (empty: it is)
    bool sauceWidth = false;  // lines as wide as the SAUCE record says (text streams, binary cells)
    Extent extent = Extent::TextStream;
};

// The readers in the order the key is compared; a key not in the table is
// read as ANSI text.
const ReaderEntry kReaders[] = {
    {&Settings::extAnsi, readAnsi, true, false, nullptr, true},
    {&Settings::extBinary, [](LoadContext& load, Document& doc) { readBinary(load, false, doc); }, true, false,
     nullptr, true, Extent::CellLines},
    {&Settings::extArtworx, [](LoadContext& load, Document& doc) { readBinary(load, true, doc); }, true, true,
     nullptr, false, Extent::CellLines},
    {&Settings::extFont, readFontFile, false, true},
    {&Settings::extPalette, readPaletteFile, false, false},
    {&Settings::extIcedraw, readIcedraw, true, true, nullptr, false, Extent::Grid80},
    {&Settings::extPcboard, readPcboard, true, false, nullptr, true},
    {&Settings::extPipecode, readPipeCode, true, false, nullptr, true},
};
const ReaderEntry kDefaultReader{nullptr, readAnsi, true, false, nullptr, true};
// XBin has no extension field in the settings: its key is fixed.
const ReaderEntry kXbinReader{nullptr, readXbin, true, true, xbinRefusal, false, Extent::Header};

const ReaderEntry& readerFor(const std::string& key) {
    for (const ReaderEntry& entry : kReaders)
        if (key == (settings.*entry.extension).str()) return entry;
    return key == kXbinKey ? kXbinReader : kDefaultReader;
}

bool opensBrowser(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos &&
           name.find_first_of("\\/:") == std::string::npos && name.size() <= 12;
}

// The page cleared for the file; true when the file ends with a SAUCE record.
bool preparePage(const LoadContext& load, Document& doc) {
    doc.clear();
    if (&doc == &editorPage) {
        viewport.scrollX = 0;
        viewport.scrollY = 0;
        viewport.cursorX = 1;
        viewport.cursorY = 1;
    }
    const bool found = readSauce(load, doc.file.sauce, doc.file.dataSize);
    // A record the file has is kept: it goes out again with every save
    // (until the artist says "add sauce" no in the SAUCE editor).
    if (found) doc.file.addSauce = true;
    else defaultSauce(doc.file.sauce);
    return found;
}

// The picture's size as the file gives it: its SAUCE record's width and
// lines (character pictures) or its header's, else its extent as the reader
// measures it (Extent); never less than the cells the page holds, so a save
// loses nothing the file showed. A file that shows nothing is a blank page.
// A conversion's document grows to the picture's lines (the trailing blank
// lines a record counts included); the editor's is the canvas, which the
// picture does not pass.
PictureSize loadedPicture(const LoadContext& load, Document& doc, const ReaderEntry& reader, bool sauceFound) {
    const SauceRecord& sauce = doc.file.sauce;
    PictureSize picture;
    switch (reader.extent) {
        case Extent::Header:
            picture = {load.pictureColumns, load.pictureLines};
            break;
        case Extent::CellLines:
            picture = {sauceFound && reader.sauceWidth && sauceColumns(sauce) > 0 ? sauceColumns(sauce) : doc.width,
                       load.pictureLines};
            break;
        case Extent::Grid80:
            picture = {80, load.pictureLines};
            break;
        case Extent::TextStream:
            // Without a record, at least the 80 columns readers take, or
            // (a conversion) the width the picture was read at.
            picture.width = sauceFound ? sauceColumns(sauce) : 0;
            if (picture.width == 0) picture.width = doc.grows ? doc.width : 80;
            picture.height = sauceFound && sauce.dataType == 1 ? sauce.tInfo2 : 0;
            picture.height = std::max(picture.height, load.pictureLines);
            break;
    }
    // (A conversion's document is as wide as the picture was read.)
    if (!doc.grows) picture.width = std::max(picture.width, doc.lastUsedColumn());
    picture.height = std::max(picture.height, doc.lastUsedLine());
    if (doc.grows) {
        // The lines a record counts past the last one drawn, as memory
        // allows; a header's promise is only what the file held.
        if (reader.extent == Extent::Header) {
            picture.height = std::min<int>(picture.height, doc.lines);
        } else {
            try {
                doc.grow(picture.height);
            } catch (const std::bad_alloc&) {
                picture.height = std::min<int>(picture.height, doc.lines);
            }
        }
    } else {
        if (picture.height == 0) picture.height = kBlankPictureLines;
        picture.width = std::min<int>(picture.width, doc.width);
        picture.height = std::min<int>(picture.height, doc.lines);
    }
    return picture;
}

// Name, columns, lines and room for more of a picture cut at the canvas's
// last column or line, the name shortened (ending in the cut mark) so the
// line fits the screen.
std::string cutPictureNotice(const LoadContext& load, const std::string& name) {
    const CutPicture& cut = editorPage.file.cut;
    std::string tail = "|08:";
    if (cut.columnsCut())
        tail += " |15" + numberText(cut.fileColumns) + " |07columns|08, |15" + numberText(cut.keptColumns) +
                " |07loaded|08" + (cut.linesCut() ? ";" : ".");
    if (cut.linesCut()) {
        tail += " |07" + std::string(load.countStopped ? "at least |15" : "|15") + numberText(cut.fileLines) +
                " |07lines|08, |15" + numberText(cut.keptLines) + " |07loaded|08.";
        const std::string more = hostWording(Wording::RoomForMore, " |07/MAX gives room for more|08.");
        if (!more.empty() && !canvasSizedByMemory && canvasLines < kMaxCanvasLines &&
            pipeToCells(tail + more).size() + 8 <= platform::video::kColumns)
            tail += more;
    }
    const std::size_t room = platform::video::kColumns - pipeToCells(tail).size();
    std::string shown = upperCase(fileNamePart(name));
    if (shown.size() > room) shown = shown.substr(0, room - 1) + static_cast<char>(kCutMark);
    return "|15" + pipeLiteral(shown) + tail;
}

}  // namespace

// A name too long for the row gives up its start, so the reason stays in view.
void reportLoadRefusal(const std::string& name, const std::string& reason) {
    const std::string tail = " |07not loaded |08(|07" + reason + "|08) ";
    const std::size_t room = platform::video::kColumns - pipeToCells(tail).size();
    writePrompt("|15" + pipeLiteral(shortenedPath(upperCase(fileNamePart(name)), room)) + tail, 1, layout.bottomRow,
                false);
    if (!platform::hostClosed()) waitForAnyKey();
    redrawRequest = FullRedraw;
}

bool loadFile(const std::string& name, std::string_view formatKey, bool tellCut) {
    LoadContext load;
    return loadFile(load, name, formatKey, tellCut);
}

bool loadFile(LoadContext& load, const std::string& requestedName, std::string_view formatKey, bool tellCut) {
    load.refusal.clear();
    if (requestedName.empty()) return false;
    redrawRequest = FullRedraw;
    showCursor(false);

    std::string name = requestedName.substr(0, 255);
    if (opensBrowser(name)) {
        name = loadFileBrowser ? loadFileBrowser() : std::string();
        if (name.empty()) return false;
    }

    // A file that can be read loads, writable or not (saving over a
    // read-only one fails as any failed save does).
    namespace dos = platform::dos;
    const auto attributes = dos::attributes(name);
    if (!attributes) {
        reportLoadRefusal(name, "not found");
        return false;
    }
    if (*attributes & (dos::VolumeLabel | dos::Directory)) {
        reportLoadRefusal(name, kDirectoryRefusal);
        return false;
    }
    if (!(*attributes & dos::Archive)) {
        reportLoadRefusal(name, "not a file");
        return false;
    }
    if (readIntoPage(load, editorPage, name, formatKey, true)) {
        // A picture whose file asks for bright backgrounds (its SAUCE
        // record's iCE flag, an XBin's non-blink flag) shows them, and keeps
        // its flag when it is saved again.
        if ((load.sauceFound && (editorPage.file.sauce.flags & 1)) || (load.xbinHeader.flags & XbinNonBlink))
            editorState.iceColors = 1;
        if (tellCut && editorPage.file.cut.cut())
            noticeAfterRedraw(cutPictureNotice(load, name));
        return true;
    }
    reportLoadRefusal(name, load.refusal.empty() ? "cannot be read" : load.refusal);
    return false;
}

bool readIntoPage(LoadContext& load, Document& doc, const std::string& name, std::string_view formatKey,
                  bool interfaceGlyphs) {
    namespace dos = platform::dos;
    load.refusal.clear();
    load.pictureLines = 0;
    load.pictureColumns = 0;
    load.sauceFound = false;
    load.countStopped = false;
    load.handle = dos::open(name, dos::Access::Read);
    if (load.handle < 0) return false;
    // Closed however the read ends, a reader's exception too.
    struct CloseAtEnd {
        LoadContext& load;
        ~CloseAtEnd() {
            platform::dos::close(load.handle);
            load.handle = -1;
        }
    } closeAtEnd{load};

    const std::string key = formatKey.empty() ? extensionKey(name) : upperCase(formatKey);
    const ReaderEntry& reader = readerFor(key);
    bool pagePrepared = false;
    bool readWhole = true;
    bool sauceFound = false;
    try {
        if (reader.refusal) load.refusal = reader.refusal(load);
        if (!load.refusal.empty()) return false;
        pagePrepared = reader.picture;
        sauceFound = reader.picture && preparePage(load, doc);
        load.sauceFound = sauceFound;
        if (reader.sauceWidth && sauceFound) load.pictureColumns = sauceColumns(doc.file.sauce);
        reader.read(load, doc);
    } catch (const LoadFileError& error) {
        // What was read stays on the page (the load is one undo step), under
        // the file's name and marked as not read whole, so that a save over
        // the file asks first.
        load.refusal = error.what();
        if (!pagePrepared) return false;
        readWhole = false;
    }
    // A picture cut by a read error is as large as what was read.
    if (pagePrepared) doc.file.picture = loadedPicture(load, doc, reader, sauceFound);
    // The font as an XBin file stored it goes with the page's font; an XBin
    // file without a font leaves the page's font, and so its record.
    const bool xbin = &reader == &kXbinReader;
    if (readWhole && reader.fontLoaded && (!xbin || !load.xbinFont.empty()))
        doc.file.xbinFont = xbin ? load.xbinFont : StoredFont{};
    if (reader.fontLoaded && interfaceGlyphs) stampInterfaceGlyphs(doc.look.font);
    if (reader.picture) {
        doc.file.fileName = fileNamePart(platform::dos::hostPath(name));
        CutPicture& cut = doc.file.cut;
        cut = load.pictureLines > doc.lines ? CutPicture{load.pictureLines, doc.lines} : CutPicture{};
        if (load.pictureColumns > doc.width) {
            cut.fileColumns = load.pictureColumns;
            cut.keptColumns = doc.width;
        }
        if (!readWhole) cut = CutPicture{.readFailed = true};
    }
    return readWhole;
}
