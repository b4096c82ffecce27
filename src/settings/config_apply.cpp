/*
 * Rebuilds the editor's canvas and extended-memory page store when the configuration changes the
 * screen width, the page count or whether extended memory is used, without losing pictures that
 * still fit. applyConfiguration works out whether the width changes, whether the store is released
 * and whether it is allocated again. If any of these happen, it first copies the shown canvas and
 * the surviving stored pages into Picture values, because freeing the store and the canvas loses
 * them. It then places each page back through the canvas and stores it. Afterwards every page's
 * undo and the change history are dropped, and the current page's record gets the view.
 */
#include "settings/config_apply.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "core/canvas.h"
#include "core/command_line.h"
#include "core/page_store.h"
#include "editing/change_history.h"
#include "editing/screen_commands.h"
#include "loading/page_file_info.h"

namespace {

// A page's picture with everything that travels with it, taken aside while
// the canvas and the page store are rebuilt.
struct Picture {
    int width = 0;
    int lines = 0;
    std::vector<Cell> cells;  // line by line, width Cells each
    PaletteAndFont look{};
    Viewport view{};
    PageFileInfo file;
};

// The size in bytes of one canvas line; in a page's extended-memory block the lines come one after
// another from offset 0.
std::uint32_t lineBytes() { return static_cast<std::uint32_t>(canvasWidth) * sizeof(Cell); }

// Canvas lines are numbered from 1. They are copied in order into one flat vector, so line l
// starts at (l - 1) * width.
Picture pictureOfCanvas(int page) {
    Picture picture;
    picture.width = canvasWidth;
    picture.lines = canvasLines;
    picture.cells.reserve(static_cast<std::size_t>(canvasWidth) * static_cast<std::size_t>(canvasLines));
    for (int l = 1; l <= canvasLines; ++l) picture.cells.insert(picture.cells.end(), canvas[l], canvas[l] + canvasWidth);
    picture.look = activeLook;
    picture.view = viewport;
    picture.file = pageFile(page);
    return picture;
}

// A page's image as the page store holds it (laid out for the current canvas).
Picture pictureOfPage(int page) {
    Picture picture;
    picture.width = canvasWidth;
    picture.lines = canvasLines;
    picture.cells.resize(static_cast<std::size_t>(canvasWidth) * static_cast<std::size_t>(canvasLines));
    // A page's block holds all its lines first, then its PaletteAndFont right after them at offset
    // lineBytes() * canvasLines.
    const std::uint16_t handle = pageRecords[page].xmsHandle;
    const std::uint32_t bytes = lineBytes() * static_cast<std::uint32_t>(canvasLines);
    xmsFromExtended(handle, 0, bytes, picture.cells.data());
    xmsFromExtended(handle, bytes, sizeof picture.look, &picture.look);
    // The store's narrow unsigned fields are widened back into the signed Viewport.
    picture.view = Viewport{static_cast<std::int16_t>(pageRecords[page].scrollX),
                            static_cast<std::int16_t>(pageRecords[page].scrollY),
                            static_cast<std::int16_t>(pageRecords[page].cursorX),
                            static_cast<std::int16_t>(pageRecords[page].cursorY)};
    picture.file = pageFile(page);
    return picture;
}

// Puts a picture (or, without one, a blank page in the given look) into the
// canvas, cutting what does not fit, with its view brought into range; and
// its file name and SAUCE data into page's records.
void placePicture(const Picture* picture, const PaletteAndFont& blankLook, bool addSauce, int page) {
    clearCanvas();
    if (picture) {
        // Source rows are still stepped by picture->width, so a 160-column picture cut to 80 takes
        // the first 80 cells of each 160-cell row.
        const int width = std::min<int>(picture->width, canvasWidth);
        const int lines = std::min<int>(picture->lines, canvasLines);
        for (int l = 1; l <= lines; ++l)
            std::copy_n(picture->cells.begin() + static_cast<std::ptrdiff_t>(l - 1) * picture->width, width,
                        canvas.line[l]);
        activeLook = picture->look;
        viewport = picture->view;
        pageFile(page) = picture->file;
        // A cut picture that lost more lines or columns to a smaller canvas keeps fewer.
        CutPicture& cut = pageFile(page).cut;
        if (cut.linesCut()) cut.keptLines = std::min<std::int32_t>(cut.keptLines, lines);
        if (cut.columnsCut()) cut.keptColumns = std::min<std::int32_t>(cut.keptColumns, width);
        // And its picture, what the canvas holds of it.
        PictureSize& size = pageFile(page).picture;
        size = {std::min<std::int32_t>(size.width, canvasWidth), std::min<std::int32_t>(size.height, canvasLines)};
    } else {
        activeLook = blankLook;
        viewport = Viewport{};
        pageFile(page) = blankPageFileInfo(addSauce, editorPage.blankPicture());
    }
    keepViewportInRange();
}

// Runs from `from` through kMaxPages inclusive, so a `from` above kMaxPages changes nothing.
void forgetPages(int from, bool addSauce) {
    for (int page = from; page <= kMaxPages; ++page) {
        pageFile(page) = blankPageFileInfo(addSauce, editorPage.blankPicture());
        undoAvailable[page] = false;
    }
}

}  // namespace

