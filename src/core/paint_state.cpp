/*
 * Holds the drawing tool settings and derives from them the status bar's tool mark, the mirror and
 * axis texts, and whether the tool in use works on half-block pixels.
 */
#include "core/paint_state.h"

PaintSettings paintSettings;

char paintToolMark() {
    // Block letters are checked before the tool, so 'T' shows even while another paint tool is
    // chosen.
    if (paintSettings.letters) return 'T';
    switch (paintSettings.tool) {
        case PaintTool::Brush: return 'B';
        case PaintTool::Shade: return 'S';
        case PaintTool::CharacterBrush: return 'C';
        case PaintTool::Line: return 'L';
        case PaintTool::Rectangle: return 'R';
        case PaintTool::Ellipse: return 'E';
        case PaintTool::Fill: return 'F';
        case PaintTool::Picker: return 'P';
        case PaintTool::Colourize: return 'T';
        case PaintTool::Recolour: return 'W';
        default: return 0;
    }
}

std::string paintMirrorText() {
    const PaintSettings& p = paintSettings;
    return p.mirrorX && p.mirrorY ? "both" : p.mirrorX ? "L-R" : p.mirrorY ? "T-B" : "off";
}

std::string paintAxisText() {
    if (paintSettings.axisX < 0) return "middle";
    // The axes are stored doubled and 0-based, so an axisX of 18 shows as column 10.
    return std::to_string(paintSettings.axisX / 2 + 1) + "," + std::to_string(paintSettings.axisY / 2 + 1);
}

bool paintsPixels() {
    switch (paintSettings.tool) {
        case PaintTool::Brush:
            return true;
        case PaintTool::Line: case PaintTool::Rectangle: case PaintTool::Ellipse:
        case PaintTool::Fill: case PaintTool::Picker:
            // These tools work on pixels unless characters mode puts them on whole cells; the
            // keyboard tools, Shade, the character brush, Colourize and Recolour answer false.
            return !paintSettings.characters;
        default:
            return false;
    }
}

bool paintsSideHalves() { return paintSettings.sideHalves && paintsPixels(); }

void resetPaintState() { paintSettings = PaintSettings{}; }
