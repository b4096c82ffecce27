#pragma once
#include <cstdint>
#include <vector>
#include "saving/png_writer.h"

// A PNG written without a PNG library, for a build that has none (the
// browser page): the scan lines go whole to a deflate of the caller's, which
// answers them as a zlib stream (empty when it failed); the chunks around it
// are made here. The picture is writePng's, dot for dot; only the compressed
// bytes may differ.
using ZlibDeflate = std::vector<std::uint8_t> (*)(const std::vector<std::uint8_t>& raw);

void writePngThrough(SaveContext& save, ZlibDeflate deflate, int columns, int rows, const PngLook& look,
                     const Document& doc);

// The CRC-32 of PNG chunks (and of zip and gzip), continuing from crc.
std::uint32_t pngCrc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