// A count of 0, a negative count or one above kMaxPages gives the default settings' page count
// instead.
int validPageCount(int count) { return count >= 1 && count <= kMaxPages ? count : defaultSettings().xmsPages; }

void applyConfiguration(const Settings& working) {
    const int countNow = validPageCount(settings.xmsPages);
    const int countWanted = validPageCount(working.xmsPages);
    // If screenColumns did not change, the current width stays. Otherwise only exactly 160 gives
    // 160, and any other value gives 80.
    const int width = working.screenColumns == settings.screenColumns ? canvasWidth
                      : working.screenColumns == 160                  ? 160
                                                                      : 80;
    const bool widthChanges = width != canvasWidth;
    const bool pagesBefore = xmsPagesActive;
    // The store is released if it was active and extended memory is switched off, the count
    // changes or the width changes.
    const bool release = pagesBefore && (!working.allocateXms || countWanted != countNow || widthChanges);
    // The store is allocated only if the command line allows it. Example: pages on, count
    // unchanged, width 80 to 160 gives release and allocate.
    const bool allocate = commandLine.xmsAllowed && working.allocateXms &&
                          (countWanted != countNow || !settings.allocateXms || (pagesBefore && widthChanges));

    if (widthChanges || release || allocate) {
        // Without a page store, the shown picture counts as page 1.
        const int pageBefore = pagesBefore ? currentPage : 1;
        const PaletteAndFont lookNow = activeLook;
        const Picture shown = pictureOfCanvas(pageBefore);
        std::vector<std::optional<Picture>> kept(kMaxPages + 1);
        // Stored pages are read only if a store existed and a new one is coming. Only pages below
        // both counts are read, and the current page is skipped because it comes from the canvas.
        if (pagesBefore && allocate)
            for (int page = 1; page <= std::min(countNow, countWanted); ++page)
                if (page != pageBefore) kept[static_cast<std::size_t>(page)] = pictureOfPage(page);

        if (release) {
            freePages(countNow);
            xmsPagesActive = false;
        }
        if (widthChanges) {
            freeCanvas();
            allocateCanvas(width, canvasLineRule());
        }
        // If allocation fails, the else branch keeps the shown picture as the single page.
        if (allocate && allocatePageStore(countWanted)) {
            for (int page = 1; page <= countWanted; ++page) {
                const Picture* picture = page == pageBefore ? &shown
                                         : kept[static_cast<std::size_t>(page)] ? &*kept[static_cast<std::size_t>(page)]
                                                                                 : nullptr;
                // The canvas stages each page: it is filled with that page's picture and then
                // written to the store.
                placePicture(picture, lookNow, working.addSauceByDefault != 0, page);
                storePage(page, true);
                undoAvailable[page] = false;
            }
            forgetPages(countWanted + 1, working.addSauceByDefault != 0);
            // The editor goes back to the page it was on, or to the last page if the count shrank
            // (page 7 with 4 pages gives page 4).
            fetchPage(std::min(pageBefore, countWanted), true);
        } else {
            // A single page: the picture on screen stays.
            currentPage = 1;
            placePicture(&shown, lookNow, false, 1);
            forgetPages(2, working.addSauceByDefault != 0);
            undoAvailable[1] = false;
        }
        // The pages were built anew: no step fits them any more.
        forgetHistory();
    }

    reloadActiveFkeys();
    // Also covers a store that was kept with the same count.
    if (xmsPagesActive && currentPage > countWanted) currentPage = countWanted;
    keepViewportInRange();
    // The view is narrowed into the record's 8- and 16-bit fields, so the record matches the
    // canvas after keepViewportInRange.
    if (xmsPagesActive) {
        PageRecord& record = pageRecords[currentPage];
        record.cursorX = static_cast<std::uint8_t>(viewport.cursorX);
        record.cursorY = static_cast<std::uint8_t>(viewport.cursorY);
        record.scrollX = static_cast<std::uint16_t>(viewport.scrollX);
        record.scrollY = static_cast<std::uint16_t>(viewport.scrollY);
    }
}
