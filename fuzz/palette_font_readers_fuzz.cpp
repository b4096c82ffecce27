// The palette and font readers on arbitrary files: they fill at most their
// table and leave the canvas alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "fuzz_canvas.h"
#include "fuzz_input_file.h"
#include "loading/load_file.h"
#include "loading/palette_font_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepareFuzzCanvas(data, size);
    std::string name;
    loadHandle = openFuzzInput(data, size, name);
    if (loadHandle < 0) std::abort();
    readPaletteFile();
    platform::dos::seek(loadHandle, 0, platform::dos::FromStart);
    readFontFile();
    platform::dos::close(loadHandle);
    loadHandle = -1;
    if (canvasCell(canvasWidth, canvasLines) != blankCell) std::abort();
    return 0;
}
