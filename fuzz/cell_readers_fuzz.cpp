// The binary, ArtWorx and iCEDraw readers on arbitrary bytes: they must stay
// inside the canvas, end, and leave no character that they clean up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "fuzz_canvas.h"
#include "fuzz_input_file.h"
#include "loading/cell_readers.h"
#include "loading/load_context.h"
#include "loading/sauce.h"
#include "core/page_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoadContext load;
    prepareFuzzCanvas(load, data, size);
    std::string name;
    load.handle = openFuzzInput(data, size, name);
    if (load.handle < 0) std::abort();
    readSauce(load, editorPage.file.sauce, editorPage.file.dataSize);
    // Bits 6 of the first byte and 7 of the second pick the format.
    const bool icedraw = size > 1 && (data[1] & 0x80);
    const bool artworx = size > 0 && (data[0] & 0x40);
    if (icedraw) {
        readIcedraw(load);
    } else {
        readBinary(load, artworx);
    }
    platform::dos::close(load.handle);
    if (!canvasCleanedUp()) std::abort();
    return 0;
}
