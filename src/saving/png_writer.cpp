#include "saving/png_writer.h"
#include <libdeflate.h>
#include <spng.h>
#include <memory>
#include <stdexcept>
#include "saving/png_assembly.h"
#include "saving/png_lines.h"
#include "saving/save_context.h"

namespace {

// The scan lines go to deflate unfiltered (filter type 0): a text picture's
// palette indices, four bits a dot, compress best as they are; each line
// given the filter the usual heuristic picks makes the corpus's PNGs
// 13-26% larger (bench/png_compression.cpp). libdeflate at level 7 makes
// the corpus's PNGs about as small as zlib's default level 6 does (1.89 MB
// against 1.87) in 15-20% less time; zlib's level 1 made them 1.97 times as
// large. libdeflate takes a picture whole, so pictures whose scan lines are
// more than kWholeBytes stream through zlib at its default level instead.
constexpr int kLibdeflateLevel = 7;
constexpr int kStreamedLevel = 6;
constexpr std::size_t kWholeBytes = std::size_t{64} << 20;

std::vector<std::uint8_t> libdeflateZlib(const std::vector<std::uint8_t>& raw) {
    struct CompressorDeleter {
        void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
    };
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(kLibdeflateLevel));
    if (!compressor) throw std::bad_alloc();
    std::vector<std::uint8_t> zlib(libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
    const std::size_t size =
        libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), zlib.data(), zlib.size());
    zlib.resize(size);  // 0 (failed, which the bound rules out): empty, a failed save
    return zlib;
}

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
    const std::size_t raw = (static_cast<std::size_t>(pngLineBytes(picture)) + 1) * static_cast<std::size_t>(picture.height);
    if (raw <= kWholeBytes) writePngThrough(save, libdeflateZlib, columns, rows, look, doc);
    else writePngStreamed(save, columns, rows, look, doc);
}

void writePngStreamed(SaveContext& save, int columns, int rows, const PngLook& look, const Document& doc) {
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
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, kStreamedLevel);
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
