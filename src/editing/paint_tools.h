#pragma once
#include <vector>
#include "core/paint_state.h"
#include "editing/half_block.h"
#include "platform/cell.h"

// What the drawing tools do to the current page, from the press of a button
// (or a pen key) to its release: brush strokes, shapes with their preview,
// flood fills and the colour picker, each mirrored as paintSettings asks.
// The input side (mouse, keys, menu) is in paint_input.

// A point of the pen: the column from 0 and the half-block pixel row from 0
// (its line is y / 2). wholeCell: the pointer's half is not known (a
// terminal that reports cells only), so the pen covers both halves; y is
// then the upper one. On left and right halves (paintsSideHalves) x is the
// pixel column instead (its column is x / 2, a whole cell's x the left
// half) and y / 2 still the line.
struct PenPoint {
    int x = 0;
    int y = 0;
    bool wholeCell = false;
    friend bool operator==(const PenPoint&, const PenPoint&) = default;
};

// One use of the tool in paintSettings. The left button (or Ctrl+D) paints
// with the foreground colour and the chosen character; second (the right
// button, Ctrl+E) with the background colour, a space, or a shade step back.
class PaintAction {
public:
    PaintAction(PenPoint start, bool second);
    // The pen moved: a brush paints on from the last point without gaps; a
    // shape is drawn anew from its start (the preview is what lands); the
    // picker takes the colour under the pen.
    void moveTo(PenPoint point);
    // Puts back what a shape's preview changed (Esc while placing it).
    void cancel();
    // The name of the change ("brush", "ellipse" ...).
    const char* label() const;

private:
    // The point on the pixels of halves_: left and right halves are a
    // line's pixel row each.
    PenPoint onPlane(PenPoint point) const;
    void stampPixels(int x, int y, bool wholeCell, int colour);
    void stampCells(int x, int line);
    void drawShape(PenPoint to);
    void pick(PenPoint at);
    void putPixel(int x, int y, int colour);
    void putCell(int x, int line);
    void touch(int line);
    std::uint8_t colourized(std::uint8_t attr) const;
    std::uint8_t recoloured(std::uint8_t attr) const;

    PaintTool tool_;
    bool second_;
    Halves halves_;       // the pixels of a pixel tool
    PenPoint start_;
    PenPoint last_;
    int colour_;          // pixel colour 0-15
    Cell cell_;           // what a character tool writes
    std::vector<Cell> before_;        // a shape's page before its preview
    std::vector<std::uint8_t> shaded_;  // cells the shading stroke has stepped
    int touchedTop_ = -1, touchedBottom_ = -1;  // lines (from 0) a preview changed
};

// The cell a shading step turns cell into: up (or, second, down) through
// space, light, medium, dark shade and full block, in attribute attr. An
// empty cell stepped back stays as it is; any other character counts as a space
// (stepped back, it becomes one).
Cell shadeStep(Cell cell, bool second, std::uint8_t attr);
