#pragma once
#include <cstdint>
#include <vector>
#include "core/canvas.h"
#include "saving/png_lines.h"
#include "saving/save_context.h"

// A PNG assembled here around a deflate of the caller's: the scan lines go
// whole to it, unfiltered, and it answers them as a zlib stream (empty when
// it failed); the chunks around it are made here. The native writer passes
// libdeflate's (png_writer.cpp), the browser page, which has no compression
// library, the browser's own. The picture is writePngStreamed's, dot for
// dot; only the compressed bytes may differ.
using ZlibDeflate = std::vector<std::uint8_t> (*)(const std::vector<std::uint8_t>& raw);

void writePngThrough(SaveContext& save, ZlibDeflate deflate, int columns, int rows, const PngLook& look,
                     const Document& doc);

// The CRC-32 of PNG chunks (and of zip and gzip), continuing from crc.
std::uint32_t pngCrc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
