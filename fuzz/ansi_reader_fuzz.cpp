// The ANSI reader on arbitrary bytes: it must stay inside the canvas and end.
#include <cstddef>
#include <cstdint>
#include <string>
#include "core/canvas.h"
#include "core/settings_block.h"
#include "fuzz_input_file.h"
#include "loading/ansi_reader.h"
#include "loading/load_file.h"
#include "loading/stream_reader.h"
#include "platform/heap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::heap::reset(4'000'000);
        for (int column = 1; column <= 160; ++column) tabStops[column - 1] = column % 8 == 1;
        return true;
    }();
    (void)ready;
    // The first byte picks the canvas: 80 or 160 columns, 1 to 64 lines.
    const int width = size > 0 && (data[0] & 0x80) ? 160 : 80;
    const int lines = size > 0 ? (data[0] & 0x3F) + 1 : 25;
    if (width != canvasWidth || lines != canvasLines) {
        freeCanvas();
        allocateCanvas(width, lines);
    }
    clearCanvas();
    std::string name;
    loadHandle = openFuzzInput(data, size, name);
    if (loadHandle < 0) std::abort();
    readAnsi();
    platform::dos::close(loadHandle);
    loadHandle = -1;
    if (streamReader.x < 1 || streamReader.x > canvasWidth || streamReader.y < 1 || streamReader.y > canvasLines + 1)
        std::abort();
    return 0;
}
