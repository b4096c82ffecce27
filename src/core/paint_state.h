#pragma once
#include <cstdint>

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
};

struct PaintSettings {
    PaintTool tool = PaintTool::Keyboard;
    bool characters = false;        // shapes, fill and picker in whole cells instead of half-block pixels
    bool filled = false;            // rectangles and ellipses filled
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
};
extern PaintSettings paintSettings;

// The status bar's mark for the tool in use (0 for the keyboard tools; 'T'
// while block letters take the typed keys).
char paintToolMark();
// Whether the tool in use works on half-block pixels (not whole cells).
bool paintsPixels();

void resetPaintState();   // the keyboard tools and the default choices. Part of resetAll.
