// The reference picture's PNG reader on arbitrary bytes: it must end, and a
// picture it answers holds as many dots as its size says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "view/png_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PngPicture picture;
    std::string why;
    if (decodePng(data, size, picture, why) &&
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
        std::abort();
    return 0;
}
