/*
 * Edits the palette entries of the 16 text colours in a modal dialog drawn over the canvas.
 * runPaletteEditor saves activePalette, draws the frame and runs PaletteEditor through runModal.
 * Each key either moves the selection (a row per colour, one of three level components) or changes
 * a level in activePalette, and each change is sent on at once through loadPalette. Alt+R puts
 * back the copy taken at opening and Alt+D the resetPalette values; Escape closes and keeps the
 * changes.
 */
#include "editing/palette_editor.h"
#include <cstdint>
#include <cstring>
#include <string>
#include "console/canvas_view.h"
#include "console/dialog_loop.h"
#include "console/keyboard_input.h"
#include "console/packed_image.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "console/vga_look.h"
#include "core/canvas.h"
#include "platform/video.h"

namespace {

// The screen layout: 16 rows from row 5, the swatch at column 47 and the three levels at the
// columns below.
constexpr int kColours = 16, kFirstRow = 5, kSwatchColumn = 47;
constexpr int kLevelColumn[3] = {66, 70, 74};
constexpr std::uint8_t kSelectedAttr = 0x3F, kLevelAttr = 0x08;
// Levels range from 0 to 63.
constexpr std::uint8_t kTopLevel = 63;
constexpr std::uint8_t kScanAltR = 0x13, kScanAltD = 0x20;

// The palette entry behind text colour `row`.
std::uint8_t* entryOf(int row) { return activePalette + 3 * colourDacIndex[row]; }

// Each row shows its swatch in attribute row and its three levels as two zero-padded digits. Only
// the selected level of the selected row is highlighted; component counts from 1.
void drawRows(int selectedRow, int selectedComponent) {
    const std::string swatch = "\xB0\xB1\xB2" + std::string(10, '\xDB') + "\xB2\xB1\xB0";
    for (int row = 0; row < kColours; ++row) {
        const int y = kFirstRow + row;
        writeAt(kSwatchColumn, y, static_cast<std::uint8_t>(row), swatch);
        const std::uint8_t* entry = entryOf(row);
        for (int c = 0; c < 3; ++c) {
            const bool selected = row == selectedRow && c + 1 == selectedComponent;
            writeAt(kLevelColumn[c], y, selected ? kSelectedAttr : kLevelAttr, padLeft(numberText(entry[c]), 2, '0'));
        }
    }
}

// Every level of the entry moved by step, or none when one would leave 0..63:
// the colour keeps its hue.
void changeIntensity(std::uint8_t* entry, int step) {
    // All three levels are checked before any change, so that all of them move or none does. For
    // example, 10, 63, 20 stepped by +1 stays as it is.
    for (int c = 0; c < 3; ++c)
        if (entry[c] + step < 0 || entry[c] + step > kTopLevel) return;
    for (int c = 0; c < 3; ++c) entry[c] = static_cast<std::uint8_t>(entry[c] + step);
    loadPalette(activePalette);
}

void changeLevel(std::uint8_t& level, int step) {
    // At either end of the range the level stays unchanged and nothing is loaded.
    if (level + step < 0 || level + step > kTopLevel) return;
    level = static_cast<std::uint8_t>(level + step);
    loadPalette(activePalette);
}

struct PaletteEditor : Dialog {
    // The palette as it was at opening, restored by Alt+R.
    std::uint8_t entryCopy[sizeof resetPalette];
    // The selected colour row, 0-15, and the level component, 1-3, indexed as component - 1.
    int row = 0, component = 1;

    void draw() override { drawRows(row, component); }
    // The frame stands over the canvas window, which shows around it.
    void redraw() override {
        redrawCanvas();
        drawStatusBar();
        drawPaletteEditorFrame();
        draw();
    }
    Turn handleKey(KeyEvent key) override;
};

Dialog::Turn PaletteEditor::handleKey(KeyEvent key) {
    // Scan codes are handled first for moves and restores; the character switch below then acts on
    // the row selected now.
    switch (key.keyScan) {
        case kScanAltR:
            std::memcpy(activePalette, entryCopy, sizeof entryCopy);
            loadPalette(activePalette);
            break;
        case kScanAltD:
            std::memcpy(activePalette, resetPalette, sizeof resetPalette);
            loadPalette(activePalette);
            break;
        case keys::ScanUp: if (row > 0) --row; break;
        case keys::ScanDown: if (row < kColours - 1) ++row; break;
        case keys::ScanLeft: if (component > 1) --component; break;
        case keys::ScanRight: if (component < 3) ++component; break;
        default: break;
    }
    std::uint8_t* entry = entryOf(row);
    // upperChar makes q and a work like Q and A.
    switch (upperChar(static_cast<char>(key.keyChar))) {
        case keys::Escape: return Turn::Close;
        case '+': case 'Q': changeLevel(entry[component - 1], +1); break;
        case '-': case 'A': changeLevel(entry[component - 1], -1); break;
        case ']': changeIntensity(entry, +1); break;
        case '[': changeIntensity(entry, -1); break;
        default: break;
    }
    // Every key that does not close redraws the dialog.
    return Turn::Redraw;
}

}  // namespace

void runPaletteEditor() {
    PaletteEditor editor;
    showCursor(false);
    // Copied before any edit, so that Alt+R returns to the palette at opening.
    std::memcpy(editor.entryCopy, activePalette, sizeof editor.entryCopy);
    drawPaletteEditorFrame();
    platform::video::setSpareRow(0);  // above the frame
    runModal(editor);
    showInsertMode();
}
