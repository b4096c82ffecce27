#include <emscripten.h>

#include "view/png_picture.h"

// The browser page has no PNG library: the browser's own image decoder reads
// the picture (createImageBitmap, then its dots through an OffscreenCanvas),
// awaited through ASYNCIFY, transparency laid over black as the native
// reader lays it.

// Decodes size bytes at png; keeps the RGBA dots in Module.tessary.decoded
// and answers width << 16 | height (0 when the bytes are no picture the
// browser reads, or one too large).
EM_ASYNC_JS(int, web_decode_png, (const std::uint8_t* png, int size, int maxSide), {
    try {
        const bitmap = await createImageBitmap(new Blob([HEAPU8.slice(png, png + size)], {type: "image/png"}));
        if (bitmap.width < 1 || bitmap.height < 1 || bitmap.width > maxSide || bitmap.height > maxSide) return 0;
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d");
        context.fillStyle = "black";
        context.fillRect(0, 0, bitmap.width, bitmap.height);
        context.drawImage(bitmap, 0, 0);
        Module.tessary.decoded = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
        return bitmap.width << 16 | bitmap.height;
    } catch (error) {
        return 0;
    }
});

EM_JS(void, web_take_decoded, (std::uint8_t* out), {
    HEAPU8.set(Module.tessary.decoded, out);
    Module.tessary.decoded = null;
});

bool decodePng(const std::uint8_t* data, std::size_t size, PngPicture& out, std::string& why) {
    out = PngPicture{};
    const int answer = web_decode_png(data, static_cast<int>(size), kMaxPngSide);
    if (answer == 0) {
        why = "Not a PNG picture the browser reads (at most " + std::to_string(kMaxPngSide) + " dots on a side)";
        return false;
    }
    out.width = answer >> 16;
    out.height = answer & 0xFFFF;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    web_take_decoded(rgba.data());
    out.pixels.resize(rgba.size() / 4);
    for (std::size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = static_cast<std::uint32_t>(rgba[4 * i]) << 16 | static_cast<std::uint32_t>(rgba[4 * i + 1]) << 8 |
                        rgba[4 * i + 2];
    return true;
}
