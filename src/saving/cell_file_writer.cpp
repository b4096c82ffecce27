#include "saving/cell_file_writer.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include "core/canvas.h"

namespace {

constexpr std::uint8_t kArtworxVersion = 1;
// A multiple of both editor row sizes (160 and 320 bytes), so that their
// writes are exactly this long; a conversion's canvas may have other widths,
// up to 65,535 columns.
constexpr int kCellBufferSize = 10240;

}  // namespace

void writeCellFile(SaveContext& save, SaveFormat kind, const Document& doc) {
    std::uint8_t header[1 + 192 + 4096];
    int headerSize = 0;
    const auto appendHeader = [&](const std::uint8_t* bytes, int count) {
        std::memcpy(header + headerSize, bytes, static_cast<std::size_t>(count));
        headerSize += count;
    };
    switch (kind) {
        case SaveFormat::Binary:
            break;
        case SaveFormat::Artworx:
        case SaveFormat::ArtworxPalette:
        case SaveFormat::ArtworxFont:
            appendHeader(&kArtworxVersion, 1);
            if (kind != SaveFormat::ArtworxFont) appendHeader(doc.look.palette, 192);
            if (kind != SaveFormat::ArtworxPalette) appendHeader(doc.look.font, 4096);
            break;
        default:
            throw std::logic_error("writeCellFile: not a cell file format");
    }
    if (headerSize > 0 && !writeSaveBytes(save, header, headerSize)) return;
    if (kind == SaveFormat::ArtworxPalette || kind == SaveFormat::ArtworxFont) return;

    // Rows go out whole while one fits the buffer; a wider row fills it to
    // the brim and goes out in pieces.
    std::uint8_t buffer[kCellBufferSize];
    int used = 0;
    const int rows = std::min<int>(save.choice.region.rows, doc.lines);
    // ArtWorx lines are as wide as the canvas (the format gives no width).
    const int width = kind == SaveFormat::Binary ? writtenColumns(save.choice, doc) : doc.width;
    const int rowBytes = 2 * width;
    for (int r = 1; r <= rows; ++r) {
        if (rowBytes <= kCellBufferSize && used + rowBytes > kCellBufferSize) {
            if (!writeSaveBytes(save, buffer, used)) return;
            used = 0;
        }
        for (int c = 0; c < width; ++c) {
            if (used == kCellBufferSize) {
                if (!writeSaveBytes(save, buffer, used)) return;
                used = 0;
            }
            const Cell cell = doc.scratch[r][c];
            buffer[used++] = cell.ch;
            buffer[used++] = cell.attr;
        }
    }
    if (used > 0) writeSaveBytes(save, buffer, used);
}
