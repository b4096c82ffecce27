#include <emscripten.h>

#include "saving/png_assembly.h"
#include "saving/png_writer.h"

// The browser page has no compression library (libdeflate, libspng and zlib
// are not there for emscripten): the browser's own deflate (CompressionStream,
// zlib format, as a PNG holds it) compresses the picture, awaited through
// ASYNCIFY. Its bytes differ from the native writer's; the picture is the
// same dot for dot.

// Compresses size bytes at raw; keeps the zlib stream in
// Module.tessary.deflated and answers its length (-1 when it failed).
EM_ASYNC_JS(int, web_deflate, (const std::uint8_t* raw, int size), {
    try {
        const input = HEAPU8.slice(raw, raw + size);
        const stream = new Blob([input]).stream().pipeThrough(new CompressionStream("deflate"));
        Module.tessary.deflated = new Uint8Array(await new Response(stream).arrayBuffer());
        return Module.tessary.deflated.length;
    } catch (error) {
        console.warn("PNG not compressed:", error);
        return -1;
    }
});

EM_JS(void, web_take_deflated, (std::uint8_t* out), {
    HEAPU8.set(Module.tessary.deflated, out);
    Module.tessary.deflated = null;
});

namespace {

std::vector<std::uint8_t> browserDeflate(const std::vector<std::uint8_t>& raw) {
    const int size = web_deflate(raw.data(), static_cast<int>(raw.size()));
    if (size <= 0) return {};
    std::vector<std::uint8_t> zlib(static_cast<std::size_t>(size));
    web_take_deflated(zlib.data());
    return zlib;
}

}  // namespace

void writePng(SaveContext& save, int columns, int rows, const PngLook& look, const Document& doc) {
    writePngThrough(save, browserDeflate, columns, rows, look, doc);
}
