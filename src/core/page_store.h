#pragma once
#include <cstdint>
#include "core/canvas.h"

// The page store: one extended-memory image per page (every Canvas line, then
// the page's palette and font), the view saved with it, and whether the image
// is a valid undo copy of the current page.
//
// The editor's pages: the current one is editorPage (cells, look, file and
// undo history) with the viewport; every other page is its image here and its
// record (view, file and history). Fetching another page makes it the current
// one: the files and histories change places with it (the current page's go
// to its record, the fetched page's to editorPage), so each is held once.

struct PageRecord {
    std::uint16_t xmsHandle = 0;
    std::uint8_t cursorX = 1;
    std::uint8_t cursorY = 1;
    std::uint16_t scrollX = 0;
    std::uint16_t scrollY = 0;
    PageFileInfo file;      // while the page is not the current one
    PageHistory history;    // likewise
    ReferenceImage reference;  // likewise
    // The image and view forgotten, the file and history kept.
    void forgetImage() {
        xmsHandle = 0;
        cursorX = cursorY = 1;
        scrollX = scrollY = 0;
    }
};

extern PageRecord pageRecords[kMaxPages + 1];   // indexed 1..9
extern bool undoAvailable[kMaxPages + 1];       // indexed 1..9
extern std::uint8_t xmsLastError;               // recorded only, never shown

// The file of page 1..9: editorPage's for the current page, else its record's.
PageFileInfo& pageFile(int page);
// The undo history of page 1..9, held the same way.
PageHistory& pageHistory(int page);

// XMS layer: each detects the driver first and fails without one.
void xmsReset();
bool xmsDetect();
std::uint16_t xmsLargestFree();                 // KB, 0 on failure
std::uint16_t xmsAllocate(std::uint16_t kb);    // handle, 0 on failure
bool xmsFree(std::uint16_t handle);
bool xmsToExtended(const void* source, std::uint32_t length, std::uint16_t handle,
                   std::uint32_t offset);
bool xmsFromExtended(std::uint16_t handle, std::uint32_t offset, std::uint32_t length,
                     void* destination);

// KB of one page image for the current canvas size.
std::uint16_t pageImageKb();

// Page layer. allocatePages fails for a count outside 1..9.
bool allocatePages(int count);
void freePages(int count);
void storePage(int page, bool withView);
void fetchPage(int page, bool withView);

// Parts of a stored page's image: count cells of line from column (1-based),
// and its palette and font. Each answers false when the driver fails.
bool readStoredCells(int page, int column, int line, int count, Cell* cells);
bool writeStoredCells(int page, int column, int line, int count, const Cell* cells);
bool readStoredLook(int page, PaletteAndFont& look);
bool writeStoredLook(int page, const PaletteAndFont& look);

// The steps of start-up that the configuration dialog takes again:
// allocatePages(count) into xmsPagesActive (answered too), and the canvas
// stored into every page 1..count with the current view, no undo copy valid.
bool allocatePageStore(int count);
void storeCanvasIntoPages(int count);

// Puts the page store back to its start state (no driver known, nothing held).
void resetPageStore();
