#pragma once
#include <cstddef>
#include <cstdint>
#include "core/canvas.h"
#include "core/settings_block.h"
#include "loading/load_context.h"
#include "loading/sauce.h"
#include "platform/heap.h"
#include "core/page_store.h"

// The canvas a fuzz input is read onto, chosen by its first byte: bit 7 gives
// 80 or 160 columns, bits 0-5 1 to 64 lines, bit 6 a picture 40 columns wider
// than the canvas (as its SAUCE record would say, in the load). Cleared for
// every input.
inline void prepareFuzzCanvas(LoadContext& load, const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::heap::reset(4'000'000);
        for (int column = 1; column <= 160; ++column) tabStops[column - 1] = column % 8 == 1;
        return true;
    }();
    (void)ready;
    const int width = size > 0 && (data[0] & 0x80) ? 160 : 80;
    const int lines = size > 0 ? (data[0] & 0x3F) + 1 : 25;
    if (width != canvasWidth || lines != canvasLines) {
        freeCanvas();
        allocateCanvas(width, lines);
    }
    clearCanvas();
    // The whole input is picture data: a picture past the canvas is counted
    // to its end.
    pageFile(currentPage).dataSize = size;
    load.pictureColumns = size > 0 && (data[0] & 0x40) ? width + 40 : 0;
}

// The text-stream reader ended where it may: in the picture's columns, on a
// canvas line or the one after it (counting the lines past the canvas, on one
// of the lines it counted in), with a height only when it counted.
inline bool streamReaderEndedInside(const LoadContext& load) {
    const StreamReader& r = load.stream;
    const int lines = r.drawing ? canvasLines : r.lines;
    if (r.x < 1 || r.x > r.width || r.y < 1 || r.y > lines + 1) return false;
    return r.drawing ? load.pictureLines == 0 : load.pictureLines == r.lastCountedLine;
}

// True when no cell of the canvas holds a character that the cell readers
// turn into a space.
inline bool canvasCleanedUp() {
    for (int l = 1; l <= canvasLines; ++l)
        for (int c = 1; c <= canvasWidth; ++c)
            switch (canvasCell(c, l).ch) {
                case 0: case 7: case 8: case 9: case 10: case 13: case 26: return false;
                default: break;
            }
    return true;
}
