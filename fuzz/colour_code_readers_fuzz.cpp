// The PCBoard and pipe-code readers on arbitrary bytes: they must stay inside
// the canvas and end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "fuzz_canvas.h"
#include "fuzz_input_file.h"
#include "loading/colour_code_readers.h"
#include "loading/load_context.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoadContext load;
    prepareFuzzCanvas(load, data, size);
    std::string name;
    load.handle = openFuzzInput(data, size, name);
    if (load.handle < 0) std::abort();
    // Bit 6 of the first byte picks the notation.
    if (size > 0 && (data[0] & 0x40)) {
        readPipeCode(load);
    } else {
        readPcboard(load);
    }
    platform::dos::close(load.handle);
    if (!streamReaderEndedInside(load)) std::abort();
    return 0;
}
