// The palette and font readers on arbitrary files: they fill at most their
// table and leave the canvas alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "fuzz_canvas.h"
#include "fuzz_input_file.h"
#include "loading/load_context.h"
#include "loading/palette_font_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoadContext load;
    prepareFuzzCanvas(load, data, size);
    std::string name;
    load.handle = openFuzzInput(data, size, name);
    if (load.handle < 0) std::abort();
    readPaletteFile(load);
    platform::dos::seek(load.handle, 0, platform::dos::FromStart);
    readFontFile(load);
    platform::dos::close(load.handle);
    if (canvasCell(canvasWidth, canvasLines) != blankCell) std::abort();
    return 0;
}
