#include "core/canvas.h"
#include <algorithm>
#include "core/settings_block.h"
#include "platform/heap.h"

std::int32_t canvasWidth = 0;
std::int32_t canvasLines = 0;
bool canvasSizedByMemory = false;
LineTable canvas;
LineTable scratchCanvas;
Viewport viewport;
ScreenLayout layout;

int blockState = Editing;
int redrawRequest = FullRedraw;
int drawMode = NormalDraw;
int maxBackground = 7;
bool quitRequested = false;
bool vgaAvailable = false;
bool mousePresent = false;
bool xmsPagesActive = false;
int currentPage = 1;

std::string activeFkeys;
std::string currentFileMask;
std::string lastSearchText;
std::string allChars, digitChars, letterChars, fileNameChars, plainNameChars;

PaletteAndFont activeLook;
std::uint8_t resetPalette[192];
std::uint8_t resetFont[4096];
std::string pageFileName[kMaxPages + 1];
CutPicture pageCutPicture[kMaxPages + 1];

namespace {

std::size_t lineBytes() { return static_cast<std::size_t>(canvasWidth) * sizeof(Cell); }

void allocateLinePair(int lineNumber) {
    canvas.line[lineNumber] = static_cast<Cell*>(platform::heap::allocate(lineBytes()));
    scratchCanvas.line[lineNumber] = static_cast<Cell*>(platform::heap::allocate(lineBytes()));
    std::fill_n(canvas.line[lineNumber], canvasWidth, blankCell);
    std::fill_n(scratchCanvas.line[lineNumber], canvasWidth, blankCell);
}

}  // namespace

void allocateCanvas(int width, int lines) {
    canvasWidth = width;
    canvasLines = std::min(lines, kLineTableLines);
    canvasSizedByMemory = lines <= 0;
    if (lines > 0) {
        for (int l = 1; l <= canvasLines; ++l) allocateLinePair(l);
        return;
    }
    const std::size_t reserve = static_cast<std::size_t>(canvasWidth) * 4 + 9000;
    do {
        ++canvasLines;
        allocateLinePair(canvasLines);
    } while (platform::heap::largestFree() >= reserve && canvasLines != kMaxCanvasLines);
}

void allocateCanvas(int width, LineRule rule) {
    allocateCanvas(width, rule == LineRule::SizedByMemory ? 0 : width == 160 ? 500 : 1000);
}

void freeCanvas() {
    for (int l = 1; l <= canvasLines; ++l) {
        platform::heap::release(canvas.line[l], lineBytes());
        platform::heap::release(scratchCanvas.line[l], lineBytes());
        canvas.line[l] = nullptr;
        scratchCanvas.line[l] = nullptr;
    }
}

void clearCanvas() {
    if (canvasLines < 1) return;
    std::fill_n(canvas.line[1], canvasWidth, blankCell);
    for (int l = 2; l <= canvasLines; ++l) std::copy_n(canvas.line[1], canvasWidth, canvas.line[l]);
}

namespace {
bool excludedFromFileNames(int code) {
    switch (code) {
        case 32: case 47: case 44: case 59: case 94: case 43: case 91: case 93:
        case 34: case 61: case 42: case 63: case 124: case 60: case 62:
            return true;
        default:
            return false;
    }
}
}  // namespace

void reloadActiveFkeys() {
    const int set = std::clamp<int>(editorState.fkeySet, 1, 20);
    activeFkeys.assign(reinterpret_cast<const char*>(functionKeySets[set - 1]), 10);
}

void resetEditingState() {
    maxBackground = editorState.iceColors ? 15 : 7;
    canvasWidth = 0;
    canvasLines = 0;
    canvasSizedByMemory = false;
    viewport = Viewport{};
    layout = ScreenLayout{};
    redrawRequest = FullRedraw;
    mousePresent = false;
    drawMode = NormalDraw;
    lastSearchText.clear();
    blockState = Editing;
    reloadActiveFkeys();
    currentFileMask = settings.defaultFileMask.str();

    allChars.clear(); digitChars.clear(); letterChars.clear();
    fileNameChars.clear(); plainNameChars.clear();
    for (int code = 1; code <= 255; ++code) {
        const char c = static_cast<char>(code);
        allChars += c;
        if (code >= 48 && code <= 57) digitChars += c;
        if ((code >= 65 && code <= 90) || (code >= 97 && code <= 122)) letterChars += c;
        // A path: "/" separates directories here as everywhere on Linux, as
        // "\" and the drive's ":" do; a plain name takes none of the three.
        if (!excludedFromFileNames(code) || code == 47) {
            fileNameChars += c;
            if (code != 47 && code != 58 && code != 92) plainNameChars += c;
        }
    }
    for (int page = 1; page <= kMaxPages; ++page) {
        pageFileName[page].clear();
        pageCutPicture[page] = CutPicture{};
    }
    quitRequested = false;
}
