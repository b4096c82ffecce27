/*
 * Keeps the BIOS text state (an 80x50 cell buffer, the mode, row count, cursor, and the rows
 * displays must keep in view) along with the view state that rasters read. setMode and loadFont8x8
 * push palette, font and register changes into the vga module, so the two stay in step only when
 * modes change through here. teletype and clearScreen write the cell buffer directly. viewChanges
 * counts only zoom, picture and under-layer changes; text, cursor and zoom-origin changes are not
 * counted.
 */
#include "platform/video.h"
#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <utility>
#include "platform/standard_data.h"
#include "platform/vga.h"

namespace platform::video {
namespace {

struct State {
    // Sized for 50 rows even in 25-row mode; rows 25-49 still exist and cellAt accepts them.
    std::array<Cell, kColumns * kMaxRows> text{};
    std::uint8_t mode = 3;
    int rows = 25;
    int fontRows = 16;
    int column = 0, row = 0;
    std::uint8_t cursorStart = 6, cursorEnd = 7;
    // -1 means none. Values are stored as set, and the getters hide rows at or past the current
    // row count.
    int fixedRow = -1;
    int messageRow = -1;
    int spareRow = -1;
    Adapter adapter = Adapter::Vga;
    // What displays that draw the screen's raster show of it.
    int zoom = 1;
    int zoomX = 0, zoomY = 0;
    ShownPicture picture;
    UnderLayer under;
    std::uint32_t viewChanges = 0;
};

State state;

bool textMode() { return state.mode != 0x13; }

void scrollUp(std::uint8_t attr) {
    Cell* first = state.text.data();
    // Overlapping ranges, hence memmove. With 25 rows, 24 rows shift up and row 24 is refilled;
    // rows past the active count are untouched.
    std::memmove(first, first + kColumns, sizeof(Cell) * kColumns * (state.rows - 1));
    std::fill_n(first + kColumns * (state.rows - 1), kColumns, Cell{32, attr});
}

}  // namespace

void reset() {
    // Also restores the adapter to Vga and clears zoom, picture and under layer, without bumping
    // viewChanges.
    state = State{};
    setMode(3);
}

void setZoom(int factor) {
    // setZoom(0) gives 1 and setZoom(5) gives 3; every call counts, even when the zoom is
    // unchanged.
    state.zoom = std::clamp(factor, 1, kMaxZoom);
    ++state.viewChanges;
}
int zoom() { return state.zoom; }
// Neither clamped nor counted in viewChanges.
void setZoomOrigin(int x, int y) {
    state.zoomX = x;
    state.zoomY = y;
}
int zoomOriginX() { return state.zoomX; }
int zoomOriginY() { return state.zoomY; }

void showPicture(ShownPicture picture) {
    state.picture = std::move(picture);
    ++state.viewChanges;
}
void hidePicture() { showPicture({}); }
const ShownPicture& shownPicture() { return state.picture; }
void setUnderLayer(UnderLayer layer) {
    // The defaulted comparison compares the shared_ptr by pointer, so equal pixels in a new vector
    // still count as a change.
    if (layer == state.under) return;
    state.under = std::move(layer);
    ++state.viewChanges;
}
const UnderLayer& underLayer() { return state.under; }
std::uint32_t viewChanges() { return state.viewChanges; }

void setAdapter(Adapter adapter) { state.adapter = adapter; }
Adapter adapter() { return state.adapter; }

void setMode(std::uint8_t mode) {
    // setMode(7), for instance, gives mode 3.
    state.mode = mode == 0x13 ? 0x13 : 3;
    state.rows = 25;
    state.fontRows = textMode() ? 16 : 8;
    state.text.fill(blankCell);
    vga::programMode(state.mode);
    state.column = state.row = 0;
    state.cursorStart = 6;
    state.cursorEnd = 7;
    state.fixedRow = -1;
    state.messageRow = -1;
    state.spareRow = -1;
}

void loadFont8x8() {
    // Does nothing in mode 13h.
    if (!textMode()) return;
    // The load rewrites rows 0-7 of every glyph and leaves the rest of each
    // 32-byte slot alone, as the character generator load does.
    std::uint8_t* plane = vga::fontPlaneMutable();
    for (int g = 0; g < 256; ++g) std::memcpy(plane + 32 * g, vgaFont8x8 + 8 * g, 8);
    // Needed because writing through the mutable view bypasses vga's own change counting.
    vga::noteChange();
    state.fontRows = 8;
    state.rows = 50;
    state.cursorStart = 6;
    state.cursorEnd = 7;
    state.column = std::min(state.column, kColumns - 1);
    state.row = std::min(state.row, state.rows - 1);
}

std::uint8_t currentMode() { return state.mode; }
int textRows() { return state.rows; }
void setFixedRow(int row) { state.fixedRow = row >= 0 && row < kMaxRows ? row : -1; }
// A row of 40 set while 25 rows show reads -1 until the 8x8 font gives 50 rows.
int fixedRow() { return state.fixedRow < state.rows ? state.fixedRow : -1; }
void setMessageRow(int row) { state.messageRow = row >= 0 && row < kMaxRows ? row : -1; }
void setSpareRow(int row) { state.spareRow = row >= 0 && row < kMaxRows ? row : -1; }
int spareRow() { return state.spareRow < state.rows ? state.spareRow : -1; }
// Also -1 when it equals the fixed row, so a display never keeps the same row twice.
int messageRow() { return state.messageRow < state.rows && state.messageRow != fixedRow() ? state.messageRow : -1; }
int fontHeight() { return state.fontRows; }

Cell* textMemory() { return state.text.data(); }

// Checks against all 50 rows, not the current row count; it throws std::out_of_range rather than
// clamping.
Cell& cellAt(int column, int row) {
    if (column < 0 || column >= kColumns || row < 0 || row >= kMaxRows)
        throw std::out_of_range("text memory position outside 80x50");
    return state.text[row * kColumns + column];
}

// Clamps to 80x50, not to the active rows. At row 30 with 25 rows, the next line feed sets row 24
// and scrolls.
void setCursorPosition(int column, int row) {
    state.column = std::clamp(column, 0, kColumns - 1);
    state.row = std::clamp(row, 0, kMaxRows - 1);
}
int cursorColumn() { return state.column; }
int cursorRow() { return state.row; }

void setCursorShape(std::uint8_t start, std::uint8_t end) {
    // The start keeps bit 5, which cursorVisible reads as "hidden".
    state.cursorStart = start & 0x3F;
    state.cursorEnd = end & 0x1F;
}
std::uint8_t cursorStart() { return state.cursorStart; }
std::uint8_t cursorEnd() { return state.cursorEnd; }
bool cursorVisible() { return !(state.cursorStart & 0x20); }

void setBlink(bool blink) {
    std::uint8_t mode = vga::attributeRegister(0x10);
    // A read-modify-write of bit 3 through vga, so a real change shows in vga::changeCount.
    mode = blink ? (mode | 0x08) : (mode & ~0x08);
    vga::setAttributeRegister(0x10, mode);
}
bool blinkEnabled() { return vga::attributeRegister(0x10) & 0x08; }

bool readDisplayCombination(std::uint8_t& bl) {
    switch (state.adapter) {
    case Adapter::Vga: bl = 0x08; break;
    case Adapter::Cga: bl = 0x02; break;
    case Adapter::None: bl = 0x00; break;
    }
    // Every adapter value reports the call as supported.
    return true;
}

bool egaInformation(std::uint8_t& bh) {
    if (state.adapter != Adapter::Vga) return false;  // BX comes back unchanged
    bh = 0;                                           // colour
    return true;
}

std::uint16_t equipmentWord() {
    // Floppy drive, maths coprocessor, two serial ports, one printer; initial
    // video mode 80x25 colour, or monochrome without a colour adapter.
    std::uint16_t base = 0x4403;
    // 4403h | 20h = 4423h for colour, and 4403h | 30h = 4433h for monochrome.
    return base | (state.adapter == Adapter::None ? 0x30 : 0x20);
}

void teletype(std::uint8_t ch, std::uint8_t attr) {
    switch (ch) {
    case 7: return;                                   // bell: no sound here
    case 8:
        // Backspace stops at column 0 and never moves to the previous row.
        if (state.column > 0) --state.column;
        return;
    case 13: state.column = 0; return;
    // A line feed moves down a row and leaves the column as it is.
    case 10: break;
    default:
        cellAt(state.column, state.row) = Cell{ch, attr};
        // Writing at column 79 wraps to column 0 of the next line.
        if (++state.column < kColumns) return;
        state.column = 0;
        break;
    }
    if (state.row + 1 < state.rows) {
        ++state.row;
    } else {
        // On the bottom row the screen scrolls, and the new bottom line is blank in this
        // character's attribute.
        state.row = state.rows - 1;
        scrollUp(attr);
    }
}

void clearScreen(std::uint8_t attr) {
    // Clears all 50 rows, not just the active ones.
    state.text.fill(Cell{32, attr});
    state.column = state.row = 0;
}

}  // namespace platform::video
