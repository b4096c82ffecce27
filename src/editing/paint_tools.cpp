/*
 * Carries out one use of a drawing tool on the canvas lines. The PaintAction constructor applies
 * the tool at the press point, moveTo carries it on to each new pen point, and cancel takes back a
 * shape's preview. Pixel tools go through stampPixels and putPixel onto the half-block pixels
 * fixed at construction, and character tools go through stampCells and putCell on whole cells.
 * Both putters also write the mirror images that paintSettings turns on. Tool and halves are fixed
 * when the action is made, while size, mirrors and axes are read again on every step.
 */
#include "editing/paint_tools.h"
#include <algorithm>
#include <cstring>
#include "core/canvas.h"
#include "editing/character_mirror.h"
#include "editing/flood_fill.h"
#include "editing/half_block.h"
#include "editing/shapes.h"

namespace {

// The shading steps from lowest to highest; a cell's index here is its level.
constexpr std::uint8_t kShades[] = {32, 176, 177, 178, 219};

bool ice() { return editorState.iceColors != 0; }
int foreground() { return editorState.currentAttr & 0x0F; }
// With iCE colours the background takes the whole upper nibble; without them only its low three
// bits count, and the top bit stays apart.
int background() { return ice() ? editorState.currentAttr >> 4 : (editorState.currentAttr >> 4) & 0x07; }

// The mirror axes in doubled 0-based cells: by default the picture's middle.
int axisX() { return paintSettings.axisX < 0 ? editorPage.file.picture.width - 1 : paintSettings.axisX; }
int axisY() { return paintSettings.axisY < 0 ? editorPage.file.picture.height - 1 : paintSettings.axisY; }

bool shapeTool(PaintTool tool) {
    return tool == PaintTool::Line || tool == PaintTool::Rectangle || tool == PaintTool::Ellipse;
}

// The two corners of a shape along the halves' direction (the pixel rows,
// or the pixel columns of left and right halves). A pen that covers whole
// cells takes the whole cells: the outer halves of the start and end cells.
void pixelCorners(int from, bool fromWhole, int to, bool toWhole, int& at0, int& at1) {
    // Example: from 5 to 9 with whole cells runs onwards, so at0 = 4 and at1 = 9, both cells taken
    // in full; from 9 to 5 gives at0 = 9 and at1 = 4.
    at0 = from;
    at1 = to;
    const bool onwards = to / 2 >= from / 2;
    if (fromWhole) at0 = from / 2 * 2 + (onwards ? 0 : 1);
    if (toWhole) at1 = to / 2 * 2 + (onwards ? 1 : 0);
}

}  // namespace

// A character that is not a shade stays at level 0, so it is treated as a space.
Cell shadeStep(Cell cell, bool second, std::uint8_t attr) {
    int level = 0;
    for (int i = 0; i < 5; ++i)
        if (kShades[i] == cell.ch) level = i;
    // An empty cell (a space, character 0 or 255) is the lowest step:
    // stepping back leaves it as it is, colours and all.
    if (second && (cell.ch == 32 || cell.ch == 0 || cell.ch == 255)) return cell;
    level = std::clamp(level + (second ? -1 : 1), 0, 4);
    // The step always writes attr, so a full block stepped up keeps its character but takes the
    // current attribute.
    return Cell{kShades[level], attr};
}

