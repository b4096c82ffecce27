#include "saving/png_writer.h"
#include <spng.h>
#include <memory>
#include <stdexcept>
#include <vector>
#include "console/text_colours.h"
#include "core/canvas.h"
#include "loading/xbin_reader.h"
#include "platform/raster.h"
#include "saving/save_format.h"

namespace {

// zlib level 1: the PNG of a text picture (long runs of few colours) comes out
// only slightly larger than at the default level, in a fraction of the time.
constexpr int kCompressionLevel = 1;
constexpr int kFontLines = 16;

int writeToSaveFile(spng_ctx*, void*, void* bytes, std::size_t length) {
    return writeSaveBytes(bytes, static_cast<int>(length)) ? 0 : SPNG_IO_ERROR;
}

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

void check(int result, const char* what) {
    if (result != 0 && !writeFailed) throw std::runtime_error(std::string("PNG ") + what + ": " + spng_strerror(result));
}

}  // namespace

void writePng(int columns, int rows, const PngLook& look, const Document& doc) {
    using platform::raster::TextLook;
    TextLook text;
    if (!xbinStoredFont.empty()) {
        text.font = xbinStoredFont.bits.data();
        text.glyphStride = xbinStoredFont.height;
        text.cellHeight = xbinStoredFont.height;
        text.characters512 = xbinStoredFont.glyphs == 512;
    } else {
        text.font = doc.look.font;
        text.glyphStride = kFontLines;
        text.cellHeight = kFontLines;
    }
    text.cellWidth = look.eightDots ? 8 : 9;
    text.blink = !look.brightBackgrounds;
    text.lineGraphics = true;

    const int width = columns * text.cellWidth;
    const int height = rows * text.cellHeight;
    std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) throw std::bad_alloc();
    check(spng_set_png_stream(ctx.get(), writeToSaveFile, nullptr), "output");
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(width);
    ihdr.height = static_cast<std::uint32_t>(height);
    ihdr.bit_depth = 4;
    ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
    check(spng_set_ihdr(ctx.get(), &ihdr), "header");
    spng_plte plte{};
    plte.n_entries = 16;
    for (int c = 0; c < 16; ++c) {
        const std::uint32_t rgb = textColourRgb(c, doc.look.palette);
        plte.entries[c] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                           static_cast<std::uint8_t>(rgb), 255};
    }
    check(spng_set_plte(ctx.get(), &plte), "palette");
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_DISABLE_FILTERING);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, kCompressionLevel);
    check(spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE),
          "encoder");

    // One text row at a time: its dots as colour numbers, then packed two to a byte.
    static constexpr std::uint8_t kIndices[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::vector<std::uint8_t> dots(static_cast<std::size_t>(width) * text.cellHeight);
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(width + 1) / 2);
    for (int row = 1; row <= rows; ++row) {
        platform::raster::drawCells<std::uint8_t>(dots.data(), static_cast<std::size_t>(width), doc.cells[row],
                                                  columns, 1, 0, text, kIndices, true);
        for (int scan = 0; scan < text.cellHeight; ++scan) {
            const std::uint8_t* line = dots.data() + static_cast<std::size_t>(scan) * width;
            for (int x = 0; x + 1 < width; x += 2) packed[x / 2] = static_cast<std::uint8_t>(line[x] << 4 | line[x + 1]);
            if (width % 2) packed.back() = static_cast<std::uint8_t>(line[width - 1] << 4);
            const int result = spng_encode_row(ctx.get(), packed.data(), packed.size());
            if (writeFailed) return;
            if (result != 0 && result != SPNG_EOI) check(result, "row");
        }
    }
}
