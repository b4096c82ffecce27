#pragma once
#include <cstdint>
#include <vector>

// The mode-13h frame as terminal cells: each cell an upper half block whose
// foreground is the upper pixel square and whose background the lower one,
// scaled down to fit the terminal.
namespace platform::terminal {

struct GraphicsLayout {
    int scale = 0;            // pixels across, and down in each half, per cell; 0: does not fit
    int columns = 0, rows = 0;  // cells
};

// The smallest whole scale at which the 320x200 frame fits in the terminal.
GraphicsLayout graphicsLayout(int terminalColumns, int terminalRows);

struct HalfBlocks {
    std::uint32_t upper, lower;  // 0x00RRGGBB
};
// The cells of the current frame through the DAC, row by row; each half the
// average colour of its square of pixels (those inside the frame).
void graphicsCells(const GraphicsLayout& layout, std::vector<HalfBlocks>& cells);

}  // namespace platform::terminal
