#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cell.h"
#include "platform/hosts/terminal_colour_depth.h"

// What the terminal display draws with: the terminal session (modes,
// signals, input, size, bytes out; terminal_host.cpp) hands each frame to a
// renderer, which turns the emulated screen into the bytes that bring the
// terminal to show it. The cell renderer (terminal_cell_renderer.cpp) shows
// it in character cells; a renderer of exact pixels gets everything it needs
// here too: the font's bitmaps, the palette and the cell size in pixels.
namespace platform::terminal {

// The terminal as the session knows it.
struct TerminalSize {
    int columns = 80, rows = 25;
    // False when the output is no terminal (a pipe): a frame is then drawn
    // as on an 80x25 terminal, at its top left.
    bool known = false;
    int cellWidth = 0, cellHeight = 0;  // pixels of one cell; 0: not reported
    ColourDepth colours = ColourDepth::Direct;  // how colours are sent to it
};

// The emulated screen at the moment of a frame. Pointers are into the
// emulated machine and hold until it runs again.
struct ScreenState {
    bool graphics = false;  // mode 13h: pixels; otherwise text cells

    // Text modes: video::kColumns cells across, textRows down.
    const Cell* cells = nullptr;
    int textRows = 25;
    std::array<std::uint32_t, 16> colours{};  // attribute colours as 0x00RRGGBB
    bool blinkMode = true;  // attribute bit 7: blinking, or a bright background
    // 256 glyphs 32 bytes apart, one byte a scan line, bit 7 the leftmost pixel.
    const std::uint8_t* font = nullptr;
    int fontHeight = 16;
    int cellWidth = 9;         // dots across a cell: 9, or 8 in eight-dot mode
    bool lineGraphics = true;  // 9-dot cells repeat the 8th dot for codes 0xC0-0xDF
    struct Cursor {
        bool visible = false;
        int column = 0, row = 0;
        int start = 0, end = 0;  // scan lines of its shape
    } cursor;
    // Rows a terminal with fewer rows keeps in view (the status bar, a
    // message) or leaves out first (a dialog's spare row); -1: none.
    int fixedRow = -1, messageRow = -1, spareRow = -1;
    // While a paste is typed: cells shown over the frame's last row instead
    // of the screen's (as wide as the screen); nullptr otherwise.
    const Cell* lastRowOverlay = nullptr;

    // Mode 13h: 320x200 pixels, each an index into the DAC.
    const std::uint8_t* pixels = nullptr;
    std::array<std::uint32_t, 256> dac{};  // 0x00RRGGBB; filled in mode 13h only
};

// The fewest terminal rows a text screen is shown in; a terminal with fewer
// rows than the screen has shows a window of it.
inline constexpr int kMinTextRows = 24;

// The emulated screen now.
ScreenState currentScreen();

// Where the terminal cursor stands after a frame.
struct CursorPlace {
    bool shown = false;  // false: the screen shows no cursor (it is hidden)
    int column = 0, row = 0;
};

// A terminal cell as a place on the emulated screen, for the mouse: x and y
// count steps of unitsX and unitsY mouse driver units. In text frames a step
// is a text cell, so the text cursor stands at its own column and row.
struct PointerPlace {
    int x = 0, y = 0;
    int unitsX = 8, unitsY = 8;
};

class TerminalRenderer {
public:
    virtual ~TerminalRenderer() = default;

    // Whether a screen of the kind can be shown in a terminal of the size;
    // when not, the session shows a notice and holds input back.
    virtual bool fits(bool graphics, const TerminalSize& size) const = 0;

    // The terminal shows something else now (it was resized, cleared, or
    // taken by another program): the next frame draws everything.
    virtual void redrawAll() = 0;

    // Appends to out what brings the terminal from the last frame to this
    // one, ending with the terminal cursor where the answer says.
    virtual CursorPlace draw(const ScreenState& screen, const TerminalSize& size, std::string& out) = 0;

    // The place under a terminal cell (0-based) in the last frame; cells
    // beyond the frame go on past its edges.
    virtual PointerPlace pointerAt(int column, int row) const = 0;

    // Questions the renderer asks the terminal about itself (which graphics
    // it draws): the session sends them once it has set the terminal's
    // modes, and its start waits up to waitMs for their answers while
    // awaitingAnswers() holds. Each answer (terminal_input.h,
    // takeAnswers) comes to answer() whenever it arrives, late ones too;
    // further questions it raises are appended to `questions`.
    struct Questions {
        std::string bytes;
        int waitMs = 0;
    };
    virtual Questions questions() { return {}; }
    virtual void answer(std::string_view /*answer*/, std::string& /*questions*/) {}
    virtual bool awaitingAnswers() const { return false; }
    // A line for the user about what the answers so far mean for the
    // display (none came: no pixels yet), shown on the last row until a key
    // is pressed; "" for none.
    virtual std::string note() const { return {}; }
};

}  // namespace platform::terminal
