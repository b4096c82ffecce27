#include "editing/change_history.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "core/canvas.h"
#include "core/page_store.h"
#include "core/page_file.h"

std::size_t historyMemoryBudget = kDefaultHistoryBudget;

namespace {

using Span = HistorySpan;
using Step = HistoryStep;

bool ownOnly = false;
std::size_t totalBytes = 0;
std::uint64_t nextSerial = 1;
std::uint64_t nextChange = 1;

// The current page as it was after its last step.
HistoryShadow& shadow = editorPage.shadow;

// The change being made: open between beginChange and its recording.
bool changeOpen = false;
ChangeKind openKind = ChangeKind::Command;
int openLine = 0;
std::string openLabel;
Viewport openView;
std::uint64_t openChange = 0;
int eventDepth = 0;
// Lines the open command said it changes (changeOnlyLines); empty when
// knownFirst > knownLast.
bool linesKnown = false;
int knownFirst = 1, knownLast = 0;
// The open command keeps the picture's size (keepPictureSize).
bool keepsPicture = false;

void dropAll() {
    editorPage.history = PageHistory{};
    for (PageRecord& record : pageRecords) record.history = PageHistory{};
    totalBytes = 0;
}

void syncShadow() {
    if (shadow.width != canvasWidth || shadow.lines != canvasLines) {
        // Steps of another canvas size cannot be put back on this one.
        if (shadow.valid) dropAll();
        shadow.width = canvasWidth;
        shadow.lines = canvasLines;
        shadow.cells.assign(static_cast<std::size_t>(canvasWidth) * static_cast<std::size_t>(canvasLines), Cell{});
    }
    for (int l = 1; l <= canvasLines; ++l) std::copy_n(canvas.line[l], canvasWidth, shadow.line(l));
    shadow.look = activeLook;
    shadow.file = editorPage.file;
    shadow.valid = canvasLines > 0;
}

// The changed span of a line (the cells as they were go into the step) and
// the shadow brought up to the canvas.
void diffLine(const Cell* before, Cell* after, int l, Step& step, Cell* shadowRow) {
    if (std::memcmp(before, after, static_cast<std::size_t>(canvasWidth) * sizeof(Cell)) == 0) return;
    int first = 0;
    while (first < canvasWidth && before[first] == after[first]) ++first;
    if (first == canvasWidth) return;
    int last = canvasWidth - 1;
    while (before[last] == after[last]) --last;
    const int length = last - first + 1;
    step.spans.push_back(Span{l, first + 1, length, step.cells.size()});
    step.cells.insert(step.cells.end(), before + first, before + last + 1);
    if (shadowRow) std::copy_n(after + first, length, shadowRow + first);
}

void dropStep(PageHistory& history, bool front) {
    Step& step = front ? history.steps.front() : history.steps.back();
    totalBytes -= step.bytes();
    if (front) {
        history.steps.pop_front();
        if (history.position > 0) --history.position;
    } else {
        history.steps.pop_back();
    }
}

void keepBudget() {
    while (totalBytes > historyMemoryBudget) {
        PageHistory* oldest = nullptr;
        for (int page = 1; page <= kMaxPages; ++page) {
            PageHistory& history = pageHistory(page);
            if (!history.steps.empty() && (!oldest || history.steps.front().serial < oldest->steps.front().serial))
                oldest = &history;
        }
        if (!oldest) return;
        // A redo step only makes sense after the ones before it: a page that
        // has nothing left to undo loses its redo steps together.
        if (oldest->position == 0)
            while (!oldest->steps.empty()) dropStep(*oldest, false);
        else
            dropStep(*oldest, true);
    }
}

// Own changes only: what the step leaves, read from the canvas and look,
// which hold the page as the step left it.
void keepWhatIsLeft(Step& step) {
    for (const Span& span : step.spans)
        step.left.insert(step.left.end(), canvas.line[span.line] + span.column - 1,
                         canvas.line[span.line] + span.column - 1 + span.length);
    step.left.shrink_to_fit();
    if (step.look) step.lookLeft = std::make_unique<PaletteAndFont>(activeLook);
}

void pushStep(int page, Step step) {
    if (ownOnly) keepWhatIsLeft(step);
    PageHistory& history = pageHistory(page);
    while (history.steps.size() > history.position) dropStep(history, false);
    step.serial = nextSerial++;
    totalBytes += step.bytes();
    history.steps.push_back(std::move(step));
    ++history.position;
    if (history.steps.size() > static_cast<std::size_t>(kHistoryStepsPerPage)) dropStep(history, true);
    keepBudget();
}

// The page's last step and a later step of the same change as one step:
// from the page as it was before the change to the page as it is now. The
// last step leaves the history; the result is empty when the page is back
// where the change began.
Step mergedWithPrevious(PageHistory& history, Step step) {
    Step first = std::move(history.steps.back());
    totalBytes -= first.bytes();
    history.steps.pop_back();
    --history.position;
    // Each step keeps the cells as they were before it: laid over the page
    // in reverse order they give the lines as they were before the change.
    std::map<int, std::vector<Cell>> before;
    auto layBack = [&before](const Step& from) {
        for (const Span& span : from.spans) {
            auto [entry, added] = before.try_emplace(span.line);
            if (added) entry->second.assign(canvas.line[span.line], canvas.line[span.line] + canvasWidth);
            std::copy_n(from.cells.data() + span.offset, span.length, entry->second.data() + span.column - 1);
        }
    };
    layBack(step);
    layBack(first);
    Step merged;
    for (auto& [line, cells] : before) diffLine(cells.data(), canvas.line[line], line, merged, nullptr);
    merged.look = first.look ? std::move(first.look) : std::move(step.look);
    if (merged.look && std::memcmp(merged.look.get(), &activeLook, sizeof activeLook) == 0) merged.look.reset();
    // The picture before the change: the first step's, kept whole in a file
    // the merged step swaps, or alone.
    const std::optional<PictureSize> pictureBefore =
        first.file ? std::optional<PictureSize>(first.file->picture) : first.picture ? first.picture : step.picture;
    merged.file = first.file ? std::move(first.file) : std::move(step.file);
    if (merged.file && pictureBefore) merged.file->picture = *pictureBefore;
    if (!merged.file && pictureBefore && *pictureBefore != editorPage.file.picture) merged.picture = pictureBefore;
    merged.label = std::move(first.label);
    merged.viewBefore = first.viewBefore;
    merged.viewAfter = step.viewAfter;
    merged.change = step.change;
    return merged;
}

// The picture grown over the cells of the step's spans that lie outside it
// and are not blank now.
void growPictureOver(const Step& step) {
    const PictureSize& picture = editorPage.file.picture;
    for (const Span& span : step.spans) {
        if (span.line <= picture.height && span.column + span.length - 1 <= picture.width) continue;
        const Cell* line = canvas.line[span.line];
        for (int c = span.column; c < span.column + span.length; ++c)
            if (!picture.contains(c, span.line) && line[c - 1] != blankCell) editorPage.growPicture(c, span.line);
    }
}

// Lines first..last of the canvas against the shadow: their changes, with the
// look's, become a step of the current page.
void recordLines(int first, int last) {
    Step step;
    for (int l = std::max(first, 1); l <= last && l <= canvasLines; ++l)
        diffLine(shadow.line(l), canvas.line[l], l, step, shadow.line(l));
    if (!keepsPicture) growPictureOver(step);
    // Every step swaps its cells with the page: the shadow's, not the
    // canvas's, are the ones kept (diffLine copied the shadow's first).
    if (std::memcmp(&shadow.look, &activeLook, sizeof activeLook) != 0) {
        step.look = std::make_unique<PaletteAndFont>(shadow.look);
        shadow.look = activeLook;
    }
    // The file the page holds changes with its cells on a load: undo takes
    // the page back to the file it held. Alone (a save under a new name, an
    // edited SAUCE record) it is no change to the picture, and no step.
    // The picture's size is part of the picture: a change of it alone (the
    // picture size command) is a step too.
    PageFileInfo file = editorPage.file;
    if (file != shadow.file) {
        PageFileInfo besidesPicture = file;
        besidesPicture.picture = shadow.file.picture;
        if (besidesPicture != shadow.file && (!step.spans.empty() || step.look))
            step.file = std::make_unique<PageFileInfo>(std::move(shadow.file));
        else if (file.picture != shadow.file.picture)
            step.picture = shadow.file.picture;
        shadow.file = std::move(file);
    }
    if (step.spans.empty() && !step.look && !step.picture) return;
    step.label = openLabel;
    step.viewBefore = openView;
    step.viewAfter = viewport;
    step.change = openChange;
    PageHistory& history = editorPage.history;
    if (openChange != 0 && history.position > 0 && history.position == history.steps.size() &&
        history.steps.back().change == openChange) {
        // The page left and came back within one change (a block carried to
        // another page and home again): one step from where it began.
        step = mergedWithPrevious(history, std::move(step));
        if (step.spans.empty() && !step.look && !step.picture) return;
    }
    step.cells.shrink_to_fit();
    step.spans.shrink_to_fit();
    pushStep(currentPage, std::move(step));
}

void closeOpenChange() {
    if (!changeOpen) return;
    changeOpen = false;
    if (!shadow.valid || shadow.width != canvasWidth || shadow.lines != canvasLines) {
        syncShadow();
        return;
    }
    if (openKind == ChangeKind::Typing)
        recordLines(openLine, openLine);
    else if (linesKnown)
        recordLines(knownFirst, knownLast);
    else
        recordLines(1, canvasLines);
}

int cursorCanvasLine() { return viewport.scrollY + viewport.cursorY; }

const char* defaultLabel(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Typing: return "typing";
        case ChangeKind::Stroke: return "drawing";
        default: return "change";
    }
}

