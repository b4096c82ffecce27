/*
 * Applies outside changes to any page and reads pages the same way. The current page lives in the
 * canvas and activeLook; every other page lives in the page store. Each apply checks the page,
 * settles the current page, copies the old content into an OutsideChange, and returns true with no
 * record if nothing would change. Otherwise it writes the change and hands the record to
 * recordOutsideChange. markShown collects in shownChange and shownChanges what the main loop must
 * draw again.
 */
#include "editing/page_operations.h"
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>
#include "core/canvas.h"
#include "core/page_store.h"
#include "core/settings_block.h"
#include "editing/change_history.h"

namespace {

ShownPageChange shownChange = ShownPageChange::None;
std::uint64_t shownChanges = 0;

// A canvas with no lines means that no page exists.
bool pageExists(int page) { return canvasLines > 0 && page >= 1 && page <= pageCount(); }

// The checks are written as width <= canvasWidth - left + 1 so that large values cannot overflow
// int. Example: on 80 columns, left 75 allows a width of at most 6.
bool fits(CellRect rect, std::size_t cells) {
    if (rect.width < 1 || rect.height < 1 || rect.left < 1 || rect.top < 1) return false;
    if (rect.width > canvasWidth - rect.left + 1 || rect.height > canvasLines - rect.top + 1) return false;
    return cells == static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);
}

// canvas.line is indexed by the 1-based line, and rect.left - 1 turns the column into an index
// within the line.
std::span<Cell> canvasRow(CellRect rect, int row) {
    return {canvas.line[rect.top + row] + rect.left - 1, static_cast<std::size_t>(rect.width)};
}

template <typename CellSpan>
CellSpan rowOf(CellSpan cells, CellRect rect, int row) {
    return cells.subspan(static_cast<std::size_t>(row) * static_cast<std::size_t>(rect.width),
                         static_cast<std::size_t>(rect.width));
}

// The page shown is drawn again; a change of look outranks one of cells.
void markShown(ShownPageChange change) {
    // A Look mark also covers cells, so once it is set it is not lowered to Cells. The count rises
    // with every mark, taken or not.
    if (change == ShownPageChange::Look || shownChange == ShownPageChange::None) shownChange = change;
    ++shownChanges;
}

// The current page's image is its undo copy for the last block command: the
// change goes into it too, so undoing the block command keeps it.
bool undoCopyHeld() { return xmsPagesActive && undoAvailable[currentPage]; }

bool applyLook(int page, std::string_view label, void (*change)(PaletteAndFont&, const std::uint8_t*),
               const std::uint8_t* bytes) {
    if (!pageExists(page)) return false;
    OutsideChange record;
    record.label = label;
    PaletteAndFont look;
    if (page == currentPage) {
        settleBeforeOutsideChange(1, 1, 0, 0, true, false);
        look = activeLook;
    } else if (!readStoredLook(page, look)) {
        return false;
    }
    // record.lookBefore keeps the old look for undo; the working copy is then changed and compared
    // with it byte for byte.
    record.lookBefore = look;
    change(look, bytes);
    // An identical result counts as success, with no undo step and no redraw.
    if (std::memcmp(&look, &*record.lookBefore, sizeof look) == 0) return true;
    if (page == currentPage) {
        activeLook = look;
        if (undoCopyHeld()) writeStoredLook(page, look);
        markShown(ShownPageChange::Look);
    } else if (!writeStoredLook(page, look)) {
        return false;
    }
    recordOutsideChange(page, std::move(record));
    return true;
}

}  // namespace

// settings.xmsPages is clamped to 1..kMaxPages, so an active store reports at least one page.
int pageCount() { return xmsPagesActive ? std::clamp<int>(settings.xmsPages, 1, kMaxPages) : 1; }

bool readCells(int page, CellRect rect, std::span<Cell> cells) {
    if (!pageExists(page) || !fits(rect, cells.size())) return false;
    for (int row = 0; row < rect.height; ++row) {
        const std::span<Cell> into = rowOf(cells, rect, row);
        // The current page's rows come from the canvas and other pages' rows from the store. A
        // failed store read answers false, with the earlier rows already copied into cells.
        if (page == currentPage)
            std::copy(canvasRow(rect, row).begin(), canvasRow(rect, row).end(), into.begin());
        else if (!readStoredCells(page, rect.left, rect.top + row, rect.width, into.data()))
            return false;
    }
    return true;
}

