#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "platform/cell.h"

// BIOS video services and the colour text buffer of the emulated PC.
// Screen positions here are 0-based (BIOS style).
namespace platform::video {

inline constexpr int kColumns = 80;
inline constexpr int kMaxRows = 50;

enum class Adapter { Vga, Cga, None };  // what display detection answers

void reset();                          // power-on state: mode 3, 25 rows, VGA adapter
void setAdapter(Adapter adapter);      // tests and /NOVGA-less hardware variants
Adapter adapter();

// INT 10h AH=00h. Mode 3 (80x25 colour text, 8x16 font, 9-dot cells) or 13h
// (320x200x256). Clears the screen memory, resets the DAC and character
// generator to the standard palette and font, cursor to 0,0 shape 6-7, blink on.
void setMode(std::uint8_t mode);
// INT 10h AX=1112h after mode 3: load the 8x8 font, giving 50 text rows.
void loadFont8x8();
std::uint8_t currentMode();            // INT 10h AH=0Fh
int textRows();                        // 25 or 50 in text modes
int fontHeight();                      // 16 or 8
// A row that a display with fewer rows than the screen always keeps in view
// (the status bar), 0-based; -1 for none. setMode clears it.
void setFixedRow(int row);
int fixedRow();
// A row holding a line for the user (a message on a prompt row, left there
// while the cursor stays in the picture), which such a display keeps in view
// too, beside the fixed row, until it is cleared (-1). setMode clears it.
void setMessageRow(int row);
int messageRow();
// A row of a dialog that a display one row short of the screen leaves out so
// that every other row shows (an empty or decorative row, or the status bar
// under a dialog that does not use it); -1 for none. setMode clears it.
void setSpareRow(int row);
int spareRow();

// The text buffer at B800:0000: 80 x 50 Cells, row-major, row 0 first.
Cell* textMemory();
Cell& cellAt(int column, int row);

void setCursorPosition(int column, int row);  // INT 10h AH=02h
int cursorColumn();
int cursorRow();
void setCursorShape(std::uint8_t start, std::uint8_t end);  // INT 10h AH=01h
std::uint8_t cursorStart();
std::uint8_t cursorEnd();
bool cursorVisible();                  // false for start bit 5 (e.g. 26h/07h)

void setBlink(bool blink);             // INT 10h AX=1003h: BL 1 blink, 0 bright backgrounds
bool blinkEnabled();

// INT 10h AX=1A00h: true when the call is supported (AL=1Ah); bl receives
// the active display code (8 VGA colour, 2 CGA, 0 none).
bool readDisplayCombination(std::uint8_t& bl);
// INT 10h AH=12h BL=10h: false when no EGA answers; bh 0 colour.
bool egaInformation(std::uint8_t& bh);
std::uint16_t equipmentWord();         // INT 11h

// Teletype output at the cursor (INT 10h AH=0Eh) in the given attribute:
// CR, LF, BS and BEL act as on the PC; the screen scrolls at the bottom.
void teletype(std::uint8_t ch, std::uint8_t attr = 7);
void clearScreen(std::uint8_t attr = 7);  // every cell blank in attr, cursor 0,0

// What the displays that draw the screen's raster (platform/raster.h: the
// window, the browser page, a script's raster) show of it; the text cells are
// as they are. zoom: the screen enlarged that many times, the part of it
// from the zoom origin (in dots of the screen's raster, moved by the raster
// so that the cursor stays in view). A shown picture (the whole-picture
// overview) stands in place of the screen until hidden. viewChanges counts
// the changes, for displays that draw again only when something changed.
inline constexpr int kMaxZoom = 3;
struct ShownPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;   // 0x00RRGGBB, row-major; empty: none shown
};
void setZoom(int factor);              // 1 to kMaxZoom
int zoom();
void setZoomOrigin(int x, int y);
int zoomOriginX();
int zoomOriginY();
void showPicture(ShownPicture picture);
void hidePicture();
const ShownPicture& shownPicture();

// A picture under the text screen's cells (the reference to trace under the
// canvas window): cells holds the window's cells as the editor composed them,
// whole rows from text row firstRow on; where a cell of the screen is still
// that cell (no dialog or prompt stands there) and its dot is the
// background black (palette colour 0), the picture's dot there shows in
// opacity percent over the black. The picture stands with its top left at
// dot (left, top) of the screen, scaled by scale percent. Without pixels,
// none.
struct UnderLayer {
    int width = 0, height = 0;
    std::shared_ptr<const std::vector<std::uint32_t>> pixels;   // 0x00RRGGBB, row-major
    int left = 0, top = 0, scale = 100, opacity = 50;
    int firstRow = 0;
    std::vector<Cell> cells;
    bool operator==(const UnderLayer&) const = default;
};
// Changes viewChanges only when the layer differs.
void setUnderLayer(UnderLayer layer);
const UnderLayer& underLayer();
std::uint32_t viewChanges();

}  // namespace platform::video
