// The ANSI reader on arbitrary bytes: it must stay inside the canvas and end.
#include <cstddef>
#include <cstdint>
#include <string>
#include "fuzz_canvas.h"
#include "fuzz_input_file.h"
#include "loading/ansi_reader.h"
#include "loading/load_context.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoadContext load;
    prepareFuzzCanvas(load, data, size);
    std::string name;
    load.handle = openFuzzInput(data, size, name);
    if (load.handle < 0) std::abort();
    readAnsi(load);
    platform::dos::close(load.handle);
    if (!streamReaderEndedInside(load)) std::abort();
    return 0;
}