PaintAction::PaintAction(PenPoint start, bool second)
    : tool_(paintSettings.tool), second_(second),
      halves_(paintsSideHalves() ? Halves::LeftRight : Halves::UpperLower), start_(start), last_(start) {
    // Both colours come from the current attribute, so the press fixes them for the whole stroke.
    colour_ = second ? background() : foreground();
    // Character tools, and any tool in characters mode, write the brush character; the others
    // write a space.
    const std::uint8_t ch = tool_ == PaintTool::CharacterBrush || paintSettings.characters ? paintSettings.brushChar : 32;
    cell_ = Cell{second ? std::uint8_t{32} : ch, editorState.currentAttr};
    // With no canvas lines nothing is drawn, and moveTo returns early for the same reason.
    if (canvasLines == 0) return;
    switch (tool_) {
        case PaintTool::Brush: {
            const PenPoint at = onPlane(start);
            stampPixels(at.x, at.y, at.wholeCell, colour_);
            break;
        }
        case PaintTool::Shade:
            // One flag per cell, cleared at each press, so that a shading stroke steps each cell
            // at most once.
            shaded_.assign(static_cast<std::size_t>(canvasWidth) * static_cast<std::size_t>(canvasLines), 0);
            stampCells(start.x, start.y / 2);
            break;
        case PaintTool::CharacterBrush: case PaintTool::Colourize: case PaintTool::Recolour:
            stampCells(start.x, start.y / 2);
            break;
        case PaintTool::Line: case PaintTool::Rectangle: case PaintTool::Ellipse:
            // Snapshots the canvas lines, stored from index 1 in canvas.line, so that cancel can
            // restore a preview's lines.
            before_.resize(static_cast<std::size_t>(canvasWidth) * static_cast<std::size_t>(canvasLines));
            for (int l = 0; l < canvasLines; ++l)
                std::copy_n(canvas.line[l + 1], canvasWidth, before_.data() + static_cast<std::size_t>(l) * canvasWidth);
            // The first preview is a shape from the start to itself.
            drawShape(start);
            break;
        case PaintTool::Fill: {
            // The fill starts at the point and at each of its mirror images.
            const bool sides = halves_ == Halves::LeftRight;
            const bool keep = paintSettings.fillKeepsText;
            const auto fillAt = [&](int x, int y) {
                // In characters mode the fill works on cells at 1-based coordinates, with the line
                // taken from the pixel row.
                if (paintSettings.characters)
                    fillCells(x + 1, y / 2 + 1, cell_);
                else if (start.wholeCell && sides) {
                    fillPixels(x / 2 * 2, y, colour_, keep, halves_);
                    fillPixels(x / 2 * 2 + 1, y, colour_, keep, halves_);
                } else if (start.wholeCell) {
                    fillPixels(x, y / 2 * 2, colour_, keep);
                    fillPixels(x, y / 2 * 2 + 1, colour_, keep);
                } else {
                    fillPixels(x, y, colour_, keep, halves_);
                }
            };
            const PenPoint at = paintSettings.characters ? start : onPlane(start);
            // On side halves x is a pixel column and y a line, so only x uses the doubled-plus-one
            // form. For example, a width of 80 gives an axis of 79 and sends pixel column 0 to
            // 159.
            const int mx = sides ? 2 * axisX() + 1 - at.x : axisX() - at.x;
            const int my = sides ? axisY() - at.y : 2 * axisY() + 1 - at.y;
            fillAt(at.x, at.y);
            if (paintSettings.mirrorX) fillAt(mx, at.y);
            if (paintSettings.mirrorY) fillAt(at.x, my);
            // With both mirrors on, the diagonal image is filled as well.
            if (paintSettings.mirrorX && paintSettings.mirrorY) fillAt(mx, my);
            break;
        }
        case PaintTool::Picker:
            pick(start);
            break;
        default:
            break;
    }
}

