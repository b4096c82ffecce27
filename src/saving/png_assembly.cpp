/*
 * Builds a PNG around a zlib deflate the caller supplies. Every scan line of the picture, led by
 * filter byte 0, goes into one buffer, which is handed whole to deflate. Then the signature, IHDR,
 * PLTE, the zlib stream cut into IDAT chunks, and IEND are written, each chunk checksummed by
 * pngCrc32. An empty deflate result sets writeFailed before any byte is written. Otherwise the
 * first write that fails, which writeSaveBytes has already flagged, ends the call.
 */
#include "saving/png_assembly.h"
#include <algorithm>
#include <array>
#include "saving/png_lines.h"
#include "saving/save_context.h"

namespace {

// A 2.5 MiB stream goes out as three IDAT chunks of 1 MiB, 1 MiB and 0.5 MiB.
constexpr std::size_t kIdatBytes = 1 << 20;  // zlib data per IDAT chunk

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Writes one chunk: length, type, data, CRC of type and data.
bool writeChunk(SaveContext& save, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> chunk;
    chunk.reserve(size + 12);
    putBigEndian(chunk, static_cast<std::uint32_t>(size));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data, data + size);
    // The CRC covers the four type bytes and the data: it starts past the 4-byte length and runs
    // size + 4 bytes.
    putBigEndian(chunk, pngCrc32(chunk.data() + 4, size + 4));
    return writeSaveBytes(save, chunk.data(), static_cast<int>(chunk.size()));
}

}  // namespace

std::uint32_t pngCrc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // 0u - (c & 1) is all ones when the low bit is set, so the polynomial is XORed in
            // without a branch.
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
            t[n] = c;
        }
        return t;
    }();
    // Inverting on entry and exit lets a caller pass an earlier result to continue it; the default
    // 0 starts from all ones.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void writePngThrough(SaveContext& save, ZlibDeflate deflate, int columns, int rows, const PngLook& look,
                     const Document& doc) {
    const PngPicture picture = pngPicture(columns, rows, look, doc);
    const std::size_t bytes = static_cast<std::size_t>(pngLineBytes(picture));
    std::vector<std::uint8_t> raw;
    // Each line takes its packed bytes plus one filter byte: 80 columns of 9 dots make 720 dots,
    // so 360 + 1 = 361 bytes.
    raw.reserve((bytes + 1) * static_cast<std::size_t>(picture.height));
    forEachPngLine(picture, [&](const std::uint8_t* line) {
        raw.push_back(0);  // filter type: none
        raw.insert(raw.end(), line, line + bytes);
        return true;
    });
    const std::vector<std::uint8_t> zlib = deflate(raw);
    if (zlib.empty()) {
        save.writeFailed = true;
        return;
    }

    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!writeSaveBytes(save, kSignature, sizeof kSignature)) return;
    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(picture.width));
    putBigEndian(header, static_cast<std::uint32_t>(picture.height));
    header.insert(header.end(), {4, 3, 0, 0, 0});  // 4 bits, indexed colour, deflate, filter method 0, not interlaced
    if (!writeChunk(save, "IHDR", header.data(), header.size())) return;
    std::vector<std::uint8_t> palette;
    for (const std::uint32_t rgb : picture.palette)
        palette.insert(palette.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                       static_cast<std::uint8_t>(rgb)});
    if (!writeChunk(save, "PLTE", palette.data(), palette.size())) return;
    for (std::size_t at = 0; at < zlib.size(); at += kIdatBytes)
        if (!writeChunk(save, "IDAT", zlib.data() + at, std::min(kIdatBytes, zlib.size() - at))) return;
    // A short write here still sets writeFailed through writeSaveBytes.
    writeChunk(save, "IEND", nullptr, 0);
}
