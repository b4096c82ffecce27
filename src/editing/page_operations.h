#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include "core/document.h"
#include "core/sauce_record.h"
#include "platform/cell.h"

// The operations that change a page from outside the editing commands (a
// session's remote changes, first of all). Each takes any page 1..pages: the
// current one, which is the canvas, or one held in the page store, at any
// time (a dialog open, a block floating). Each records one undo step on that
// page, found there when the user switches to it, and, on the page shown,
// marks what is to be drawn again (takeShownPageChange). A page that does not
// exist, a rectangle not wholly inside the canvas or cells of the wrong count
// change nothing and answer false; so does a page store that fails.
//
// The canvas size is the same for every page and changes only with the
// configuration (which rebuilds the page store and drops every history), so
// there is no operation to resize one page.

// A rectangle of a page: column and line of its top-left cell (1-based).
struct CellRect {
    int left = 1;
    int top = 1;
    int width = 0;
    int height = 0;
};

// The pages that exist: 1 without the page store, else its page count.
int pageCount();

// The rectangle's cells become cells (width x height, row by row).
bool applyCells(int page, CellRect rect, std::span<const Cell> cells, std::string_view label = "change");
// The page's palette (64 RGB triples, 6-bit) or font (256 glyphs x 16 rows).
bool applyPalette(int page, std::span<const std::uint8_t, 192> palette, std::string_view label = "palette");
bool applyFont(int page, std::span<const std::uint8_t, 4096> font, std::string_view label = "font");
// The page's SAUCE record, saved with it.
bool applySauce(int page, const SauceRecord& sauce, std::string_view label = "sauce");
// The size of the page's picture (core/page_file.h), brought inside the
// canvas; its cells stay as they are.
bool applyPictureSize(int page, PictureSize size, std::string_view label = "picture size");
// The size of the page's picture, or nothing for a page that does not exist.
PictureSize pictureSizeOf(int page);

// Reading a page the same way: the rectangle's cells row by row, the look.
bool readCells(int page, CellRect rect, std::span<Cell> cells);
bool readLook(int page, PaletteAndFont& look);

// What the operations changed on the page shown since the last call, for the
// main loop to draw: nothing, cells, or its look (palette or font, cells too).
enum class ShownPageChange { None, Cells, Look };
ShownPageChange takeShownPageChange();
// How many changes to the page shown were marked so far (taken or not): for
// a dialog that draws the page over again without taking the mark, which the
// main loop then takes once the dialog closes.
std::uint64_t shownPageChangeCount();

// Nothing marked. Part of resetAll.
void resetPageOperations();
