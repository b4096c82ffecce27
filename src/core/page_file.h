#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/sauce_record.h"

// What a page knows about the file it holds, beside its cells and look.

// A font as an XBin file stores it: height 1-32, 256 or 512 glyphs, height
// bytes each (empty when the page's font came from elsewhere).
struct StoredFont {
    int height = 0;
    int glyphs = 0;
    std::vector<std::uint8_t> bits;
    bool empty() const { return bits.empty(); }
    bool operator==(const StoredFont&) const = default;
};

// A page whose picture was cut at the canvas's last line when its file was
// loaded: how many lines the file has and how many the page kept. It goes
// with the page's name: a load into the page sets it anew, saving the page
// under a new name and clearing the page drop it.
struct CutPicture {
    std::int32_t fileLines = 0;   // 0: the page holds every line of its picture
    std::int32_t keptLines = 0;
    std::int32_t fileColumns = 0; // 0: the page holds every column of its picture
    std::int32_t keptColumns = 0;
    bool cut() const { return fileLines > 0 || fileColumns > 0; }
    bool linesCut() const { return fileLines > 0; }
    bool columnsCut() const { return fileColumns > 0; }
    bool operator==(const CutPicture&) const = default;
};

// The page's file: its name (the name part, exactly as the file was loaded
// or last saved: its case, length and bytes), whether its picture was
// cut, its SAUCE record, whether a record is added when it is saved, the
// picture bytes of the file last loaded, and the font of the XBin file its
// font came from (an XBin save writes it back as it was).
// Loading a file sets all of it; moving a page, previewing a file over it and
// undoing a load carry it as one piece.
struct PageFileInfo {
    std::string fileName;
    CutPicture cut;
    SauceRecord sauce{};
    bool addSauce = false;
    std::uint64_t dataSize = 0;
    StoredFont xbinFont;
    bool operator==(const PageFileInfo&) const = default;
};
