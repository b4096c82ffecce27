#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "core/page_file.h"
#include "core/page_look.h"
#include "core/viewport.h"
#include "platform/cell.h"

// A page's undo history as the page holds it: its steps and where undo and
// redo stand among them. The rules that make and walk the steps (what a step
// is recorded from, how runs merge, the memory limits, own changes only) are
// the editing layer's (editing/change_history.h); the page only carries the
// result, so that the history goes wherever the page goes.

// Cells column .. column+length-1 of one line, stored from offset in the step's cells.
struct HistorySpan {
    int line;
    int column;   // 1-based
    int length;
    std::size_t offset;
};

struct HistoryStep {
    std::string label;
    std::vector<HistorySpan> spans;
    std::vector<Cell> cells;                 // the other state of every span
    std::unique_ptr<PaletteAndFont> look;    // the other look, when it changed
    // Own changes only: cells and look keep the state before the step, these
    // the state it left (nothing is swapped).
    std::vector<Cell> left;
    std::unique_ptr<PaletteAndFont> lookLeft;
    std::unique_ptr<PageFileInfo> file;      // the other file the page held (a load)
    std::optional<PictureSize> picture;      // the other size of the picture, when only it changed
    Viewport viewBefore, viewAfter;
    bool movesView = true;                   // false: undo and redo leave the view as it is
    std::uint64_t serial = 0;                // order of recording, across all pages
    std::uint64_t change = 0;                // the change (event, run or stroke) it records
    // The memory the step holds, as the history's budget counts it.
    std::size_t bytes() const {
        return sizeof(HistoryStep) + label.capacity() + spans.capacity() * sizeof(HistorySpan) +
               (cells.capacity() + left.capacity()) * sizeof(Cell) +
               ((look ? 1 : 0) + (lookLeft ? 1 : 0)) * sizeof(PaletteAndFont) +
               (file ? sizeof(PageFileInfo) + file->fileName.capacity() : 0);
    }
};

struct PageHistory {
    std::deque<HistoryStep> steps;
    std::size_t position = 0;   // steps before it are undone by undo, from it on redone
};

// The editor's current page as it was after its last step: changes are found
// by comparing the page with it. Only the current page has one; a page
// switch takes it anew from the fetched page.
struct HistoryShadow {
    std::vector<Cell> cells;    // width x lines, line by line
    int width = 0, lines = 0;
    PaletteAndFont look{};
    PageFileInfo file;
    bool valid = false;
    Cell* line(int l) {
        return cells.data() + static_cast<std::size_t>(l - 1) * static_cast<std::size_t>(width);
    }
};
