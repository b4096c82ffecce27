/*
 * Keeps the file browser's entry table and its selection in globals that the browser screen reads
 * directly. allocateBrowserPool must run before scanDirectory. scanDirectory fills entries from
 * index 1 upward through addEntry, leaves index 0 unused and stops at browserCapacity.
 * moveSelection changes listTop, listColumn and listRow, pulls them back inside the list, and
 * derives selectedEntry from them. selectedBrowserEntry reads that number back. freeBrowserPool
 * returns every heap record and clears poolAllocated, so the pool can be allocated again.
 */
#include "loading/browser_list.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include "core/canvas.h"
#include "core/settings_block.h"
#include "platform/dos.h"
#include "platform/heap.h"

BrowserEntry* browserEntries = nullptr;
int browserCapacity = 0;
int entryCount = 0;
int listTop = 0;
int listColumn = 0;
int listRow = 1;
int selectedEntry = 1;

namespace {

// What each entry costs the program heap: a DOS directory record (a name of
// 8.3 characters with its zero, attributes, size).
constexpr std::size_t kEntryRecordBytes = 18;
// allocateBrowserPool keeps taking records while the heap's largest free block still holds at
// least this many bytes.
constexpr std::size_t kFreeAfterEntry = 36;

std::unique_ptr<BrowserEntry[]> entryBlock;
// Slot 0 stays empty, so record i belongs to entry i.
void* heapRecords[kMaxBrowserEntries + 1];
bool poolAllocated = false;

// The entry number the selection cell shows: with listTop 60, column 2 and row 3 it is 2 * 12 + 60
// + 3 = 87.
int positionEntry() { return listColumn * kListRows + listTop + listRow; }

void addEntry(const platform::dos::FindData& found) {
    // The pre-increment keeps entries 1-based. collect adds only while entryCount is below
    // browserCapacity, and the table holds capacity + 1 slots, so this slot exists.
    BrowserEntry& entry = browserEntries[++entryCount];
    // Names longer than 255 bytes are cut. The name array keeps one byte beyond that for the
    // terminator.
    const std::size_t length = std::min<std::size_t>(found.name.size(), kMaxEntryName);
    std::memcpy(entry.name, found.name.data(), length);
    entry.name[length] = '\0';
    entry.attributes = found.attributes;
    entry.size = found.size;
}

// Entries first..last in ascending byte order of their names.
void sortEntries(int first, int last) {
    // A range of zero or one entries needs no sorting, such as no directories (last 0).
    if (last <= first) return;
    std::sort(browserEntries + first, browserEntries + last + 1,
              [](const BrowserEntry& a, const BrowserEntry& b) { return a.nameText() < b.nameText(); });
}

// Every match of mask whose attributes pass keep, appended until the table is full.
template <typename Keep>
void collect(const std::string& mask, Keep keep) {
    namespace dos = platform::dos;
    constexpr std::uint8_t kEveryAttribute =
        dos::ReadOnly | dos::Hidden | dos::System | dos::Directory | dos::Archive;
    dos::FindData found;
    for (bool more = dos::findFirst(mask, kEveryAttribute, found, dos::Order::AsStored);
         more && entryCount < browserCapacity;
         more = dos::findNext(found))
        if (!(found.attributes & dos::VolumeLabel) && keep(found)) addEntry(found);
}

// Steps one cell back. Row 1 wraps to row 12 of the previous column, and column 0 wraps to column
// 4 of the previous screenful. Nothing here stops at entry 1, so callers only step while the
// selection lies past it.
void stepBackOneEntry() {
    if (--listRow >= 1) return;
    listRow = kListRows;
    if (--listColumn >= 0) return;
    listColumn = kListColumns - 1;
    listTop -= kScreenful;
}

}  // namespace

void allocateBrowserPool() {
    if (poolAllocated) return;
    browserCapacity = 0;
    // A do-while, so at least one record is taken even when the heap is already short.
    do {
        ++browserCapacity;
        heapRecords[browserCapacity] = platform::heap::allocate(kEntryRecordBytes);
    } while (platform::heap::largestFree() >= kFreeAfterEntry && browserCapacity != kMaxBrowserEntries);
    // One extra element for the unused slot 0.
    entryBlock = std::make_unique<BrowserEntry[]>(static_cast<std::size_t>(browserCapacity) + 1);
    browserEntries = entryBlock.get();
    entryCount = 0;
    poolAllocated = true;
}

void freeBrowserPool() {
    if (!poolAllocated) return;
    for (int i = 1; i <= browserCapacity; ++i) {
        platform::heap::release(heapRecords[i], kEntryRecordBytes);
        heapRecords[i] = nullptr;
    }
    entryBlock.reset();
    browserEntries = nullptr;
    browserCapacity = 0;
    entryCount = 0;
    poolAllocated = false;
}

