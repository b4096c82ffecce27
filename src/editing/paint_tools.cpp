#include "editing/paint_tools.h"
#include <algorithm>
#include <cstring>
#include "core/canvas.h"
#include "editing/character_mirror.h"
#include "editing/flood_fill.h"
#include "editing/half_block.h"
#include "editing/shapes.h"

namespace {

constexpr std::uint8_t kShades[] = {32, 176, 177, 178, 219};

bool ice() { return editorState.iceColors != 0; }
int foreground() { return editorState.currentAttr & 0x0F; }
int background() { return ice() ? editorState.currentAttr >> 4 : (editorState.currentAttr >> 4) & 0x07; }

// The mirror axes in doubled 0-based cells: by default the picture's middle.
int axisX() { return paintSettings.axisX < 0 ? editorPage.file.picture.width - 1 : paintSettings.axisX; }
int axisY() { return paintSettings.axisY < 0 ? editorPage.file.picture.height - 1 : paintSettings.axisY; }

bool shapeTool(PaintTool tool) {
    return tool == PaintTool::Line || tool == PaintTool::Rectangle || tool == PaintTool::Ellipse;
}

// The two corners of a shape in half-block pixels. A pen that covers whole
// cells takes the whole cells: the outer halves of the start and end cells.
void pixelCorners(PenPoint from, PenPoint to, int& y0, int& y1) {
    y0 = from.y;
    y1 = to.y;
    const bool down = to.y / 2 >= from.y / 2;
    if (from.wholeCell) y0 = from.y / 2 * 2 + (down ? 0 : 1);
    if (to.wholeCell) y1 = to.y / 2 * 2 + (down ? 1 : 0);
}

}  // namespace

Cell shadeStep(Cell cell, bool second, std::uint8_t attr) {
    int level = 0;
    for (int i = 0; i < 5; ++i)
        if (kShades[i] == cell.ch) level = i;
    level = std::clamp(level + (second ? -1 : 1), 0, 4);
    return Cell{kShades[level], attr};
}

