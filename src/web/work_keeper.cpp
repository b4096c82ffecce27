/*
 * Keeps the editor's pages as bytes the page can store, and puts them back. check reads every
 * page, fingerprints its content, works out from the prints whether it differs from what its file
 * last held, and encodes the pages that are not blank into one byte string. It answers nothing
 * when that string's fingerprint equals the last one answered. restore decodes such a string,
 * writes each kept page back into the editor and resets its record in pages_. pages_ holds, for
 * each page, the print its content had when saved, for each file it has held; check and restore
 * both keep it, and check consumes currentSaved_.
 */
#include "web/work_keeper.h"

#include <algorithm>
#include <cstring>

#include "core/canvas.h"
#include "core/page_store.h"
#include "editing/page_operations.h"

namespace web {
namespace {

// The kept bytes: "TESSWORK", a format byte, the number of pages, then each
// page: its number, whether it held unsaved work, its width, its lines (down
// to the last one used), the length of its name and the name, its SAUCE
// record, its palette and font, and its cells line by line (character, then
// attribute). Numbers are little-endian.
constexpr char kMagic[8] = {'T', 'E', 'S', 'S', 'W', 'O', 'R', 'K'};
// restore refuses a string whose format byte differs from this one.
constexpr std::uint8_t kFormat = 1;

struct PageWork {
    int page = 0;
    bool unsaved = false;
    int width = 0;
    int lines = 0;  // the last line used; 0: a blank page
    std::string name;
    SauceRecord sauce{};
    PaletteAndFont look{};
    std::vector<Cell> cells;  // width x lines
};

// Appends to a vector the caller owns; number writes the low size bytes of value, lowest first, so
// number(0x1234, 2) pushes 0x34 then 0x12, and anything above size bytes is cut off.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void bytes(const void* data, std::size_t size) {
        const auto* from = static_cast<const std::uint8_t*>(data);
        out_.insert(out_.end(), from, from + size);
    }
    void number(std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

private:
    std::vector<std::uint8_t>& out_;
};

// Reads the kept bytes; every read past their end fails, and so does the rest.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
    bool bytes(void* data, std::size_t size) {
        // Once a read fails, ok_ stays false and every later read fails too, so a caller can read
        // a whole record and ask ok() once; comparing the size against what is left, rather than
        // adding to at_, keeps a huge size from wrapping.
        if (!ok_ || in_.size() - at_ < size) return ok_ = false;
        if (size) std::memcpy(data, in_.data() + at_, size);
        at_ += size;
        return true;
    }
    std::uint32_t number(int size) {
        std::uint8_t raw[4] = {};
        // A failed read answers 0, which decode then reads as an empty name, zero width or zero
        // lines.
        if (!bytes(raw, static_cast<std::size_t>(size))) return 0;
        std::uint32_t value = 0;
        // Builds the value from the highest byte down: the bytes 0x34 0x12 read with size 2 give
        // 0x1234.
        for (int i = size - 1; i >= 0; --i) value = value << 8 | raw[i];
        return value;
    }
    bool ok() const { return ok_; }
    std::size_t left() const { return in_.size() - at_; }

private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// The fields go in this order with these widths: page in 1 byte, width in 2, lines in 4, name
// length in 2. The SAUCE record, the look and the cells are copied as the raw memory of their
// structs, so the layout follows those structs as this program builds them.
void encode(Writer& out, const PageWork& work) {
    out.number(static_cast<std::uint32_t>(work.page), 1);
    out.number(work.unsaved ? 1 : 0, 1);
    out.number(static_cast<std::uint32_t>(work.width), 2);
    out.number(static_cast<std::uint32_t>(work.lines), 4);
    out.number(static_cast<std::uint32_t>(work.name.size()), 2);
    out.bytes(work.name.data(), work.name.size());
    out.bytes(&work.sauce, sizeof work.sauce);
    out.bytes(&work.look, sizeof work.look);
    out.bytes(work.cells.data(), work.cells.size() * sizeof(Cell));
}

// Reads in encode's order. A short read is caught only at the check below, once the fixed part is
// read. Pages with no width or no lines are refused, and the cell bytes are weighed against what
// is left before the vector is sized.
std::optional<PageWork> decode(Reader& in) {
    PageWork work;
    work.page = static_cast<int>(in.number(1));
    work.unsaved = in.number(1) != 0;
    work.width = static_cast<int>(in.number(2));
    work.lines = static_cast<int>(in.number(4));
    work.name.resize(in.number(2));
    in.bytes(work.name.data(), work.name.size());
    in.bytes(&work.sauce, sizeof work.sauce);
    in.bytes(&work.look, sizeof work.look);
    const std::size_t cells = static_cast<std::size_t>(work.width) * static_cast<std::size_t>(work.lines);
    if (!in.ok() || work.width < 1 || work.lines < 1 || cells * sizeof(Cell) > in.left()) return std::nullopt;
    work.cells.resize(cells);
    in.bytes(work.cells.data(), cells * sizeof(Cell));
    return work;
}

// The page as it is now: its cells down to the last line used, its look and file.
std::optional<PageWork> readPage(int page) {
    PageWork work;
    work.page = page;
    work.width = canvasWidth;
    std::vector<Cell> cells(static_cast<std::size_t>(canvasWidth) * static_cast<std::size_t>(canvasLines));
    // Either read failing leaves the page out of the kept work.
    if (!readCells(page, {1, 1, canvasWidth, canvasLines}, cells) || !readLook(page, work.look)) return std::nullopt;
    // The last cell that is not blank, found from the end: rend minus it counts the cells up to
    // and including it, rounded up to whole lines. With a width of 80 and the last such cell at
    // index 165, 166 cells give (166 + 79) / 80 = 3 lines; an all-blank page gives 0.
    const auto last = std::find_if(cells.rbegin(), cells.rend(), [](Cell cell) { return cell != blankCell; });
    work.lines = static_cast<int>((cells.rend() - last + canvasWidth - 1) / canvasWidth);
    cells.resize(static_cast<std::size_t>(work.lines) * static_cast<std::size_t>(canvasWidth));
    work.cells = std::move(cells);
    const PageFileInfo& file = pageFile(page);
    work.name = file.fileName;
    work.sauce = file.sauce;
    return work;
}

// FNV-1a, 64 bits.
std::uint64_t fingerprint(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

// The page's print: its cells, look and SAUCE record (its name and whether
// it is saved left out).
std::uint64_t printOf(PageWork work) {
    // The copy is cleared, not the caller's page: a rename or a change in the saved mark leaves
    // the print as it was, so only content, look and SAUCE count.
    work.name.clear();
    work.unsaved = false;
    std::vector<std::uint8_t> bytes;
    Writer out(bytes);
    encode(out, work);
    return fingerprint(bytes);
}

// For example "page 3 (LOGO.ANS)", or "page 3" when the page has no file name.
std::string pageName(int page, const std::string& name) {
    return "page " + std::to_string(page) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace

std::optional<WorkKeeper::Kept> WorkKeeper::check() {
    Kept kept;
    Writer out(kept.bytes);
    out.bytes(kMagic, sizeof kMagic);
    out.number(kFormat, 1);
    // The page count is not known until the pages are read, so a zero byte holds its place and is
    // patched below.
    const std::size_t countAt = kept.bytes.size();
    out.number(0, 1);
    int count = 0;
    for (int page = 1; page <= pageCount(); ++page) {
        std::optional<PageWork> work = readPage(page);
        if (!work) continue;
        PageState& state = pages_[static_cast<std::size_t>(page)];
        const PageFileInfo& file = pageFile(page);
        state.print = printOf(*work);
        state.blank = work->lines == 0;
        // A file the page did not hold at the last check: one loaded (its
        // picture is what the page shows), or one it held before.
        if (FileIdentity now{file.fileName, file.dataSize}; !state.seen || now != state.file) {
            const auto known = state.files.find(now);
            state.savedPrint = known != state.files.end() ? known->second : std::optional(state.print);
            state.file = now;
            state.seen = true;
        }
        // A save of the current page since the last check makes what it shows now its saved
        // content.
        if (page == currentPage && currentSaved_) state.savedPrint = state.print;
        state.files[state.file] = state.savedPrint;
        // Blank pages are neither kept nor counted as unsaved, though their record above is still
        // brought up to date.
        if (state.blank) continue;
        work->unsaved = state.unsaved();
        if (work->unsaved) {
            kept.unsaved = true;
            // Builds a list such as "page 1 (A.ANS), page 3" for the caller to show.
            kept.summary += (kept.summary.empty() ? "" : ", ") + pageName(page, work->name);
        }
        encode(out, *work);
        ++count;
    }
    // The flag serves one check only.
    currentSaved_ = false;
    unsaved_ = kept.unsaved;
    kept.bytes[countAt] = static_cast<std::uint8_t>(count);
    // The whole string is fingerprinted, saved marks included, so a change only in whether a page
    // is saved still yields new bytes; an unchanged string yields nullopt, so only changes reach
    // the page.
    const std::uint64_t print = fingerprint(kept.bytes);
    if (print == lastKept_) return std::nullopt;
    lastKept_ = print;
    return kept;
}

std::string WorkKeeper::restore(std::span<const std::uint8_t> bytes) {
    constexpr const char* kUnreadable = "The kept work could not be read; the pages are as they were.";
    Reader in(bytes);
    char magic[sizeof kMagic] = {};
    in.bytes(magic, sizeof magic);
    const std::uint32_t format = in.number(1);
    const std::uint32_t count = in.number(1);
    // Magic, format and count are read before any test; the Reader's lasting failure makes one
    // test enough.
    if (!in.ok() || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || format != kFormat) return kUnreadable;
    std::vector<PageWork> works;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::optional<PageWork> work = decode(in);
        if (!work) return kUnreadable;
        works.push_back(std::move(*work));
    }
    // Trailing bytes refuse the whole string as well, so no page is written unless all of it
    // decodes.
    if (in.left() != 0) return kUnreadable;

    std::string restored, left, failed;
    const auto add = [](std::string& list, const std::string& name) { list += (list.empty() ? "" : ", ") + name; };
    for (const PageWork& work : works) {
        const std::string name = pageName(work.page, work.name);
        // Pages beyond this editor's page count are listed as left out and not written.
        if (work.page < 1 || work.page > pageCount()) {
            add(left, name);
            continue;
        }
        // The whole page: its kept cells, blank past them, cut at the canvas's edges.
        std::vector<Cell> cells(static_cast<std::size_t>(canvasWidth) * static_cast<std::size_t>(canvasLines),
                                blankCell);
        // Kept lines past canvasLines and columns past canvasWidth are dropped; a narrower kept
        // page leaves the rest of each line blank.
        for (int line = 0; line < std::min(work.lines, canvasLines); ++line)
            std::copy_n(work.cells.begin() + static_cast<std::ptrdiff_t>(line) * work.width,
                        std::min(work.width, canvasWidth),
                        cells.begin() + static_cast<std::ptrdiff_t>(line) * canvasWidth);
        // Cells, palette, font and SAUCE go in that order and stop at the first write that fails;
        // the page is then listed as failed and its record in pages_ is left alone.
        if (!applyCells(work.page, {1, 1, canvasWidth, canvasLines}, cells, "restore") ||
            !applyPalette(work.page, std::span<const std::uint8_t, 192>(work.look.palette), "restore") ||
            !applyFont(work.page, std::span<const std::uint8_t, 4096>(work.look.font), "restore") ||
            !applySauce(work.page, work.sauce, "restore")) {
            add(failed, name);
            continue;
        }
        pageFile(work.page).fileName = work.name;
        add(restored, name);
        // The page holds what was kept: saved as it was then.
        PageState& state = pages_[static_cast<std::size_t>(work.page)];
        const PageFileInfo& file = pageFile(work.page);
        state = PageState{};
        state.seen = true;
        state.file = {file.fileName, file.dataSize};
        // A page kept with unsaved work gets no saved print; one kept as saved takes the print of
        // its content as restored, read back after the writes.
        if (const std::optional<PageWork> now = readPage(work.page); now && !work.unsaved)
            state.savedPrint = printOf(*now);
        state.files[state.file] = state.savedPrint;
    }
    // Forgetting the last print makes the next check answer its bytes even when they match the
    // ones last answered.
    lastKept_.reset();
    if (works.empty()) return "The kept work held no pages.";
    // For example "Restored page 1 (A.ANS); left out page 9 (the editor has 4 pages)."
    std::string text = restored.empty() ? "Nothing restored" : "Restored " + restored;
    if (!left.empty())
        text += "; left out " + left + " (the editor has " + std::to_string(pageCount()) +
                (pageCount() == 1 ? " page)" : " pages)");
    if (!failed.empty()) text += "; " + failed + " could not be written";
    return text + ".";
}

}  // namespace web