void PaintAction::moveTo(PenPoint point) {
    // A repeated point changes nothing, last_ included.
    if (canvasLines == 0 || point == last_) return;
    switch (tool_) {
        case PaintTool::Brush: {
            const PenPoint from = onPlane(last_), to = onPlane(point);
            // A whole-cell pen on side halves walks cell columns and stamps each cell from its
            // left pixel, so both halves are painted.
            if ((point.wholeCell || last_.wholeCell) && halves_ == Halves::LeftRight) {
                // Both halves of every cell on the way.
                plotLine(from.x / 2, from.y, to.x / 2, to.y,
                         [&](int column, int line) { stampPixels(2 * column, line, true, colour_); });
            } else if (point.wholeCell || last_.wholeCell) {
                // On upper and lower halves the walk goes over lines and stamps each cell from its
                // upper pixel row.
                plotLine(from.x, from.y / 2, to.x, to.y / 2,
                         [&](int x, int line) { stampPixels(x, 2 * line, true, colour_); });
            } else {
                // A square brush moved one pixel adds only its leading side.
                const int size = std::clamp(paintSettings.size, 1, 9);
                // The same square that stampPixels uses: size 4 gives back 1 and ahead 2, covering
                // x - 1 to x + 2.
                const int back = (size - 1) / 2, ahead = size / 2;
                int px = from.x, py = from.y;
                // The last point was stamped by the constructor or by the previous move, so each
                // step paints only the new edge column or row. A diagonal step paints both.
                plotLine(from.x, from.y, to.x, to.y, [&](int x, int y) {
                    const int dx = x - px, dy = y - py;
                    px = x;
                    py = y;
                    if (dx == 0 && dy == 0) return;
                    if (dx != 0) {
                        const int column = dx > 0 ? x + ahead : x - back;
                        for (int row = y - back; row <= y + ahead; ++row) putPixel(column, row, colour_);
                    }
                    if (dy != 0) {
                        const int row = dy > 0 ? y + ahead : y - back;
                        for (int column = x - back; column <= x + ahead; ++column) putPixel(column, row, colour_);
                    }
                });
            }
            break;
        }
        case PaintTool::Shade: case PaintTool::CharacterBrush: case PaintTool::Colourize: case PaintTool::Recolour:
            // Character tools walk cells from the last point; for shading, the flags in shaded_
            // stop overlapping stamps from stepping a cell twice.
            plotLine(last_.x, last_.y / 2, point.x, point.y / 2, [&](int x, int line) { stampCells(x, line); });
            break;
        case PaintTool::Line: case PaintTool::Rectangle: case PaintTool::Ellipse:
            // The shape is drawn again from start_ to the new point, and drawShape first takes
            // back the old preview.
            drawShape(point);
            break;
        case PaintTool::Picker:
            pick(point);
            break;
        default:
            break;
    }
    last_ = point;
}

void PaintAction::cancel() {
    // Only shapes with a snapshot and changed lines restore anything. Only the touched range is
    // copied back, always to the page as it was at the press.
    if (!shapeTool(tool_) || before_.empty() || touchedTop_ < 0) return;
    for (int l = touchedTop_; l <= touchedBottom_; ++l)
        std::copy_n(before_.data() + static_cast<std::size_t>(l) * canvasWidth, canvasWidth, canvas.line[l + 1]);
    // After the reset a second cancel does nothing until a new preview touches lines.
    touchedTop_ = touchedBottom_ = -1;
}

const char* PaintAction::label() const {
    switch (tool_) {
        case PaintTool::Brush: return "brush";
        case PaintTool::Shade: return "shading";
        case PaintTool::CharacterBrush: return "character brush";
        case PaintTool::Line: return "line";
        case PaintTool::Rectangle: return "rectangle";
        case PaintTool::Ellipse: return "ellipse";
        case PaintTool::Fill: return "fill";
        case PaintTool::Colourize: return "colourize";
        case PaintTool::Recolour: return "colour replace";
        // Any tool not listed, the picker among them, is named colour pick.
        default: return "colour pick";
    }
}

PenPoint PaintAction::onPlane(PenPoint point) const {
    // On side halves each line is one pixel row, so y becomes the line while x stays a pixel
    // column.
    if (halves_ == Halves::LeftRight) point.y /= 2;
    return point;
}

void PaintAction::stampPixels(int x, int y, bool wholeCell, int colour) {
    const int size = std::clamp(paintSettings.size, 1, 9);
    // A whole cell is its two halves (y is the upper one, or x the left).
    const bool sides = halves_ == Halves::LeftRight;
    // A square of size pixels, one larger below and to the right for even sizes. For example, size
    // 1 with a whole cell at y = 4 on upper and lower halves covers rows 4 and 5.
    const int top = y - (size - 1) / 2;
    const int bottom = (wholeCell && !sides ? y + 1 : y) + size / 2;
    const int left = x - (size - 1) / 2;
    const int right = (wholeCell && sides ? x + 1 : x) + size / 2;
    for (int py = top; py <= bottom; ++py)
        for (int px = left; px <= right; ++px) putPixel(px, py, colour);
}

