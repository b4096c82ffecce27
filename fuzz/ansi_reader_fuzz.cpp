// The ANSI reader on arbitrary bytes: it must stay inside the canvas and end.
#include <cstddef>
#include <cstdint>
#include <string>
#include "fuzz_canvas.h"
#include "fuzz_input_file.h"
#include "loading/ansi_reader.h"
#include "loading/load_file.h"
#include "loading/stream_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepareFuzzCanvas(data, size);
    std::string name;
    loadHandle = openFuzzInput(data, size, name);
    if (loadHandle < 0) std::abort();
    readAnsi();
    platform::dos::close(loadHandle);
    loadHandle = -1;
    if (!streamReaderEndedInside()) std::abort();
    return 0;
}
