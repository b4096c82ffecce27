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
// The cells of a 320x200 frame through the DAC (0x00RRGGBB), row by row;
// each half the average colour of its square of pixels (those inside the
// frame).
void graphicsCells(const GraphicsLayout& layout, const std::uint8_t* frame, const std::uint32_t* dac,
                   std::vector<HalfBlocks>& cells);
// The same of the VGA's mode-13h frame now.
void graphicsCells(const GraphicsLayout& layout, std::vector<HalfBlocks>& cells);

}  // namespace platform::terminal
