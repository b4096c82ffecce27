#pragma once
#include <cstdint>
#include <string>

// The drawing tool in use and its choices. The keyboard tools (typing, the
// draw modes, line drawing) are the default; the others paint with the
// mouse or with the pen keys. Not persisted: every run starts with the
// keyboard tools.

enum class PaintTool : std::uint8_t {
    Keyboard,        // the editor's own keys only
    Brush,           // half-block pixels
    Shade,           // steps cells through space, light, medium, dark shade, full block
    CharacterBrush,  // the chosen character in the current colour
    Line,
    Rectangle,
    Ellipse,
    Fill,
    Picker,
    Colourize,       // the foreground (or, second, the background) of the cells passed takes the current one
    Recolour,        // in the cells passed, one colour becomes the other: the second into the first (second: the first into the second)
};

struct PaintSettings {
    PaintTool tool = PaintTool::Keyboard;
    bool characters = false;        // shapes, fill and picker in whole cells instead of half-block pixels
    bool sideHalves = false;        // pixels are the cells' left and right halves instead of upper and lower
    bool filled = false;            // rectangles and ellipses filled
    bool fillKeepsText = true;      // a pixel fill ends at letters and shades (flood_fill.h)
    int size = 1;                   // brush and line width, 1-9
    std::uint8_t brushChar = 219;   // the character brush's character
    bool mirrorX = false;           // mirror left to right
    bool mirrorY = false;           // mirror top to bottom
    // The axes in doubled 0-based cells: a column x mirrors to axisX - x, a
    // line to axisY - line. -1: the middle of the page's picture.
    int axisX = -1;
    int axisY = -1;
    // Block letters (letters/letter_tool, Ctrl+L) take the typed keys; the
    // status bar shows 'T' for them.
    bool letters = false;
    // The grid and guides over the canvas window (grid_overlay.h, Alt+0):
    // shown or not, the grid's box in columns and lines (0: no grid), and
    // whether the guides at 80 x 25, 80 x 50 and the picture's edges show.
    bool aidsShown = false;
    int gridColumns = 4;
    int gridLines = 8;
    bool guides = true;
};
extern PaintSettings paintSettings;

// The status bar's mark for the tool in use (0 for the keyboard tools; 'T'
// while block letters take the typed keys).
char paintToolMark();
// The mirror ("off", "L-R", "T-B", "both") and its axes ("middle", or the
// column and line of the cell they go through, "10,5"), as the tool menu and
// the status bar show them.
std::string paintMirrorText();
std::string paintAxisText();
// Whether the tool in use works on half-block pixels (not whole cells), and
// then whether on left and right halves.
bool paintsPixels();
bool paintsSideHalves();

void resetPaintState();   // the keyboard tools and the default choices. Part of resetAll.
