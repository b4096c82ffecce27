#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A PNG file read as dots for the reference picture: any PNG colour type and
// depth, transparency laid over black. Pictures larger than kMaxPngSide
// dots on a side are refused.
inline constexpr int kMaxPngSide = 8192;

struct PngPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;   // 0x00RRGGBB, row-major
};

// Answers false with a line saying why ("Not a PNG file", ...) when the
// bytes are no PNG picture it can read.
bool decodePng(const std::uint8_t* data, std::size_t size, PngPicture& out, std::string& why);
bool readPngFile(const std::string& path, PngPicture& out, std::string& why);
