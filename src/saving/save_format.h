#pragma once
#include <cstdint>
#include <string>

// The save dialog's data model: what is saved, in which format, and the file
// being written. One per thread: a conversion writes several files at once.

// The rectangle of the current page to save (1-based left column and top line).
struct SaveRegionRect {
    std::int32_t left = 1;
    std::int32_t top = 1;
    std::int32_t width = 0;
    std::int32_t rows = 0;
};
extern thread_local SaveRegionRect SaveRegion;
// SaveRegion is the whole current page (set by prepareWholePageSave, taken by
// the next saveDialog), not a block.
extern thread_local bool saveRegionIsWholePage;
// The columns of SaveRegion that lie on a picture of that width.
int saveRegionColumns(int pictureWidth);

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
extern thread_local SaveFormat saveFormat;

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

// The identifier the source-code writers put in front of their names: upper
// case letters, up to 20.
extern thread_local std::string imageId;

// How an ANSI file prepares the screen before the picture.
enum class VideoPreparation : std::uint8_t { None, HomeCursor, ClearScreen, Ask };
extern thread_local VideoPreparation videoPreparation;

// The file being written (a platform::dos handle, -1 when none) and the flag
// that a create failed or the file took fewer bytes than offered.
extern thread_local int saveHandle;
extern thread_local bool writeFailed;

// Nothing chosen, nothing being written.
void resetSaveFormat();

// Writes count bytes to the save file. A short or failed write sets
// writeFailed and answers false (platform::dos::lastHostError says why).
bool writeSaveBytes(const void* bytes, int count);
