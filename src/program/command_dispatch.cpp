#include "program/command_dispatch.h"
#include <cstdint>
#include "blocks/block_selection.h"
#include "blocks/floating_block.h"
#include "console/canvas_view.h"
#include "console/keyboard_input.h"
#include "console/pipe_text.h"
#include "core/canvas.h"
#include "core/page_store.h"
#include "core/settings_block.h"
#include "editing/change_history.h"
#include "editing/edit_commands.h"
#include "editing/font_editor.h"
#include "editing/graphics_preview.h"
#include "editing/grid_menu.h"
#include "editing/history_commands.h"
#include "editing/movement.h"
#include "editing/paint_input.h"
#include "editing/picture_size.h"
#include "editing/palette_editor.h"
#include "editing/prompts.h"
#include "editing/screen_commands.h"
#include "letters/font_chooser.h"
#include "letters/letter_tool.h"
#include "loading/load_file.h"
#include "loading/sauce.h"
#include "loading/sauce_editor.h"
#include "program/dos_shell.h"
#include "program/main_loop.h"
#include "saving/save_dialog.h"
#include "settings/config_dialog.h"
#include "settings/function_key_editor.h"
#include "settings/tab_editor.h"
#include "view/reference_menu.h"
#include "view/zoom_commands.h"

namespace {

constexpr std::uint16_t kAltG = 0x2200;

// A row of the extended-key table: codes first..last in steps of 0x100 (one
// code when they are equal); run gets the position in that range, from 1.
// A row without a command consumes its keys.
struct CodeRow {
    std::uint16_t first;
    std::uint16_t last;
    void (*run)(int n);
};

void typeFunctionKey(int n) {
    if (static_cast<std::size_t>(n) <= activeFkeys.size())
        typedChar = static_cast<std::uint8_t>(activeFkeys[n - 1]);
}
void fkeySetLow(int n) { selectFunctionKeySet(n); }
void fkeySetHigh(int n) { selectFunctionKeySet(n + 10); }

void changeColour(std::uint8_t (*step)(std::uint8_t)) {
    editorState.currentAttr = step(editorState.currentAttr);
    showColourMode();
}

void loadPicture() {
    loadFile(settings.defaultFileMask.str());  // a refused file says why itself
    applyScreenMode(editorState.screenRows);
}

void markBlockWithKeys() {
    blockState = MarkingWithKeys;
    beginBlockMarking();
}

void shell() {
    shellToDos();
    applyScreenMode(editorState.screenRows);
}

constexpr CodeRow kCodeTable[] = {
    {0x3B00, 0x4400, typeFunctionKey},                                   // F1-F10
    {0x6800, 0x7100, fkeySetLow},                                        // Alt+F1-F10: sets 1-10
    {0x5E00, 0x6700, fkeySetHigh},                                       // Ctrl+F1-F10: sets 11-20
    {0x5200, 0x5200, [](int) { toggleInsertMode(); }},                   // Insert
    {0x52E0, 0x52E0, [](int) { toggleInsertMode(); }},
    {0x5300, 0x5300, [](int) { deleteKey(); }},                          // Delete
    {0x53E0, 0x53E0, [](int) { deleteKey(); }},
    {0x7300, 0x7300, [](int) { changeColour(foregroundDown); }},         // Ctrl+Left
    {0x73E0, 0x73E0, [](int) { changeColour(foregroundDown); }},
    {0x7400, 0x7400, [](int) { changeColour(foregroundUp); }},           // Ctrl+Right
    {0x74E0, 0x74E0, [](int) { changeColour(foregroundUp); }},
    {0x9100, 0x9100, [](int) { changeColour(backgroundDown); }},         // Ctrl+Down
    {0x91E0, 0x91E0, [](int) { changeColour(backgroundDown); }},
    {0x8D00, 0x8D00, [](int) { changeColour(backgroundUp); }},           // Ctrl+Up
    {0x8DE0, 0x8DE0, [](int) { changeColour(backgroundUp); }},
    {0x1600, 0x1600, [](int) { pickUpCell(); }},                         // Alt+U
    {0x8200, 0x8200, [](int) { toggleAttributeDraw(); }},                // Alt+minus
    {0x3500, 0x3500, [](int) { toggleCharacterDraw(); }},                // Alt+slash
    {0x1500, 0x1500, [](int) { removeCurrentLine(); }},                  // Alt+Y
    {0x1700, 0x1700, [](int) { insertLineAtCursor(); }},                 // Alt+I
    {0x9B00, 0x9B00, [](int) { removeCurrentColumn(); }},                // Alt+Left
    {0x9D00, 0x9D00, [](int) { insertColumnAtCursor(); }},               // Alt+Right
    {0x1E00, 0x1E00, [](int) { selectColours(); }},                     // Alt+A
    {0x7800, 0x8000, [](int n) { switchPage(n); }},                      // Alt+1-9
    {0x1200, 0x1200, [](int) { switchPage(0); }},                        // Alt+E: the page prompt
    {0x2D00, 0x2D00, [](int) { confirmQuit(); }},                        // Alt+X
    {0x3000, 0x3000, [](int) { markBlockWithKeys(); }},                 // Alt+B
    {0x2200, 0x2200, [](int) { beginGlobalCommand(); }},                // Alt+G
    {0x1300, 0x1300, [](int) { undoBlockCommand(); }},                  // Alt+R
    {0x2600, 0x2600, [](int) { loadPicture(); }},                        // Alt+L
    {0x1F00, 0x1F00, [](int) { saveWholePage(); }},                      // Alt+S
    {0x2000, 0x2000, [](int) { editSauce(editorPage.file.sauce); }},    // Alt+D
    {0x1800, 0x1800, [](int) { configDialog(true); }},                   // Alt+O
    {0x1400, 0x1400, [](int) { editTabStops(); }},                       // Alt+T
    {0x2500, 0x2500, [](int) { runInTwentyFiveRows(editFunctionKeys); }}, // Alt+K
    {0x2400, 0x2400, [](int) { shell(); }},                              // Alt+J
    {0x2100, 0x2100, [](int) { runWithArtworx(runFontEditor); }},       // Alt+F
    {0x1900, 0x1900, [](int) { runWithArtworx(runPaletteEditor); }},    // Alt+P
    {0x2F00, 0x2F00, [](int) { runGraphicsPreview(); }},                // Alt+V
    {0x3200, 0x3200, [](int) { switchResolution(); }},                  // Alt+M
    {0x1100, 0x1100, [](int) { toggleArtworxInterface(); }},            // Alt+W
    {0x2C00, 0x2C00, [](int) { toggleIceColors(); }},                   // Alt+Z
    {0x7200, 0x7200, [](int) { toggleStatusBar(); }},                   // Ctrl+PrtSc
    {0x2300, 0x2300, [](int) { showHelp(); }},                          // Alt+H
    {0x2E00, 0x2E00, [](int) { clearScreens(); }},                      // Alt+C
    {0x1000, 0x1000, [](int) { showAttributeInfo(); }},                 // Alt+Q
    {0x3100, 0x3100, [](int) { chooseTool(); }},                        // Alt+N: drawing tools
    {0x2900, 0x2900, [](int) { if (sessionKeys.chat) sessionKeys.chat(); }},  // Alt+`: chat in a session
    {0x3400, 0x3400, [](int) { if (sessionKeys.pictures) sessionKeys.pictures(); }},  // Alt+full stop: a session's pictures
    {0x8300, 0x8300, [](int) { askPictureSize(); }},                    // Alt+equals: the picture's size
    {0x8100, 0x8100, [](int) { chooseGridAndGuides(); }},               // Alt+0: grid and guides
    {0x1B00, 0x1B00, [](int) { zoomIn(); }},                            // Alt+]: zoom in
    {0x1A00, 0x1A00, [](int) { zoomOut(); }},                           // Alt+[: zoom out, the whole picture
    {0x2800, 0x2800, [](int) { chooseReference(); }},                   // Alt+': the reference picture
    // F11 and F12 are consumed; every other extended key is too.
};

// The character table, by character 0 to 31. Characters without a command
// are consumed.
using CharCommand = void (*)();
constexpr CharCommand charCommand(int ch) {
    switch (ch) {
        case 3: return centreView;
        case 6: return searchText;
        case 7: return [] { editorState.greyscaleView = !editorState.greyscaleView; };
        case 8: return backspaceKey;
        case 11: return toggleLineDraw;
        case 12: return chooseLetterFont;   // Ctrl+L: block letters
        case 13: return enterKey;
        case 16: return enterCharacter;
        case 18: return resetFontAndPalette;
        case 19: return moveStatusBar;
        case 25: return redoLastChange;
        case 26: return undoLastChange;
        case 27: return quickPalette;
        default: return nullptr;
    }
}

void runCodeCommand(std::uint16_t code) {
    for (const CodeRow& row : kCodeTable) {
        if ((code & 0xFF) != (row.first & 0xFF) || code < row.first || code > row.last) continue;
        if (row.run) row.run(((code - row.first) >> 8) + 1);
        return;
    }
}

}  // namespace

SessionKeys sessionKeys;

void dispatchCommand() {
    if (const char* label = changeLabel(mainKey)) nameChange(label);
    // A global command works on the whole canvas; the picture keeps its size.
    if (mainKey.keyCode == kAltG) keepPictureSize();
    if (mainKey.keyChar == 0)
        runCodeCommand(mainKey.keyCode);
    else if (mainKey.keyChar < 32) {
        if (CharCommand command = charCommand(mainKey.keyChar)) command();
    }
    if (xmsPagesActive && mainKey.keyCode != kAltG) undoAvailable[currentPage] = false;
}

void installEditingHandlers() {
    installLoopSteps();
    keyHandlers.movement = handleMovementKey;
    keyHandlers.editing = dispatchCommand;
    saveBeforeQuit = saveWholePageBeforeQuit;
    installPaintHandlers();
    installLetterHandlers();
}