bool browserPoolAllocated() { return poolAllocated; }

void scanDirectory() {
    namespace dos = platform::dos;
    entryCount = 0;
    collect("*.*", [](const dos::FindData& found) {
        return (found.attributes & dos::Directory) && found.name != ".";
    });
    // Marks where the file group starts, so each group sorts on its own. A table filled by
    // directories leaves no room for files.
    const int directories = entryCount;
    if (settings.sortFiles) sortEntries(1, directories);
    collect(currentFileMask, [](const dos::FindData& found) { return (found.attributes & dos::Archive) != 0; });
    if (settings.sortFiles) sortEntries(directories + 1, entryCount);
    if (entryCount < selectedEntry) selectFirstEntry();
}

void selectFirstEntry() {
    listTop = 0;
    listColumn = 0;
    listRow = 1;
    selectedEntry = 1;
}

const BrowserEntry* selectedBrowserEntry() {
    if (selectedEntry < 1 || selectedEntry > entryCount) return nullptr;
    return &browserEntries[selectedEntry];
}

bool moveSelection(ListMove move) {
    if (entryCount < 1) return false;
    switch (move) {
        case ListMove::Home:
            selectFirstEntry();
            break;
        case ListMove::Up:
            if (selectedEntry > 1) stepBackOneEntry();
            break;
        case ListMove::Down:
            // Moves only when a next entry exists. Row 13 wraps to row 1 of the next column, and
            // column 5 wraps to the next screenful.
            if (selectedEntry + 1 <= entryCount && ++listRow > kListRows) {
                listRow = 1;
                if (++listColumn >= kListColumns) {
                    listColumn = 0;
                    listTop += kScreenful;
                }
            }
            break;
        case ListMove::Left:
            // At column 0 of the first screenful, Left lands on entry 1.
            if (--listColumn < 0) {
                if (listTop == 0) {
                    listColumn = 0;
                    listRow = 1;
                } else {
                    listColumn = kListColumns - 1;
                    listTop -= kScreenful;
                }
            }
            break;
        case ListMove::Right:
            if (++listColumn >= kListColumns) {
                listColumn = 0;
                listTop += kScreenful;
            }
            break;
        case ListMove::PageUp:
            if (listTop == 0) {
                listColumn = 0;
                listRow = 1;
            } else {
                listTop -= kScreenful;
            }
            break;
        case ListMove::PageDown:
            listTop += kScreenful;
            while (positionEntry() > entryCount) stepBackOneEntry();
            break;
        case ListMove::End:
            // With 70 entries: listTop 60, column 9 / 12 = 0, row 9 + 1 = 10, which gives entry
            // 70.
            listTop = (entryCount - 1) / kScreenful * kScreenful;
            listColumn = (entryCount - 1) % kScreenful / kListRows;
            listRow = (entryCount - 1) % kListRows + 1;
            break;
    }
    // Back into the list: the screenful, then the column, then the row.
    while (listTop + 1 > entryCount) {
        listTop -= kScreenful;
        listColumn = kListColumns - 1;
        listRow = kListRows;
    }
    // Right from entry 70 (screenful 60, column 0, row 10) first gives column 1. This loop returns
    // it to column 0 at row 12, and the next loop lowers the row to 10.
    while (listTop + listColumn * kListRows + 1 > entryCount) {
        --listColumn;
        listRow = kListRows;
    }
    while (positionEntry() > entryCount) --listRow;
    selectedEntry = positionEntry();
    return true;
}

std::string nextFileMask(std::string_view mask) {
    using Extension = PascalString<3> Settings::*;
    constexpr Extension kSteps[] = {
        &Settings::extAnsi,   &Settings::extAscii,    &Settings::extBinary, &Settings::extArtworx,
        &Settings::extIcedraw, &Settings::extPcboard, &Settings::extPipecode, &Settings::extFont,
        &Settings::extPalette,
    };
    // The last extension has no successor in the loop, so it falls through to "*.*". The
    // comparison is exact, so the same mask in another letter case also steps to "*.*".
    if (mask == "*.*") return "*." + (settings.*kSteps[0]).str();
    for (std::size_t i = 0; i + 1 < std::size(kSteps); ++i)
        if (mask == "*." + (settings.*kSteps[i]).str()) return "*." + (settings.*kSteps[i + 1]).str();
    return "*.*";
}

void resetBrowserList() {
    selectFirstEntry();
    // With entryCount 0, selectedBrowserEntry answers nullptr until the next scan.
    entryCount = 0;
}