void PaintAction::stampCells(int x, int line) {
    const int size = std::clamp(paintSettings.size, 1, 9);
    // The same square in cells, with no whole-cell widening.
    for (int l = line - (size - 1) / 2; l <= line + size / 2; ++l)
        for (int c = x - (size - 1) / 2; c <= x + size / 2; ++c) putCell(c, l);
}

void PaintAction::drawShape(PenPoint to) {
    // Restoring the last preview first keeps the page equal to the snapshot plus exactly one
    // preview.
    cancel();
    const bool filled = paintSettings.filled && tool_ != PaintTool::Line;
    // A filled rectangle or ellipse plots single pixels or cells and ignores the brush size.
    const int size = filled ? 1 : std::clamp(paintSettings.size, 1, 9);
    const auto stampedPixel = [&](int x, int y) {
        if (size == 1)
            putPixel(x, y, colour_);
        else
            stampPixels(x, y, false, colour_);
    };
    const auto stampedCell = [&](int x, int line) {
        if (size == 1)
            putCell(x, line);
        else
            stampCells(x, line);
    };
    int x0 = start_.x, y0 = start_.y, x1 = to.x, y1 = to.y;
    // In characters mode the shape is drawn on lines, halved from pixel rows.
    if (paintSettings.characters) {
        y0 /= 2;
        y1 /= 2;
    } else if (halves_ == Halves::LeftRight) {
        y0 /= 2;
        y1 /= 2;
        pixelCorners(start_.x, start_.wholeCell, to.x, to.wholeCell, x0, x1);
    } else {
        pixelCorners(start_.y, start_.wholeCell, to.y, to.wholeCell, y0, y1);
    }
    // One generic lambda serves both the pixel and the cell plotter.
    const auto draw = [&](auto&& plot) {
        if (tool_ == PaintTool::Line)
            plotLine(x0, y0, x1, y1, plot);
        else if (tool_ == PaintTool::Rectangle)
            plotRectangle(x0, y0, x1, y1, filled, plot);
        else
            plotEllipse(x0, y0, x1, y1, filled, plot);
    };
    if (paintSettings.characters)
        draw(stampedCell);
    else
        draw(stampedPixel);
}

void PaintAction::pick(PenPoint at) {
    std::uint8_t& attr = editorState.currentAttr;
    if (paintSettings.characters) {
        // y is a pixel row, so the bound is twice the lines.
        if (at.x < 0 || at.x >= canvasWidth || at.y < 0 || at.y >= 2 * canvasLines) return;
        // The whole cell, as Alt+U takes it.
        const Cell cell = canvasCell(at.x + 1, at.y / 2 + 1);
        attr = cell.attr;
        // Without iCE colours the top bit of the taken attribute is cleared.
        if (!ice()) attr &= 0x7F;
        paintSettings.brushChar = cell.ch;
        return;
    }
    const PenPoint point = onPlane(at);
    const int colour = pixelAt(point.x, point.y, halves_);
    // A negative result means no pixel there, and the colour is left unchanged.
    if (colour < 0) return;
    // The second button sets the background, limited to 0-7 and keeping the top bit when iCE
    // colours are off; the first button replaces only the foreground nibble.
    if (second_)
        attr = static_cast<std::uint8_t>((attr & (ice() ? 0x0F : 0x8F)) | (ice() ? colour : colour & 0x07) << 4);
    else
        attr = static_cast<std::uint8_t>((attr & 0xF0) | colour);
}

