#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "core/document.h"
#include "core/page_file.h"

// The change history of every page: each page keeps its own list of steps
// (its PageHistory, core/page_history.h, which goes with the page on a page
// switch), one step per change to its cells, palette or font, walked back
// and forth by undo and redo. A step keeps the changed cells of each line (the span
// from the first to the last changed cell) and, when the palette or font
// changed, the whole look; undo and redo swap those with the page, so one
// copy serves both directions. The view before and after the change travels
// with the step. Everything lives in memory and goes when the program ends.
//
// Changes are found by comparing the page with a shadow copy of it as it
// was after the last step, so no editing command has to report its cells.
// The main loop opens a change before each outermost event and closes it
// afterwards; a run of typed characters on one line and a drawing stroke
// stay open across events until an event of another kind comes.

inline constexpr int kHistoryStepsPerPage = 1000;
inline constexpr std::size_t kDefaultHistoryBudget = std::size_t{64} << 20;
// Bytes that the steps of all pages may hold together; the oldest step of
// any page goes first when a new step passes it.
extern std::size_t historyMemoryBudget;

enum class ChangeKind {
    Command,   // one step per event
    Typing,    // typed characters on one line: one step for the run
    Stroke,    // arrow moves of a drawing mode: one step for the stroke
};

// Start of an outermost event of the given kind. An open run or stroke of
// another kind (or on another line) is recorded first.
void beginChange(ChangeKind kind);
// The name the step of the running event (or of the stroke under way) is
// shown with ("fill", "delete", "letters"); a typing run stays "typing".
void nameChange(std::string_view label);
// End of the outermost event: a command's change is recorded now, a run or
// stroke stays open.
void endChange();
// The running command changes the cells of lines first..last only (none when
// last < first): its step is read from those lines instead of the whole page.
// Taken only from the outermost event (a nested one's word says nothing of
// what its outer command did); said more than once, the lines add up.
void changeOnlyLines(int first, int last);

// Drawing past the picture's edge grows it: a change whose cells outside
// the picture (core/page_file.h's PictureSize) are not blank when it is
// recorded takes them into the picture, in the same step, so undo takes the
// picture back to its size too. The running command keeps the picture as it
// is instead (a global command, which works on the whole canvas).
void keepPictureSize();

// Records what changed on the current page so far (the current page is about
// to be stored away); historyPageFetched then takes the newly fetched page
// as the state its next change is compared with.
void recordPendingChange();
// Records an open run or stroke and ends it (the next typed character starts
// a new step).
void finishChange();
void historyPageFetched();

// Page (not the current one) is about to be overwritten in the page store by
// the canvas and look as they are now: its history gets that change as a
// step, read from the stored image.
void recordStoredPageOverwrite(int page, const char* label);

// A change the page operations made (editing/page_operations.h): what a
// rectangle of cells, the look or the page's file was before it.
struct OutsideChange {
    int left = 1, top = 1, width = 0, height = 0;   // 1-based column and line
    std::vector<Cell> cellsBefore;                  // width x height, row by row
    std::optional<PaletteAndFont> lookBefore;
    std::optional<PageFileInfo> fileBefore;
    std::string label;
};
// Before such a change to the current page: the change under way becomes a
// step of its own first when it already touched the rectangle (or the look,
// or the file), so that undo takes the two back in the order they came.
void settleBeforeOutsideChange(int left, int top, int width, int height, bool look, bool file);
// After it: one step on page, which leaves the view where it is when walked.
// On the current page the shadow takes the new state, so the change under way
// does not take it in as its own.
void recordOutsideChange(int page, OutsideChange change);

// Own changes only (drawing together): a change made from outside (the page
// operations: another artist's) becomes no step, and undo and redo change a
// cell (or a byte of the palette or font) only where it still holds what the
// step left there: what someone else changed since keeps theirs. Switching
// drops every history.
void keepOwnChangesOnly(bool own);

// Every page's history goes, and the shadow with it (the page store was
// rebuilt: pages of another size, count or content than their steps knew).
void forgetHistory();

// Undo or redo one step of the current page. done is false when there is no
// step to walk; lookChanged when the palette or font was swapped.
struct HistoryWalk {
    bool done = false;
    bool lookChanged = false;
    const char* label = "";
};
HistoryWalk undoChange();
HistoryWalk redoChange();

// Inspection for tests and benchmarks.
int undoSteps(int page);
int redoSteps(int page);
std::size_t historyBytes();

// Every history empty, no shadow, budget back to its default, every change
// kept. Part of resetAll.
void resetChangeHistory();
