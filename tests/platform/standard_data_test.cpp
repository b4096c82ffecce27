/*
 * Checks that the built-in VGA fonts and palette equal the data files byte for byte: 256 glyphs of
 * 16 or 8 lines (4096 and 2048 bytes) and 64 RGB triples (192 bytes).
 */
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <vector>
#include "platform/standard_data.h"

namespace {
std::vector<std::uint8_t> readFile(const char* name) {
    std::ifstream in(std::string(TESSARY_DATA_DIR) + "/" + name, std::ios::binary);
    // A file that cannot be opened reads as empty, so the comparison fails instead of throwing.
    return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(StandardData, BuiltInCopiesMatchTheDataFiles) {
    EXPECT_EQ(readFile("vga-8x16.fnt"), std::vector<std::uint8_t>(vgaFont8x16, vgaFont8x16 + 4096));
    EXPECT_EQ(readFile("vga-8x8.fnt"), std::vector<std::uint8_t>(vgaFont8x8, vgaFont8x8 + 2048));
    EXPECT_EQ(readFile("vga-palette.pal"), std::vector<std::uint8_t>(vgaPalette, vgaPalette + 192));
}
