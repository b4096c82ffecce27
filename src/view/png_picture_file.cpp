#include <fstream>
#include <iterator>
#include "view/png_picture.h"

// The file's bytes through the display's decoder (the PNG library natively,
// the browser's own in the page).
bool readPngFile(const std::string& path, PngPicture& out, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "Cannot open " + path;
        return false;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodePng(bytes.data(), bytes.size(), out, why);
}
