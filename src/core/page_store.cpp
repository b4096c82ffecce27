/*
 * Keeps the editor's pages in extended memory. Each page owns one XMS block holding its canvas
 * lines one after another, followed by its palette and font, and its view is kept in its
 * PageRecord. The xms wrappers detect the driver on first use and record the driver's error code
 * when an operation fails. storePage, fetchPage and freePages act only after allocatePages has
 * succeeded into xmsPagesActive. Fetching another page swaps its file, history and reference with
 * editorPage. Every offset is computed from the current canvasWidth and canvasLines.
 */
#include "core/page_store.h"
#include <utility>
#include "platform/xms.h"

PageRecord pageRecords[kMaxPages + 1];
bool undoAvailable[kMaxPages + 1];
std::uint8_t xmsLastError = 0;

namespace {

// Set once detection succeeds and cleared only by xmsReset; while it is clear, each operation
// tries detection again.
bool xmsEntryKnown = false;

// Every driver operation starts with a clear error and needs the driver.
bool driverReady() {
    // Cleared first, so xmsLastError only ever holds the failure of the operation now running.
    xmsLastError = 0;
    return xmsEntryKnown || xmsDetect();
}

bool recordFailure() {
    xmsLastError = platform::xms::lastError();
    return false;
}

// One canvas line in a page image takes two bytes per column, for example 160 bytes on an
// 80-column canvas.
std::uint32_t lineBytes() { return static_cast<std::uint32_t>(canvasWidth) * 2; }

}  // namespace

void xmsReset() {
    xmsEntryKnown = false;
    xmsLastError = 0;
}

bool xmsDetect() {
    xmsEntryKnown = platform::xms::detect();
    return xmsEntryKnown;
}

std::uint16_t xmsLargestFree() {
    if (!driverReady()) return 0;
    return platform::xms::largestFreeKb();
}

std::uint16_t xmsAllocate(std::uint16_t kb) {
    if (!driverReady()) return 0;
    const std::uint16_t handle = platform::xms::allocate(kb);
    // A zero handle means the driver refused; its error is recorded and the zero is still
    // returned.
    if (handle == 0) recordFailure();
    return handle;
}

bool xmsFree(std::uint16_t handle) {
    if (!driverReady()) return false;
    // recordFailure always answers false, so the || stores the driver's error and the call still
    // returns false.
    return platform::xms::release(handle) || recordFailure();
}

bool xmsToExtended(const void* source, std::uint32_t length, std::uint16_t handle,
                   std::uint32_t offset) {
    if (!driverReady()) return false;
    return platform::xms::toExtended(source, length, handle, offset) || recordFailure();
}

bool xmsFromExtended(std::uint16_t handle, std::uint32_t offset, std::uint32_t length,
                     void* destination) {
    if (!driverReady()) return false;
    return platform::xms::fromExtended(handle, offset, length, destination) || recordFailure();
}

std::uint16_t pageImageKb() {
    const std::uint32_t bytes = static_cast<std::uint32_t>(canvasLines) * lineBytes() +
                                sizeof(PaletteAndFont);
    // Adds one kilobyte even when the bytes divide evenly: 80 columns by 1500 lines is 240,000
    // bytes, plus 4,288 for the look, giving 244,288 bytes and 239 KB.
    return static_cast<std::uint16_t>(bytes / 1024 + 1);
}

bool allocatePages(int count) {
    const std::uint32_t size = pageImageKb();
    // Reset to page 1 even when the allocation below then fails.
    currentPage = 1;
    if (count < 1 || count > kMaxPages) return false;
    if (!xmsDetect()) return false;
    // The largest free block must be able to hold all count images before any is taken; each
    // allocation is checked again below.
    if (xmsLargestFree() < size * static_cast<std::uint32_t>(count)) return false;
    for (int i = 1; i <= count; ++i) {
        std::uint16_t handle = 0;
        if (xmsLargestFree() >= size) handle = xmsAllocate(static_cast<std::uint16_t>(size));
        // If any allocation fails, the blocks already taken are freed and their records forgotten,
        // so no page is left half allocated.
        if (handle == 0) {
            for (int j = 1; j < i; ++j) {
                xmsFree(pageRecords[j].xmsHandle);
                pageRecords[j].forgetImage();
            }
            return false;
        }
        // forgetImage resets the handle and the view but keeps the record's file and history.
        pageRecords[i].forgetImage();
        pageRecords[i].xmsHandle = handle;
    }
    return true;
}

void freePages(int count) {
    if (!xmsPagesActive) return;
    for (int page = 1; page <= count && page <= kMaxPages; ++page) {
        if (pageRecords[page].xmsHandle != 0) xmsFree(pageRecords[page].xmsHandle);
        pageRecords[page].forgetImage();
    }
}

// The current page's file and history live in editorPage, and its record holds empty ones until
// the page is left.
PageFileInfo& pageFile(int page) { return page == currentPage ? editorPage.file : pageRecords[page].file; }
PageHistory& pageHistory(int page) { return page == currentPage ? editorPage.history : pageRecords[page].history; }