std::uint8_t PaintAction::colourized(std::uint8_t attr) const {
    // The first button sets the foreground and keeps the cell's background.
    if (!second_) return static_cast<std::uint8_t>((attr & 0xF0) | foreground());
    const int keep = ice() ? 0x0F : 0x8F;   // without iCE colours the blink bit stays
    return static_cast<std::uint8_t>((attr & keep) | background() << 4);
}

std::uint8_t PaintAction::recoloured(std::uint8_t attr) const {
    // The first button turns the background colour into the foreground colour, and the second
    // button does the reverse. Example: attr 0x17 with foreground 7 and background 1 becomes 0x77
    // on the first button.
    const int from = second_ ? foreground() : background();
    const int to = second_ ? background() : foreground();
    int fore = attr & 0x0F;
    int back = ice() ? attr >> 4 : (attr >> 4) & 0x07;
    if (fore == from) fore = to;
    // Without iCE colours a background cannot turn bright: it stays.
    if (back == from && (ice() || to < 8)) back = to;
    // With iCE colours the top bit is already part of back, so it returns through back << 4.
    const int blink = ice() ? 0 : attr & 0x80;
    return static_cast<std::uint8_t>(blink | back << 4 | fore);
}

void PaintAction::touch(int line) {
    // A value of -1 means no line touched yet; each call widens the range.
    if (touchedTop_ < 0 || line < touchedTop_) touchedTop_ = line;
    if (line > touchedBottom_) touchedBottom_ = line;
}

void PaintAction::putPixel(int x, int y, int colour) {
    const bool sides = halves_ == Halves::LeftRight;
    const auto one = [&](int px, int py) {
        // Places where pixelAt is negative are skipped and are not counted as touched.
        if (pixelAt(px, py, halves_) < 0) return;
        setPixel(px, py, colour, halves_);
        // On side halves py is already a line; otherwise its line is py / 2.
        touch(sides ? py : py / 2);
    };
    const int mx = sides ? 2 * axisX() + 1 - x : axisX() - x;
    const int my = sides ? axisY() - y : 2 * axisY() + 1 - y;
    one(x, y);
    // A mirror image that falls on the point itself is skipped, so nothing is painted twice.
    if (paintSettings.mirrorX && mx != x) one(mx, y);
    if (paintSettings.mirrorY && my != y) one(x, my);
    if (paintSettings.mirrorX && paintSettings.mirrorY && mx != x && my != y) one(mx, my);
}

void PaintAction::putCell(int x, int line) {
    const auto one = [&](int c, int l, bool flipX, bool flipY) {
        if (c < 0 || c >= canvasWidth || l < 0 || l >= canvasLines) return;
        // Canvas lines are stored from index 1, so line l is line[l + 1].
        Cell& cell = canvas.line[l + 1][c];
        if (tool_ == PaintTool::Shade) {
            std::uint8_t& done = shaded_[static_cast<std::size_t>(l) * canvasWidth + static_cast<std::size_t>(c)];
            if (done) return;   // one step per pass
            done = 1;
            cell = shadeStep(cell, second_, editorState.currentAttr);
        } else if (tool_ == PaintTool::Colourize || tool_ == PaintTool::Recolour) {
            cell.attr = tool_ == PaintTool::Colourize ? colourized(cell.attr) : recoloured(cell.attr);
        } else {
            Cell put = cell_;
            // Mirror images of a character are flipped along the mirror's direction.
            if (flipX) put.ch = horizontalMirror(put.ch);
            if (flipY) put.ch = verticalMirror(put.ch);
            cell = put;
        }
        touch(l);
    };
    // Cells use the axis directly; with an axis of 79, column 0 mirrors to column 79.
    const int mx = axisX() - x, ml = axisY() - line;
    one(x, line, false, false);
    if (paintSettings.mirrorX && mx != x) one(mx, line, true, false);
    if (paintSettings.mirrorY && ml != line) one(x, ml, false, true);
    if (paintSettings.mirrorX && paintSettings.mirrorY && mx != x && ml != line) one(mx, ml, true, true);
}
