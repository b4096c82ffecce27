#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/limits.h"

// The browser page's unsaved work, kept in the browser's storage as it
// changes, so that a reload, a closed tab or a crash loses none of it (the
// page stores what check() answers and offers it back; restore() puts it
// into the pages).
//
// A page holds unsaved work when it is not blank and its cells or look
// differ from what its file held: the picture loaded into it (a load, or a
// page that started so), or what it was last saved as whole. A page never
// loaded nor saved holds unsaved work as soon as it is not blank.
namespace web {

class WorkKeeper {
public:
    struct Kept {
        std::vector<std::uint8_t> bytes;  // every page that is not blank, as restore() takes them
        bool unsaved = false;             // some page holds work no file has
        std::string summary;              // those pages, e.g. "page 1 (TABONE), page 3"
    };

    // Reads every page: answers what to keep when anything changed since
    // the last check (the first check takes the pages as they start, their
    // files holding them).
    std::optional<Kept> check();
    // The whole current page was just written to a file (the save dialog).
    void currentPageSaved() { currentSaved_ = true; }
    // Puts kept work back into the pages (each page restored is a change its
    // undo history can take back), clipped to the canvas; a page the editor
    // lacks is left out. Answers what to tell the user.
    std::string restore(std::span<const std::uint8_t> bytes);
    // As the last check found it.
    bool unsaved() const { return unsaved_; }

private:
    // A file as far as a page tells it: its name and the bytes loaded from it.
    using FileIdentity = std::pair<std::string, std::uint64_t>;
    struct PageState {
        bool seen = false;
        FileIdentity file;
        std::uint64_t print = 0;
        std::optional<std::uint64_t> savedPrint;  // what its file holds; none: no file holds it
        // The saved print of each file the page held (an undo of a load
        // gives back the earlier file and the work drawn before it).
        std::map<FileIdentity, std::optional<std::uint64_t>> files;
        bool blank = true;
        bool unsaved() const { return !blank && print != savedPrint; }
    };

    std::array<PageState, kMaxPages + 1> pages_{};
    bool currentSaved_ = false;
    bool unsaved_ = false;
    std::optional<std::uint64_t> lastKept_;
};

}  // namespace web