PaintAction::PaintAction(PenPoint start, bool second)
    : tool_(paintSettings.tool), second_(second), start_(start), last_(start) {
    colour_ = second ? background() : foreground();
    const std::uint8_t ch = tool_ == PaintTool::CharacterBrush || paintSettings.characters ? paintSettings.brushChar : 32;
    cell_ = Cell{second ? std::uint8_t{32} : ch, editorState.currentAttr};
    if (canvasLines == 0) return;
    switch (tool_) {
        case PaintTool::Brush:
            stampPixels(start.x, start.y, start.wholeCell, colour_);
            break;
        case PaintTool::Shade:
            shaded_.assign(static_cast<std::size_t>(canvasWidth) * static_cast<std::size_t>(canvasLines), 0);
            stampCells(start.x, start.y / 2);
            break;
        case PaintTool::CharacterBrush:
            stampCells(start.x, start.y / 2);
            break;
        case PaintTool::Line: case PaintTool::Rectangle: case PaintTool::Ellipse:
            before_.resize(static_cast<std::size_t>(canvasWidth) * static_cast<std::size_t>(canvasLines));
            for (int l = 0; l < canvasLines; ++l)
                std::copy_n(canvas.line[l + 1], canvasWidth, before_.data() + static_cast<std::size_t>(l) * canvasWidth);
            drawShape(start);
            break;
        case PaintTool::Fill: {
            // The fill starts at the point and at each of its mirror images.
            const auto fillAt = [&](int x, int y) {
                if (paintSettings.characters)
                    fillCells(x + 1, y / 2 + 1, cell_);
                else if (start.wholeCell) {
                    fillPixels(x, y / 2 * 2, colour_);
                    fillPixels(x, y / 2 * 2 + 1, colour_);
                } else {
                    fillPixels(x, y, colour_);
                }
            };
            const int mx = axisX() - start.x, my = 2 * axisY() + 1 - start.y;
            fillAt(start.x, start.y);
            if (paintSettings.mirrorX) fillAt(mx, start.y);
            if (paintSettings.mirrorY) fillAt(start.x, my);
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
    if (canvasLines == 0 || point == last_) return;
    switch (tool_) {
        case PaintTool::Brush:
            if (point.wholeCell || last_.wholeCell) {
                // Both halves of every cell on the way.
                plotLine(last_.x, last_.y / 2, point.x, point.y / 2,
                         [&](int x, int line) { stampPixels(x, 2 * line, true, colour_); });
            } else {
                // A square brush moved one pixel adds only its leading side.
                const int size = std::clamp(paintSettings.size, 1, 9);
                const int back = (size - 1) / 2, ahead = size / 2;
                int px = last_.x, py = last_.y;
                plotLine(last_.x, last_.y, point.x, point.y, [&](int x, int y) {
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
        case PaintTool::Shade: case PaintTool::CharacterBrush:
            plotLine(last_.x, last_.y / 2, point.x, point.y / 2, [&](int x, int line) { stampCells(x, line); });
            break;
        case PaintTool::Line: case PaintTool::Rectangle: case PaintTool::Ellipse:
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
    if (!shapeTool(tool_) || before_.empty() || touchedTop_ < 0) return;
    for (int l = touchedTop_; l <= touchedBottom_; ++l)
        std::copy_n(before_.data() + static_cast<std::size_t>(l) * canvasWidth, canvasWidth, canvas.line[l + 1]);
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
        default: return "colour pick";
    }
}

void PaintAction::stampPixels(int x, int y, bool wholeCell, int colour) {
    const int size = std::clamp(paintSettings.size, 1, 9);
    // A whole cell is its two halves (y is the upper one).
    const int top = y - (size - 1) / 2;
    const int bottom = (wholeCell ? y + 1 : y) + size / 2;
    for (int py = top; py <= bottom; ++py)
        for (int px = x - (size - 1) / 2; px <= x + size / 2; ++px) putPixel(px, py, colour);
}

void PaintAction::stampCells(int x, int line) {
    const int size = std::clamp(paintSettings.size, 1, 9);
    for (int l = line - (size - 1) / 2; l <= line + size / 2; ++l)
        for (int c = x - (size - 1) / 2; c <= x + size / 2; ++c) putCell(c, l);
}

void PaintAction::drawShape(PenPoint to) {
    cancel();
    const bool filled = paintSettings.filled && tool_ != PaintTool::Line;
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
    if (paintSettings.characters) {
        y0 /= 2;
        y1 /= 2;
    } else {
        pixelCorners(start_, to, y0, y1);
    }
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
    if (at.x < 0 || at.x >= canvasWidth || at.y < 0 || at.y >= 2 * canvasLines) return;
    std::uint8_t& attr = editorState.currentAttr;
    if (paintSettings.characters) {
        // The whole cell, as Alt+U takes it.
        const Cell cell = canvasCell(at.x + 1, at.y / 2 + 1);
        attr = cell.attr;
        if (!ice()) attr &= 0x7F;
        paintSettings.brushChar = cell.ch;
        return;
    }
    const int colour = pixelAt(at.x, at.y);
    if (second_)
        attr = static_cast<std::uint8_t>((attr & (ice() ? 0x0F : 0x8F)) | (ice() ? colour : colour & 0x07) << 4);
    else
        attr = static_cast<std::uint8_t>((attr & 0xF0) | colour);
}

void PaintAction::touch(int line) {
    if (touchedTop_ < 0 || line < touchedTop_) touchedTop_ = line;
    if (line > touchedBottom_) touchedBottom_ = line;
}

void PaintAction::putPixel(int x, int y, int colour) {
    const auto one = [&](int px, int py) {
        if (px < 0 || px >= canvasWidth || py < 0 || py >= 2 * canvasLines) return;
        setPixel(px, py, colour);
        touch(py / 2);
    };
    const int mx = axisX() - x, my = 2 * axisY() + 1 - y;
    one(x, y);
    if (paintSettings.mirrorX && mx != x) one(mx, y);
    if (paintSettings.mirrorY && my != y) one(x, my);
    if (paintSettings.mirrorX && paintSettings.mirrorY && mx != x && my != y) one(mx, my);
}

void PaintAction::putCell(int x, int line) {
    const auto one = [&](int c, int l, bool flipX, bool flipY) {
        if (c < 0 || c >= canvasWidth || l < 0 || l >= canvasLines) return;
        Cell& cell = canvas.line[l + 1][c];
        if (tool_ == PaintTool::Shade) {
            std::uint8_t& done = shaded_[static_cast<std::size_t>(l) * canvasWidth + static_cast<std::size_t>(c)];
            if (done) return;   // one step per pass
            done = 1;
            cell = shadeStep(cell, second_, editorState.currentAttr);
        } else {
            Cell put = cell_;
            if (flipX) put.ch = horizontalMirror(put.ch);
            if (flipY) put.ch = verticalMirror(put.ch);
            cell = put;
        }
        touch(l);
    };
    const int mx = axisX() - x, ml = axisY() - line;
    one(x, line, false, false);
    if (paintSettings.mirrorX && mx != x) one(mx, line, true, false);
    if (paintSettings.mirrorY && ml != line) one(x, ml, false, true);
    if (paintSettings.mirrorX && paintSettings.mirrorY && mx != x && ml != line) one(mx, ml, true, true);
}