// The file the page holds (or only its picture's size) and the one the
// step keeps change places.
void swapFile(Step& step) {
    if (step.picture) {
        std::swap(*step.picture, editorPage.file.picture);
        shadow.file.picture = editorPage.file.picture;
    }
    if (!step.file) return;
    PageFileInfo current = editorPage.file;
    editorPage.file = *step.file;
    *step.file = std::move(current);
    shadow.file = editorPage.file;
}

// Undo and redo swap the step's cells and look with the page's.
void swapStep(Step& step, HistoryWalk& result) {
    for (const Span& span : step.spans) {
        Cell* stored = step.cells.data() + span.offset;
        Cell* page = canvas.line[span.line] + span.column - 1;
        std::swap_ranges(stored, stored + span.length, page);
        std::copy_n(page, span.length, shadow.line(span.line) + span.column - 1);
    }
    if (step.look) {
        std::swap(*step.look, activeLook);
        shadow.look = activeLook;
        result.lookChanged = true;
    }
    swapFile(step);
}

// Own changes only: a cell (or byte of the look) goes from the state the
// walk leaves to the one it takes where it still holds the first; where
// someone else changed it since, it keeps theirs.
void walkOwn(Step& step, bool undo, HistoryWalk& result) {
    const std::vector<Cell>& from = undo ? step.left : step.cells;
    const std::vector<Cell>& to = undo ? step.cells : step.left;
    for (const Span& span : step.spans) {
        Cell* page = canvas.line[span.line] + span.column - 1;
        for (int k = 0; k < span.length; ++k)
            if (page[k] == from[span.offset + static_cast<std::size_t>(k)])
                page[k] = to[span.offset + static_cast<std::size_t>(k)];
        std::copy_n(page, span.length, shadow.line(span.line) + span.column - 1);
    }
    if (step.look && step.lookLeft) {
        const auto* fromLook = reinterpret_cast<const std::uint8_t*>(undo ? step.lookLeft.get() : step.look.get());
        const auto* toLook = reinterpret_cast<const std::uint8_t*>(undo ? step.look.get() : step.lookLeft.get());
        auto* look = reinterpret_cast<std::uint8_t*>(&activeLook);
        for (std::size_t k = 0; k < sizeof activeLook; ++k)
            if (look[k] == fromLook[k]) look[k] = toLook[k];
        shadow.look = activeLook;
        result.lookChanged = true;
    }
    swapFile(step);
}

