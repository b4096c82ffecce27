/*
 * Prepares the save dialog's XBin. writeXbinPage sizes the region and compresses only when the
 * compressed cells come out smaller than the raw 2 bytes per cell. It passes the font chosen by
 * fontToSave, which copies the shown glyphs back into a stored font's own height while keeping
 * that font's glyphs 7-9.
 */
#include "saving/xbin_page_writer.h"
#include <algorithm>
#include <cstring>
#include "core/canvas.h"
#include "core/page_file.h"
#include "platform/standard_data.h"
#include "saving/save_context.h"
#include "saving/xbin_writer.h"

namespace {

constexpr int kShownLines = 16;
constexpr int kFirstOwnGlyph = 7, kLastOwnGlyph = 9;

bool ownGlyph(int g) { return g >= kFirstOwnGlyph && g <= kLastOwnGlyph; }

}  // namespace

StoredFont fontToSave(const StoredFont& stored, const std::uint8_t* shownFont) {
    if (stored.empty()) return {};
    // A stored font of 512 glyphs or more than 16 lines is never compared with the shown one and
    // goes back unchanged.
    if (stored.glyphs != 256 || stored.height > kShownLines) return stored;
    const auto height = static_cast<std::size_t>(stored.height);
    StoredFont font = stored;
    for (int g = 0; g < 256; ++g) {
        if (ownGlyph(g)) continue;
        const std::uint8_t* shown = shownFont + g * kShownLines;
        // Any set line below the stored height means the edited glyph no longer fits, so the
        // result is empty and the page's own font is written instead.
        if (std::any_of(shown + height, shown + kShownLines, [](std::uint8_t row) { return row != 0; })) return {};
        std::copy_n(shown, height, font.bits.begin() + static_cast<std::ptrdiff_t>(g * height));
    }
    // An unchanged 8x16 copy of the standard font needs no font block at all.
    if (height == kShownLines && std::equal(font.bits.begin(), font.bits.end(), vgaFont8x16)) return {};
    return font;
}

void writeXbinPage(SaveContext& save, const Document& doc) {
    const int columns = saveRegionColumns(save.choice.region, doc.width);
    const int rows = std::min<int>(save.choice.region.rows, doc.lines);
    const std::size_t raw = 2 * static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    const bool compressed = xbinCompressedCellBytes(columns, rows, doc.scratch) < raw;
    writeXbin(save, columns, rows, editorState.iceColors != 0, compressed, doc.scratch,
              fontToSave(doc.file.xbinFont, doc.look.font), doc.look);
}
