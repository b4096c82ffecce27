// SAUCE parsing on arbitrary files: the picture length stays within the file,
// the file is left at its start, and probing never fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "core/canvas.h"
#include "fuzz_input_file.h"
#include "loading/load_context.h"
#include "loading/sauce.h"
#include "core/page_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string name;
    LoadContext load;
    load.handle = openFuzzInput(data, size, name);
    if (load.handle < 0) std::abort();
    SauceRecord record;
    const bool found = readSauce(load, record, editorPage.file.dataSize);
    if (pageFile(currentPage).dataSize > size) std::abort();
    if (found && pageFile(currentPage).dataSize > size - 128) std::abort();
    if (platform::dos::seek(load.handle, 0, platform::dos::FromCurrent) != 0) std::abort();
    platform::dos::close(load.handle);

    if (probeSauce(name).has_value() != (found && size > 128)) std::abort();
    return 0;
}
