#include "core/paint_state.h"

PaintSettings paintSettings;

char paintToolMark() {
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
        default: return 0;
    }
}

bool paintsPixels() {
    switch (paintSettings.tool) {
        case PaintTool::Brush:
            return true;
        case PaintTool::Line: case PaintTool::Rectangle: case PaintTool::Ellipse:
        case PaintTool::Fill: case PaintTool::Picker:
            return !paintSettings.characters;
        default:
            return false;
    }
}

void resetPaintState() { paintSettings = PaintSettings{}; }
