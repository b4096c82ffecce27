#include "saving/png_writer.h"
#include "saving/save_format.h"

// The browser page is built without a PNG encoder (libspng and zlib are not
// there for emscripten): a PNG save fails with its reason shown.
void writePng(int, int, const PngLook&, const Document&) {
    writeFailed = true;
}
