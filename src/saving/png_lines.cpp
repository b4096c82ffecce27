/*
 * Describes a page as a 16-colour picture and draws its text rows as packed 4-bit scan lines.
 * pngPicture takes the font from the file's stored XBin font when there is one, at its height and
 * glyph count, and otherwise from the document's look at 16 lines. It also sets the cell width,
 * blinking and the palette. packPngRow draws one row of cells at one byte a dot, then packs two
 * dots a byte. forEachPngLine calls it for rows 1 to rows.
 */
#include "saving/png_lines.h"
#include "console/text_colours.h"

namespace {
constexpr int kFontLines = 16;
}  // namespace

PngPicture pngPicture(int columns, int rows, const PngLook& look, const Document& doc) {
    PngPicture picture;
    platform::raster::TextLook& text = picture.text;
    const StoredFont& stored = doc.file.xbinFont;
    if (!stored.empty()) {
        text.font = stored.bits.data();
        text.glyphStride = stored.height;
        text.cellHeight = stored.height;
        text.characters512 = stored.glyphs == 512;
    } else {
        text.font = doc.look.font;
        text.glyphStride = kFontLines;
        text.cellHeight = kFontLines;
    }
    text.cellWidth = look.eightDots ? 8 : 9;
    // Without bright backgrounds, attribute bit 7 blinks.
    text.blink = !look.brightBackgrounds;
    text.lineGraphics = true;
    picture.columns = columns;
    picture.rows = rows;
    // 80 columns of 9 dots and 25 rows of 16 lines make a picture of 720 by 400 dots.
    picture.width = columns * text.cellWidth;
    picture.height = rows * text.cellHeight;
    for (int c = 0; c < 16; ++c) picture.palette[static_cast<std::size_t>(c)] = textColourRgb(c, doc.look.palette);
    picture.doc = &doc;
    return picture;
}

void packPngRow(const PngPicture& picture, int row, std::vector<std::uint8_t>& dots, std::uint8_t* out) {
    // The identity map makes each drawn dot the colour number itself, which is its index in the
    // palette.
    static constexpr std::uint8_t kIndices[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const int width = picture.width;
    const std::size_t bytes = static_cast<std::size_t>(pngLineBytes(picture));
    dots.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(picture.text.cellHeight));
    platform::raster::drawCells<std::uint8_t>(dots.data(), static_cast<std::size_t>(width), picture.doc->cells[row],
                                              picture.columns, 1, 0, picture.text, kIndices, true);
    for (int scan = 0; scan < picture.text.cellHeight; ++scan) {
        const std::uint8_t* line = dots.data() + static_cast<std::size_t>(scan) * width;
        std::uint8_t* packed = out + bytes * static_cast<std::size_t>(scan);
        for (int x = 0; x + 1 < width; x += 2) packed[x / 2] = static_cast<std::uint8_t>(line[x] << 4 | line[x + 1]);
        // An odd width, such as 81 columns of 9 dots (729 dots, 365 bytes), leaves the last dot
        // alone in the high half, with the low half zero.
        if (width % 2) packed[bytes - 1] = static_cast<std::uint8_t>(line[width - 1] << 4);
    }
}