HistoryWalk walk(bool undo) {
    HistoryWalk result;
    if (canvasLines == 0) return result;
    closeOpenChange();
    if (!shadow.valid || shadow.width != canvasWidth || shadow.lines != canvasLines) syncShadow();
    PageHistory& history = editorPage.history;
    if (undo ? history.position == 0 : history.position == history.steps.size()) return result;
    Step& step = history.steps[undo ? history.position - 1 : history.position];
    if (ownOnly) {
        walkOwn(step, undo, result);
    } else {
        swapStep(step, result);
    }
    if (step.movesView) viewport = undo ? step.viewBefore : step.viewAfter;
    if (undo) --history.position;
    else ++history.position;
    result.done = true;
    result.label = step.label.c_str();
    return result;
}

}  // namespace

void beginChange(ChangeKind kind) {
    if (eventDepth++ > 0) return;
    if (canvasLines == 0) return;
    const int line = cursorCanvasLine();
    if (changeOpen && (kind == ChangeKind::Command || kind != openKind ||
                       (kind == ChangeKind::Typing && line != openLine)))
        closeOpenChange();
    if (!shadow.valid || shadow.width != canvasWidth || shadow.lines != canvasLines) syncShadow();
    if (changeOpen) return;   // the run or stroke goes on
    changeOpen = true;
    openKind = kind;
    openLine = line;
    openLabel = defaultLabel(kind);
    openView = viewport;
    openChange = nextChange++;
    linesKnown = false;
    keepsPicture = false;
}

void keepPictureSize() {
    if (changeOpen && openKind == ChangeKind::Command) keepsPicture = true;
}

