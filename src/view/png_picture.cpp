/*
 * Decodes a PNG held in memory into a PngPicture of 0x00RRGGBB dots. The PNG library does the
 * reading; this code sets its limits, checks the header and converts the result. A context is
 * made, limited and fed the bytes, then asked for its header and decoded to eight-bit RGBA. Each
 * dot's alpha then scales its colour, which lays the dot over black.
 */
#include "view/png_picture.h"
#include <spng.h>
#include <memory>

namespace {

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

}  // namespace

bool decodePng(const std::uint8_t* data, std::size_t size, PngPicture& out, std::string& why) {
    // Cleared first, so any failure leaves an empty picture rather than a partial one.
    out = PngPicture{};
    std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(0));
    if (!ctx) {
        why = "No memory for the PNG reader";
        return false;
    }
    spng_set_image_limits(ctx.get(), kMaxPngSide, kMaxPngSide);
    spng_set_chunk_limits(ctx.get(), 1u << 24, 1u << 26);
    spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
    spng_set_png_buffer(ctx.get(), data, size);
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0) {
        why = "Not a PNG file";
        return false;
    }
    if (ihdr.width == 0 || ihdr.height == 0 || ihdr.width > kMaxPngSide || ihdr.height > kMaxPngSide) {
        why = "The PNG picture is larger than " + std::to_string(kMaxPngSide) + " dots on a side";
        return false;
    }
    std::size_t length = 0;
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &length) != 0) {
        why = "The PNG picture cannot be read";
        return false;
    }
    std::vector<std::uint8_t> rgba(length);
    if (const int error = spng_decode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
        error != 0) {
        why = std::string("The PNG picture cannot be read: ") + spng_strerror(error);
        return false;
    }
    out.width = static_cast<int>(ihdr.width);
    out.height = static_cast<int>(ihdr.height);
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        const std::uint8_t* p = &rgba[4 * i];
        // Rounds c times alpha over 255: c 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        const auto over = [&](std::uint8_t c) { return static_cast<std::uint32_t>((c * p[3] + 127) / 255); };
        out.pixels[i] = over(p[0]) << 16 | over(p[1]) << 8 | over(p[2]);
    }
    return true;
}