void storePage(int page, bool withView) {
    if (!xmsPagesActive) return;
    const std::uint16_t handle = pageRecords[page].xmsHandle;
    for (int l = 1; l <= canvasLines; ++l)
        xmsToExtended(canvas.line[l], lineBytes(), handle, static_cast<std::uint32_t>(l - 1) * lineBytes());
    // The palette and font follow the last line, at canvasLines times the line size.
    xmsToExtended(&activeLook, sizeof activeLook, handle,
                  static_cast<std::uint32_t>(canvasLines) * lineBytes());
    if (withView) {
        // The view is narrowed to the record's field types: the cursor to one byte, the scroll to
        // 16 bits.
        pageRecords[page].cursorX = static_cast<std::uint8_t>(viewport.cursorX);
        pageRecords[page].cursorY = static_cast<std::uint8_t>(viewport.cursorY);
        pageRecords[page].scrollX = static_cast<std::uint16_t>(viewport.scrollX);
        pageRecords[page].scrollY = static_cast<std::uint16_t>(viewport.scrollY);
    }
}

void fetchPage(int page, bool withView) {
    if (!xmsPagesActive) return;
    const std::uint16_t handle = pageRecords[page].xmsHandle;
    for (int l = 1; l <= canvasLines; ++l)
        xmsFromExtended(handle, static_cast<std::uint32_t>(l - 1) * lineBytes(), lineBytes(), canvas.line[l]);
    xmsFromExtended(handle, static_cast<std::uint32_t>(canvasLines) * lineBytes(), sizeof activeLook,
                    &activeLook);
    if (withView) {
        viewport.cursorX = pageRecords[page].cursorX;
        viewport.cursorY = pageRecords[page].cursorY;
        viewport.scrollX = static_cast<std::int16_t>(pageRecords[page].scrollX);
        viewport.scrollY = static_cast<std::int16_t>(pageRecords[page].scrollY);
    }
    // Only a real page switch moves the file, history and reference: the leaving page's go to its
    // record, the fetched page's move into editorPage, and that record is then left empty.
    if (page != currentPage) {
        pageRecords[currentPage].file = std::move(editorPage.file);
        editorPage.file = std::move(pageRecords[page].file);
        pageRecords[page].file = PageFileInfo{};
        // The fetched page's picture size is fitted to the current canvas.
        editorPage.sizePicture();
        pageRecords[currentPage].history = std::move(editorPage.history);
        editorPage.history = std::move(pageRecords[page].history);
        pageRecords[page].history = PageHistory{};
        pageRecords[currentPage].reference = std::move(editorPage.reference);
        editorPage.reference = std::move(pageRecords[page].reference);
        pageRecords[page].reference = ReferenceImage{};
    }
    // Set last, because the swap above uses the old value to find the leaving page's record.
    currentPage = page;
}

namespace {

std::uint32_t cellOffset(int column, int line) {
    return static_cast<std::uint32_t>(line - 1) * lineBytes() + static_cast<std::uint32_t>(column - 1) * sizeof(Cell);
}

std::uint32_t lookOffset() { return static_cast<std::uint32_t>(canvasLines) * lineBytes(); }

}  // namespace

// These address a page's image directly through its handle, without touching the canvas.
bool readStoredCells(int page, int column, int line, int count, Cell* cells) {
    return xmsFromExtended(pageRecords[page].xmsHandle, cellOffset(column, line),
                           static_cast<std::uint32_t>(count) * sizeof(Cell), cells);
}

bool writeStoredCells(int page, int column, int line, int count, const Cell* cells) {
    return xmsToExtended(cells, static_cast<std::uint32_t>(count) * sizeof(Cell), pageRecords[page].xmsHandle,
                         cellOffset(column, line));
}

bool readStoredLook(int page, PaletteAndFont& look) {
    return xmsFromExtended(pageRecords[page].xmsHandle, lookOffset(), sizeof look, &look);
}

bool writeStoredLook(int page, const PaletteAndFont& look) {
    return xmsToExtended(&look, sizeof look, pageRecords[page].xmsHandle, lookOffset());
}

bool allocatePageStore(int count) {
    // The result is kept in xmsPagesActive, which storePage, fetchPage and freePages check before
    // doing anything.
    xmsPagesActive = allocatePages(count);
    return xmsPagesActive;
}

void storeCanvasIntoPages(int count) {
    for (int page = 1; page <= count && page <= kMaxPages; ++page) {
        storePage(page, true);
        // Every image just written holds the current canvas, so none of them counts as a valid
        // undo copy.
        undoAvailable[page] = false;
    }
}

void resetPageStore() {
    xmsReset();
    for (int page = 0; page <= kMaxPages; ++page) {
        // Records are replaced whole, so files, histories and references go along with the handles
        // and views.
        pageRecords[page] = PageRecord{};
        undoAvailable[page] = false;
    }
    // The current page's reference is held in editorPage rather than in its record, so it is reset
    // here separately.
    editorPage.reference = ReferenceImage{};
    xmsPagesActive = false;
    currentPage = 1;
}
