#pragma once
#include <cstdint>
#include <string>
#include "core/canvas.h"
#include "loading/sauce_record.h"

// What a page knows about the file it holds, beside its cells and look: its
// name, whether its picture was cut, its SAUCE record, whether a record is
// added when it is saved, and the picture bytes of the file last loaded.
// Loading a file sets all of it; moving a page, previewing a file over it and
// undoing a load carry it as one piece.
struct PageFileInfo {
    std::string fileName;
    CutPicture cut;
    SauceRecord sauce;
    bool addSauce = false;
    std::uint64_t dataSize = 0;
    bool operator==(const PageFileInfo&) const = default;
};

PageFileInfo pageFileInfo(int page);
void setPageFileInfo(int page, const PageFileInfo& info);
// A page that holds no file: no name, the default record.
PageFileInfo blankPageFileInfo(bool addSauce);
