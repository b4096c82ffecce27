// SAUCE parsing on arbitrary files: the picture length stays within the file,
// the file is left at its start, and probing never fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "core/canvas.h"
#include "fuzz_input_file.h"
#include "loading/load_file.h"
#include "loading/sauce.h"
#include "core/page_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string name;
    loadHandle = openFuzzInput(data, size, name);
    if (loadHandle < 0) std::abort();
    SauceRecord record;
    const bool found = readSauce(record, editorPage.file.dataSize);
    if (pageFile(currentPage).dataSize > size) std::abort();
    if (found && pageFile(currentPage).dataSize > size - 128) std::abort();
    if (platform::dos::seek(loadHandle, 0, platform::dos::FromCurrent) != 0) std::abort();
    platform::dos::close(loadHandle);
    loadHandle = -1;

    probeSauce(name);
    if (browserSauceValid != (found && size > 128)) std::abort();
    return 0;
}
