/*
 * Defines the editor's shared globals and the canvas operations, which all pass to editorPage.
 * resetEditingState rebuilds the mode variables and the character sets from the settings block's
 * live copies. resetPalette and resetFont are only defined here.
 */
#include "core/canvas.h"
#include <algorithm>
#include "core/settings_block.h"

Document editorPage{Document::Lifetime::WholeRun};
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

std::uint8_t resetPalette[192];
std::uint8_t resetFont[4096];

void allocateCanvas(int width, int lines) { editorPage.allocate(width, lines); }

void allocateCanvas(int width, LineRule rule) {
    // SizedByMemory passes 0 lines (fill memory); otherwise 160 columns give 500 lines and any
    // other width gives 1,000.
    allocateCanvas(width, rule == LineRule::SizedByMemory ? 0 : width == 160 ? 500 : 1000);
}

void allocateGrowingCanvas(int width, int lines) { editorPage.allocateGrowing(width, lines); }
void growCanvas(int lines) { editorPage.grow(lines); }
void freeCanvas() { editorPage.release(); }
void clearCanvas() { editorPage.clear(); }

namespace {
// ASCII codes a file name may not hold: space and punctuation such as / , ; * ? and <>.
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
    // The set number is clamped to 1..20 and then used as a 0-based index.
    const int set = std::clamp<int>(editorState.fkeySet, 1, 20);
    // Exactly 10 bytes are copied, whatever their values.
    activeFkeys.assign(reinterpret_cast<const char*>(functionKeySets[set - 1]), 10);
}

void resetEditingState() {
    maxBackground = editorState.iceColors ? 15 : 7;
    canvasWidth = 0;
    canvasLines = 0;
    canvasSizedByMemory = false;
    canvasGrows = false;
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
    // Starts at 1, so the NUL byte is in none of the character sets.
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
    quitRequested = false;
}
