#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The file browser's list: the entry table (allocated once at start-up, its
// capacity fixed for the whole run), the scan of the current directory that
// fills it, and the selection moving through it. The list shows five columns
// of twelve entries, sixty to a screenful.

inline constexpr int kListRows = 12;
inline constexpr int kListColumns = 5;
inline constexpr int kScreenful = kListRows * kListColumns;
inline constexpr int kMaxBrowserEntries = 2000;
inline constexpr int kMaxEntryName = 255;  // the longest name the file system gives

struct BrowserEntry {
    char name[kMaxEntryName + 1] = {};  // as the file system has it, zero-terminated
    std::uint8_t attributes = 0;        // DOS attribute bits
    std::uint32_t size = 0;             // bytes
    std::string_view nameText() const { return name; }
};

// Entries 1 .. browserCapacity; entryCount of them hold the last scan.
extern BrowserEntry* browserEntries;
extern int browserCapacity;
extern int entryCount;

// The selection: entries before the shown screenful (0, 60, 120, ...), the
// column (0 to 4) and row (1 to 12) on it, and the entry number they give.
// They last for the whole run, so the browser reopens where it was left.
extern int listTop;
extern int listColumn;
extern int listRow;
extern int selectedEntry;

// The entry table from the program heap: one record at a time while at least
// 36 bytes stay free after the previous one, at most 2,000. The heap is
// charged the 18 bytes of a DOS directory record per entry; the long names
// themselves live beside the heap in one block of the same capacity.
void allocateBrowserPool();
void freeBrowserPool();
bool browserPoolAllocated();

// Directories first ("." left out, ".." kept), then the files with the
// archive bit that match currentFileMask, each group sorted by name when
// sortFiles is set. A full table ends the listing. A selection beyond the new
// list goes back to the first entry.
void scanDirectory();

void selectFirstEntry();
// The selected entry, or nullptr when the list is empty.
const BrowserEntry* selectedBrowserEntry();

enum class ListMove { Home, Up, Down, Left, Right, PageUp, PageDown, End };
// Moves the selection and brings it back into the list. False (and nothing
// moves) when the list is empty.
bool moveSelection(ListMove move);

// The masks F9 steps through: "*.*", then "*." and each picture extension of
// the settings, then "*.*" again; any other mask steps to "*.*".
std::string nextFileMask(std::string_view mask);

// List position, selection and mask at their start values.
void resetBrowserList();
