// The XBin reader on arbitrary bytes: it must refuse or read, stay inside the
// canvas and end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "fuzz_canvas.h"
#include "fuzz_input_file.h"
#include "loading/load_handle.h"
#include "loading/sauce.h"
#include "loading/xbin_reader.h"
#include "core/page_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepareFuzzCanvas(data, size);
    std::string name;
    loadHandle = openFuzzInput(data, size, name);
    if (loadHandle < 0) std::abort();
    // Bit 6 of the first byte: a conversion, which takes any font.
    xbinAcceptsAnyFont = size > 0 && (data[0] & 0x40);
    if (xbinRefusal().empty()) {
        readSauce(editorPage.file.sauce, editorPage.file.dataSize);
        readXbin();
    }
    platform::dos::close(loadHandle);
    loadHandle = -1;
    return 0;
}
