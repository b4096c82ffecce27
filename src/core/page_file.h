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
// loaded: how many lines the file has and how many the page kept; or whose
// file could not be read to its end. It goes with the page's name: a load
// into the page sets it anew, saving the page under a new name and clearing
// the page drop it.
struct CutPicture {
    std::int32_t fileLines = 0;   // 0: the page holds every line of its picture
    std::int32_t keptLines = 0;
    std::int32_t fileColumns = 0; // 0: the page holds every column of its picture
    std::int32_t keptColumns = 0;
    // A read of the file failed part-way (an I/O error): the page holds what
    // came before the failure.
    bool readFailed = false;
    // The page was saved over its file since: the file holds no more than the
    // page, and a save over it drops nothing.
    bool savedOver = false;
    bool cut() const { return fileLines > 0 || fileColumns > 0; }
    bool linesCut() const { return fileLines > 0; }
    bool columnsCut() const { return fileColumns > 0; }
    // A save of the whole page over its file would lose what the file holds
    // beyond the page.
    bool fileHoldsMore() const { return (cut() || readFailed) && !savedOver; }
    bool operator==(const CutPicture&) const = default;
};

// The picture the page holds: the rectangle at the top left of the canvas,
// width columns by height lines, that is the page's file. A save writes it
// whole (its blank lines too) and its SAUCE record gives its size; the
// drawing tools work inside it. A load takes it from the file's SAUCE record
// or, without one, from the file's extent; a blank page is as wide as the
// canvas and kBlankPictureLines high. The artist changes it (Alt+=) and
// drawing past its edge grows it. It never reaches past the canvas.
struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool contains(int column, int line) const { return column >= 1 && column <= width && line >= 1 && line <= height; }
    bool operator==(const PictureSize&) const = default;
};
inline constexpr int kBlankPictureLines = 25;

// The page's file: its name (the name part, exactly as the file was loaded
// or last saved: its case, length and bytes), whether its picture was
// cut, its SAUCE record, whether a record is added when it is saved, the
// picture bytes of the file last loaded, and the font of the XBin file its
// font came from (an XBin save writes it back as it was), and the size of
// the picture it holds.
// Loading a file sets all of it; moving a page, previewing a file over it and
// undoing a load carry it as one piece.
struct PageFileInfo {
    std::string fileName;
    CutPicture cut;
    SauceRecord sauce{};
    bool addSauce = false;
    std::uint64_t dataSize = 0;
    StoredFont xbinFont;
    PictureSize picture;
    bool operator==(const PageFileInfo&) const = default;
};
