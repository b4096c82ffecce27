// The XBin reader on arbitrary bytes: it must refuse or read, stay inside the
// canvas and end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "fuzz_canvas.h"
#include "fuzz_input_file.h"
#include "loading/load_context.h"
#include "loading/sauce.h"
#include "loading/xbin_reader.h"
#include "core/page_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoadContext load;
    prepareFuzzCanvas(load, data, size);
    std::string name;
    load.handle = openFuzzInput(data, size, name);
    if (load.handle < 0) std::abort();
    // Bit 6 of the first byte: a conversion, which takes any font.
    load.xbinAcceptsAnyFont = size > 0 && (data[0] & 0x40);
    if (xbinRefusal(load).empty()) {
        readSauce(load, editorPage.file.sauce, editorPage.file.dataSize);
        readXbin(load);
    }
    platform::dos::close(load.handle);
    return 0;
}
