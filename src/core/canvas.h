#pragma once
#include <cstdint>
#include <string>
#include "core/document.h"
#include "core/editor_state.h"
#include "core/limits.h"
#include "core/viewport.h"
#include "platform/cell.h"

// The shared data model of the editor: the picture being edited (a
// Document), its scratch twin, the window onto it, the screen layout, the persisted editing state and
// the mode variables. One instance of each, alive for the whole run.

// The editor's current page: the picture being edited. The names below are
// the page's parts, as the editing code has always used them.
extern Document editorPage;
inline std::int32_t& canvasWidth = editorPage.width;
inline std::int32_t& canvasLines = editorPage.lines;
inline bool& canvasSizedByMemory = editorPage.sizedByMemory;
inline LineTable& canvas = editorPage.cells;

// The scratch canvas: as many lines of canvasWidth Cells as the canvas, but
// no picture of its own. Owner rule: whoever uses it fills it first, and only
// a floating block keeps anything in it beyond one operation.
// - Save dialog: the region to save, for the writers, then nothing kept.
// - Block lift (block commands): the lifted block at lines 1.., columns 1..;
//   it stays there while blockState is BlockFloating, and while a block
//   floats nothing else may write to the scratch canvas (the commands the
//   user can reach then, a page switch included, leave it alone).
// - Graphics preview: its pixel cache, rebuilt at every start.
// - File browser's preview: the page's own picture while the previewed file
//   occupies the canvas, copied back when the preview ends.
// - Configuration dialog: the canvas parked while the page store is rebuilt.
// Allocation (allocateCanvas) blanks it; nothing else clears it.
inline LineTable& scratchCanvas = editorPage.scratch;

// Cell at column (1-based) and line (1-based).
inline Cell& canvasCell(int column, int lineNumber) { return editorPage.cell(column, lineNumber); }
inline Cell& scratchCell(int column, int lineNumber) { return editorPage.scratchCell(column, lineNumber); }

extern Viewport viewport;

struct ScreenLayout {
    int screenRows = 25;
    int visibleRows = 24;
    int canvasTop = 1;
    int statusRow = 25;
    int bottomRow = 24;
};
extern ScreenLayout layout;


inline Cell currentCell() { return Cell{editorState.currentChar, editorState.currentAttr}; }

// Mode variables.
enum BlockState : int { MarkingWithMouse = 0, MarkingWithKeys = 1, BlockFloating = 2, Editing = 3 };
enum RedrawRequest : int { FullRedraw = 0, CanvasRedraw = 1, NoRedraw = 2 };
enum DrawMode : int { NormalDraw = 0, AttributeDraw = 1, CharacterDraw = 2, LineDraw = 3 };

extern int blockState;
extern int redrawRequest;
extern int drawMode;
extern int maxBackground;       // 7, or 15 while iceColors is on
extern bool quitRequested;
extern bool vgaAvailable;
extern bool mousePresent;
extern bool xmsPagesActive;
extern int currentPage;         // 1 .. Settings.xmsPages

// Other shared state.
extern std::string activeFkeys;      // 10 characters: FunctionKeySets[fkeySet]
// activeFkeys from set fkeySet of the stored sets (a set outside 1..20 is
// taken as the nearest of them).
void reloadActiveFkeys();
extern std::string currentFileMask;
extern std::string lastSearchText;
extern std::string allChars, digitChars, letterChars, fileNameChars, plainNameChars;

// The current page's palette and font.
inline PaletteAndFont& activeLook = editorPage.look;
inline std::uint8_t* const activePalette = activeLook.palette;
inline std::uint8_t* const activeFont = activeLook.font;
extern std::uint8_t resetPalette[192];
extern std::uint8_t resetFont[4096];

// Operations.
void allocateCanvas(int width, int lines);  // lines 0: as many as memory allows
// How many lines a canvas gets: 500 at 160 columns and 1,000 at 80, or (the
// "MAX" option) as many as memory allows. Start-up and the configuration
// dialog allocate with it.
enum class LineRule { Standard, SizedByMemory };
void allocateCanvas(int width, LineRule rule);
void freeCanvas();
// A conversion's canvas: lines of any width and number, no scratch twin of
// its own (scratchCanvas holds the same lines: the writers read the picture
// where it was drawn), and growCanvas adds lines as a reader needs them.
// The platform heap's budget bounds it: past it std::bad_alloc is thrown.
void allocateGrowingCanvas(int width, int lines);
inline bool& canvasGrows = editorPage.grows;   // the canvas is a growing one
// Adds blank lines up to `lines` (nothing when it has that many already).
void growCanvas(int lines);
void clearCanvas();
// The state declared here back to its start, the derived parts from the
// settings block's live copies (editorState, settings, functionKeySets).
// vgaAvailable is what start-up detected and stays. Part of resetAll.
void resetEditingState();
