#pragma once
#include <cstdint>

// The window onto a page: how far it is scrolled and where the cursor stands
// in it.
struct Viewport {
    std::int16_t scrollX = 0;   // 0 .. canvasWidth-80
    std::int16_t scrollY = 0;   // 0 .. canvasLines-visibleRows
    std::int16_t cursorX = 1;   // 1 .. 80
    std::int16_t cursorY = 1;   // 1 .. visibleRows
};
