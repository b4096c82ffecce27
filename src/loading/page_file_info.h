#pragma once
#include <cstdint>
#include <string>
#include "core/canvas.h"
#include "core/sauce_record.h"
#include "loading/xbin_reader.h"

// What a page knows about the file it holds, beside its cells and look: its
// name, whether its picture was cut, its SAUCE record, whether a record is
// added when it is saved, the picture bytes of the file last loaded, and the
// font of the XBin file its font came from.
// Loading a file sets all of it; moving a page, previewing a file over it and
// undoing a load carry it as one piece.
struct PageFileInfo {
    std::string fileName;
    CutPicture cut;
    SauceRecord sauce;
    bool addSauce = false;
    std::uint64_t dataSize = 0;
    StoredFont xbinFont;
    bool operator==(const PageFileInfo&) const = default;
};

// Per page 1..9: the font as the XBin file that gave the page its font
// stored it (any height; empty when the page's font came from elsewhere).
// A load that brings a font sets it; an XBin save writes it back as it was.
extern thread_local StoredFont pageXbinFont[kMaxPages + 1];
void resetPageXbinFonts();

PageFileInfo pageFileInfo(int page);
void setPageFileInfo(int page, const PageFileInfo& info);
// A page that holds no file: no name, the default record.
PageFileInfo blankPageFileInfo(bool addSauce);