void nameChange(std::string_view label) {
    if (!changeOpen || openKind == ChangeKind::Typing) return;
    openLabel = label;
    for (char& c : openLabel) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void changeOnlyLines(int first, int last) {
    if (!changeOpen || openKind != ChangeKind::Command || eventDepth != 1) return;
    if (!linesKnown || knownFirst > knownLast) {
        knownFirst = first;
        knownLast = last;
    } else if (first <= last) {
        knownFirst = std::min(knownFirst, first);
        knownLast = std::max(knownLast, last);
    }
    linesKnown = true;
}

void endChange() {
    if (eventDepth > 0 && --eventDepth > 0) return;
    if (changeOpen && openKind == ChangeKind::Command) closeOpenChange();
}

void recordPendingChange() {
    if (!changeOpen || !shadow.valid || canvasLines == 0) return;
    recordLines(1, canvasLines);
}

void finishChange() {
    if (eventDepth == 0) closeOpenChange();
}

void historyPageFetched() {
    syncShadow();
    openView = viewport;
    // What the command said of its lines was said of the page it left.
    linesKnown = false;
}

void recordStoredPageOverwrite(int page, const char* label) {
    if (!xmsPagesActive || page < 1 || page > kMaxPages || page == currentPage || canvasLines == 0) return;
    const std::uint32_t lineBytes = static_cast<std::uint32_t>(canvasWidth) * sizeof(Cell);
    const std::uint16_t handle = pageRecords[page].xmsHandle;
    std::vector<Cell> stored(static_cast<std::size_t>(canvasWidth));
    Step step;
    for (int l = 1; l <= canvasLines; ++l) {
        if (!xmsFromExtended(handle, static_cast<std::uint32_t>(l - 1) * lineBytes, lineBytes, stored.data()))
            return;
        diffLine(stored.data(), canvas.line[l], l, step, nullptr);
    }
    PaletteAndFont storedLook;
    if (!xmsFromExtended(handle, static_cast<std::uint32_t>(canvasLines) * lineBytes, sizeof storedLook,
                         &storedLook))
        return;
    if (std::memcmp(&storedLook, &activeLook, sizeof activeLook) != 0)
        step.look = std::make_unique<PaletteAndFont>(storedLook);
    if (step.spans.empty() && !step.look) return;
    step.cells.shrink_to_fit();
    step.label = label;
    const PageRecord& record = pageRecords[page];
    step.viewBefore = Viewport{static_cast<std::int16_t>(record.scrollX), static_cast<std::int16_t>(record.scrollY),
                               record.cursorX, record.cursorY};
    step.viewAfter = viewport;
    pushStep(page, std::move(step));
}

void settleBeforeOutsideChange(int left, int top, int width, int height, bool look, bool file) {
    if (!changeOpen || !shadow.valid || shadow.width != canvasWidth || shadow.lines != canvasLines) return;
    bool touched = (look && std::memcmp(&shadow.look, &activeLook, sizeof activeLook) != 0) ||
                   (file && shadow.file != editorPage.file);
    for (int l = top; !touched && l < top + height; ++l)
        touched = !std::equal(canvas.line[l] + left - 1, canvas.line[l] + left - 1 + width, shadow.line(l) + left - 1);
    if (touched) recordPendingChange();
}

void recordOutsideChange(int page, OutsideChange change) {
    Step step;
    for (int k = 0; k < change.height; ++k) {
        const Cell* before = change.cellsBefore.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(change.width);
        step.spans.push_back(Span{change.top + k, change.left, change.width, step.cells.size()});
        step.cells.insert(step.cells.end(), before, before + change.width);
    }
    if (change.lookBefore) step.look = std::make_unique<PaletteAndFont>(*change.lookBefore);
    if (change.fileBefore) step.file = std::make_unique<PageFileInfo>(std::move(*change.fileBefore));
    if (page == currentPage && shadow.valid && shadow.width == canvasWidth && shadow.lines == canvasLines) {
        for (int l = change.top; l < change.top + change.height; ++l)
            std::copy_n(canvas.line[l] + change.left - 1, change.width, shadow.line(l) + change.left - 1);
        if (change.lookBefore) shadow.look = activeLook;
        if (change.fileBefore) shadow.file = editorPage.file;
    }
    step.label = std::move(change.label);
    step.movesView = false;
    if (!ownOnly) pushStep(page, std::move(step));
}

void keepOwnChangesOnly(bool own) {
    if (own == ownOnly) return;
    dropAll();
    ownOnly = own;
}

void forgetHistory() {
    dropAll();
    shadow.valid = false;
}

HistoryWalk undoChange() { return walk(true); }
HistoryWalk redoChange() { return walk(false); }

int undoSteps(int page) { return static_cast<int>(pageHistory(page).position); }
int redoSteps(int page) {
    const PageHistory& history = pageHistory(page);
    return static_cast<int>(history.steps.size() - history.position);
}
std::size_t historyBytes() { return totalBytes; }

void resetChangeHistory() {
    dropAll();
    ownOnly = false;
    historyMemoryBudget = kDefaultHistoryBudget;
    nextSerial = 1;
    nextChange = 1;
    openChange = 0;
    shadow = HistoryShadow{};
    changeOpen = false;
    eventDepth = 0;
    linesKnown = false;
    keepsPicture = false;
}
