#pragma once
#include <cstdint>

// What a save writes: the region of the current page, the formats and the
// screen preparations of an ANSI file. A save's choice of them is in its
// SaveContext (saving/save_context.h).

// The rectangle of the current page to save (1-based left column and top line).
struct SaveRegionRect {
    std::int32_t left = 1;
    std::int32_t top = 1;
    std::int32_t width = 0;
    std::int32_t rows = 0;
};
// The columns of region that lie on a picture of that width.
int saveRegionColumns(const SaveRegionRect& region, int pictureWidth);

// Save formats in their internal order (1 is not used).
enum class SaveFormat : std::uint8_t {
    Ansi = 0,
    Ascii = 2,
    Binary = 3,
    ArtworxPalette = 4,
    ArtworxFont = 5,
    Artworx = 6,
    PcBoard = 7,
    PipeCode = 8,
    AsmImage = 9, AsmPalette = 10, AsmFont = 11, AsmComplete = 12,
    PascalImage = 13, PascalPalette = 14, PascalFont = 15, PascalComplete = 16,
    CImage = 17, CPalette = 18, CFont = 19, CComplete = 20,
    Ask = 21,
    Xbin = 22,
};

// The assembler, Pascal and C source formats.
inline bool isSourceFormat(SaveFormat f) {
    return f >= SaveFormat::AsmImage && f <= SaveFormat::CComplete;
}
// Formats that hold only a palette or only a font, no picture.
inline bool isPaletteOnlyFormat(SaveFormat f) {
    return f == SaveFormat::ArtworxPalette || f == SaveFormat::AsmPalette ||
           f == SaveFormat::PascalPalette || f == SaveFormat::CPalette;
}
inline bool isFontOnlyFormat(SaveFormat f) {
    return f == SaveFormat::ArtworxFont || f == SaveFormat::AsmFont ||
           f == SaveFormat::PascalFont || f == SaveFormat::CFont;
}

// How an ANSI file prepares the screen before the picture.
enum class VideoPreparation : std::uint8_t { None, HomeCursor, ClearScreen, Ask };
