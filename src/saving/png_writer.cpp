#include "saving/png_writer.h"
#include <spng.h>
#include <memory>
#include <stdexcept>
#include "saving/png_lines.h"
#include "saving/save_context.h"

namespace {

// zlib level 1: the PNG of a text picture (long runs of few colours) comes out
// only slightly larger than at the default level, in a fraction of the time.
constexpr int kCompressionLevel = 1;

int writeToSaveFile(spng_ctx*, void* save, void* bytes, std::size_t length) {
    return writeSaveBytes(*static_cast<SaveContext*>(save), bytes, static_cast<int>(length)) ? 0 : SPNG_IO_ERROR;
}

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

void check(const SaveContext& save, int result, const char* what) {
    if (result != 0 && !save.writeFailed) throw std::runtime_error(std::string("PNG ") + what + ": " + spng_strerror(result));
}

}  // namespace

void writePng(SaveContext& save, int columns, int rows, const PngLook& look, const Document& doc) {
    const PngPicture picture = pngPicture(columns, rows, look, doc);
    std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) throw std::bad_alloc();
    check(save, spng_set_png_stream(ctx.get(), writeToSaveFile, &save), "output");
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(picture.width);
    ihdr.height = static_cast<std::uint32_t>(picture.height);
    ihdr.bit_depth = 4;
    ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
    check(save, spng_set_ihdr(ctx.get(), &ihdr), "header");
    spng_plte plte{};
    plte.n_entries = 16;
    for (std::size_t c = 0; c < 16; ++c) {
        const std::uint32_t rgb = picture.palette[c];
        plte.entries[c] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                           static_cast<std::uint8_t>(rgb), 255};
    }
    check(save, spng_set_plte(ctx.get(), &plte), "palette");
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_DISABLE_FILTERING);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, kCompressionLevel);
    check(save, spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE),
          "encoder");
    const std::size_t bytes = static_cast<std::size_t>(pngLineBytes(picture));
    forEachPngLine(picture, [&](const std::uint8_t* line) {
        const int result = spng_encode_row(ctx.get(), line, bytes);
        if (save.writeFailed) return false;
        if (result != 0 && result != SPNG_EOI) check(save, result, "row");
        return true;
    });
}
