#pragma once
#include <cstdint>
#include "platform/cell.h"

// State of block selection and of the floating block: the marked rectangle,
// the saved views, and the placement flags the canvas view decorates with.

struct BlockRect {
    std::int16_t left = 0;    // while marking: the anchor's canvas column
    std::int16_t top = 0;     // while marking: the anchor's canvas line
    std::int16_t width = 0;
    std::int16_t height = 0;
};

struct SavedView {
    std::int16_t scrollX = 0;
    std::int16_t scrollY = 0;
    std::int16_t cursorX = 1;
    std::int16_t cursorY = 1;
};

// Mirror and flip flags of the floating block; each flip is its own inverse.
struct FlipFlags {
    bool mirrorX = false;
    bool flipX = false;
    bool mirrorY = false;
    bool flipY = false;
};

extern BlockRect blockRect;
extern SavedView markView;       // the viewport when marking began
extern SavedView commandView;    // the viewport when the block command started
extern std::int16_t promptShift; // lines scrolled to keep the cursor above the prompt lines
extern bool blockCopyMode;       // the floating block is a copy (else it was moved)
extern bool blockAboveMode;      // placing overwrites every cell (else only spaces)
extern FlipFlags blockFlips;
extern int blockSourcePage;      // the page the floating block was lifted from

// Whether a floating cell placed over target replaces it: always above,
// only onto spaces (of any colour) below. The canvas view shows the block by
// the same rule, so the preview is what placing writes.
inline bool floatingCellLands(const Cell& target) { return blockAboveMode || target.ch == 32; }

void resetBlockState();

SavedView currentView();                // the viewport as it stands
// The viewport becomes view; a view saved while the window was taller is
// scrolled so that the cursor stays inside the window on the same canvas line.
void restoreView(const SavedView& view);          // anchor, size, flags and views back to zero
