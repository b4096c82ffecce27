// The binary, ArtWorx and iCEDraw readers on arbitrary bytes: they must stay
// inside the canvas, end, and leave no character that they clean up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "fuzz_canvas.h"
#include "fuzz_input_file.h"
#include "loading/cell_readers.h"
#include "loading/load_file.h"
#include "loading/sauce.h"
#include "core/page_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepareFuzzCanvas(data, size);
    std::string name;
    loadHandle = openFuzzInput(data, size, name);
    if (loadHandle < 0) std::abort();
    readSauce(editorPage.file.sauce, editorPage.file.dataSize);
    // Bits 6 of the first byte and 7 of the second pick the format.
    const bool icedraw = size > 1 && (data[1] & 0x80);
    const bool artworx = size > 0 && (data[0] & 0x40);
    if (icedraw) {
        readIcedraw();
    } else {
        readBinary(artworx);
    }
    platform::dos::close(loadHandle);
    loadHandle = -1;
    if (!canvasCleanedUp()) std::abort();
    return 0;
}