bool readLook(int page, PaletteAndFont& look) {
    if (!pageExists(page)) return false;
    if (page != currentPage) return readStoredLook(page, look);
    look = activeLook;
    return true;
}

bool applyCells(int page, CellRect rect, std::span<const Cell> cells, std::string_view label) {
    if (!pageExists(page) || !fits(rect, cells.size())) return false;
    OutsideChange record{rect.left, rect.top, rect.width, rect.height, std::vector<Cell>(cells.size()), {}, {},
                         std::string(label)};
    if (page == currentPage) settleBeforeOutsideChange(rect.left, rect.top, rect.width, rect.height, false, false);
    // The old cells are read after settling; an equal result ends the call with true and no undo
    // step.
    if (!readCells(page, rect, record.cellsBefore)) return false;
    if (std::equal(record.cellsBefore.begin(), record.cellsBefore.end(), cells.begin(), cells.end())) return true;
    for (int row = 0; row < rect.height; ++row) {
        const std::span<const Cell> from = rowOf(cells, rect, row);
        if (page == currentPage) {
            std::copy(from.begin(), from.end(), canvasRow(rect, row).begin());
            if (undoCopyHeld()) writeStoredCells(page, rect.left, rect.top + row, rect.width, from.data());
        } else if (!writeStoredCells(page, rect.left, rect.top + row, rect.width, from.data())) {
            // Lines written so far go back as they were.
            const std::span<const Cell> before(record.cellsBefore);
            // Example: a store failure on row 3 writes rows 0-2 back from cellsBefore, and nothing
            // is recorded.
            for (int back = 0; back < row; ++back)
                writeStoredCells(page, rect.left, rect.top + back, rect.width, rowOf(before, rect, back).data());
            return false;
        }
    }
    if (page == currentPage) markShown(ShownPageChange::Cells);
    recordOutsideChange(page, std::move(record));
    return true;
}

bool applyPalette(int page, std::span<const std::uint8_t, 192> palette, std::string_view label) {
    // Each lambda copies the fixed byte count that its span type guarantees: 192 bytes for the
    // palette, 4096 for the font.
    return applyLook(
        page, label, [](PaletteAndFont& look, const std::uint8_t* bytes) { std::copy_n(bytes, 192, look.palette); },
        palette.data());
}

bool applyFont(int page, std::span<const std::uint8_t, 4096> font, std::string_view label) {
    return applyLook(
        page, label, [](PaletteAndFont& look, const std::uint8_t* bytes) { std::copy_n(bytes, 4096, look.font); },
        font.data());
}

bool applySauce(int page, const SauceRecord& sauce, std::string_view label) {
    if (!pageExists(page)) return false;
    PageFileInfo& file = pageFile(page);
    // The comparison comes before settling, so an unchanged record neither settles nor records
    // anything.
    if (file.sauce == sauce) return true;
    if (page == currentPage) settleBeforeOutsideChange(1, 1, 0, 0, false, true);
    OutsideChange record;
    record.fileBefore = file;
    record.label = label;
    file.sauce = sauce;
    recordOutsideChange(page, std::move(record));
    return true;
}

bool applyPictureSize(int page, PictureSize size, std::string_view label) {
    if (!pageExists(page)) return false;
    // Example: on a 160 x 50 canvas, a width of 200 becomes 160 and a height of 0 becomes 1.
    size.width = std::clamp(size.width, 1, canvasWidth);
    size.height = std::clamp(size.height, 1, canvasLines);
    PageFileInfo& file = pageFile(page);
    if (file.picture == size) return true;
    if (page == currentPage) settleBeforeOutsideChange(1, 1, 0, 0, false, true);
    OutsideChange record;
    record.fileBefore = file;
    record.label = label;
    file.picture = size;
    recordOutsideChange(page, std::move(record));
    if (page == currentPage) markShown(ShownPageChange::Cells);  // the status bar says the size
    return true;
}

PictureSize pictureSizeOf(int page) { return pageExists(page) ? pageFile(page).picture : PictureSize{}; }

// Hands over the mark and clears it; shownChanges is left unchanged.
ShownPageChange takeShownPageChange() { return std::exchange(shownChange, ShownPageChange::None); }

std::uint64_t shownPageChangeCount() { return shownChanges; }

void resetPageOperations() {
    shownChange = ShownPageChange::None;
    shownChanges = 0;
}
