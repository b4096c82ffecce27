/*
 * Owns a picture's cell lines and their scratch twins in two LineTables indexed from 1, with entry
 * 0 unused. allocate gives every line its own blank scratch line, either a fixed count or as many
 * as the heap leaves room for. allocateGrowing and grow instead let each scratch entry share its
 * picture line. release frees each line once, shared or not. file.picture, the picture's size, is
 * kept within the canvas.
 */
#include "core/document.h"
#include <algorithm>
#include <new>
#include "platform/heap.h"

namespace {

std::size_t lineBytes(int width) { return static_cast<std::size_t>(width) * sizeof(Cell); }

// Machine memory comes from the platform heap and is returned with its byte size; other memory
// uses new[]/delete[]. releaseLine must be given the same memory kind.
Cell* blankLine(int width, Document::LineMemory memory) {
    Cell* line = memory == Document::LineMemory::Machine
                     ? static_cast<Cell*>(platform::heap::allocate(lineBytes(width)))
                     : new Cell[static_cast<std::size_t>(width)];
    std::fill_n(line, width, blankCell);
    return line;
}

void releaseLine(Cell* line, int width, Document::LineMemory memory) {
    if (memory == Document::LineMemory::Machine)
        platform::heap::release(line, lineBytes(width));
    else
        delete[] line;
}

}  // namespace

void LineTable::resize(std::size_t entries) {
    // The new table is zero-filled, so entries past the old size are null; shrinking keeps only
    // the first entries.
    Cell** table = new Cell*[entries]();
    std::copy_n(line, std::min(size, entries), table);
    delete[] line;
    line = table;
    size = entries;
}

Document::~Document() {
    // A WholeRun document keeps its lines and tables when destroyed.
    if (lifetime_ == Lifetime::WholeRun) return;
    release();
    delete[] cells.line;
    delete[] scratch.line;
}

void Document::allocate(int newWidth, int newLines) {
    width = newWidth;
    lines = std::max(newLines, 0);
    // Zero or negative lines mean memory-sized: lines start at 0 and the loop below counts them
    // up.
    sizedByMemory = newLines <= 0;
    grows = false;
    auto allocateLinePair = [this](int l) {
        cells.line[l] = blankLine(width, lineMemory);
        scratch.line[l] = blankLine(width, lineMemory);
    };
    if (newLines > 0) {
        // The table is only enlarged, never shrunk; it needs lines + 1 entries because entry 0 is
        // unused.
        if (cells.size < static_cast<std::size_t>(newLines) + 1) {
            cells.resize(static_cast<std::size_t>(newLines) + 1);
            scratch.resize(static_cast<std::size_t>(newLines) + 1);
        }
        for (int l = 1; l <= lines; ++l) allocateLinePair(l);
    } else {
        // The heap must keep this much free after each line: 80 columns leave 9,320 bytes.
        const std::size_t reserve = static_cast<std::size_t>(width) * 4 + 9000;
        do {
            ++lines;
            allocateLinePair(lines);
        } while (platform::heap::largestFree() >= reserve && lines != kMaxCanvasLines);
    }
    sizePicture();
}

void Document::sizePicture() {
    // An unset (all-zero) picture size becomes the blank picture size, then is clamped to the
    // canvas.
    if (file.picture == PictureSize{}) file.picture = blankPicture();
    keepPictureInCanvas();
}

void Document::allocateGrowing(int newWidth, int newLines) {
    width = newWidth;
    lines = 0;
    sizedByMemory = false;
    grows = true;
    grow(newLines);
}

void Document::grow(int newLines) {
    if (newLines <= lines) return;
    // Past the heap's budget before the table grows for it.
    if (lineMemory == LineMemory::Machine &&
        static_cast<std::size_t>(newLines - lines) * lineBytes(width) > platform::heap::largestFree())
        throw std::bad_alloc();
    const auto size = static_cast<std::size_t>(newLines) + 1;
    if (cells.size < size) {
        // Doubling, so that a picture read line by line costs few moves.
        const std::size_t room = std::max(size, cells.size * 2);
        cells.resize(room);
        scratch.resize(room);
    }
    while (lines < newLines) {
        const int l = lines + 1;
        cells.line[l] = blankLine(width, lineMemory);
        // Scratch entries share the picture's line, so release frees it only once.
        scratch.line[l] = cells.line[l];
        lines = l;
    }
}

void Document::release() {
    // Limits the count to the table's entries, since lines can exceed the table only where no
    // lines were allocated.
    const int count = std::min<int>(lines, static_cast<int>(cells.size) - 1);
    for (int l = 1; l <= count; ++l) {
        if (scratch.line[l] != cells.line[l]) releaseLine(scratch.line[l], width, lineMemory);
        releaseLine(cells.line[l], width, lineMemory);
        cells.line[l] = nullptr;
        scratch.line[l] = nullptr;
    }
    // A table grown past the standard maximum goes back to kMaxCanvasLines + 1 entries.
    if (cells.size > kMaxCanvasLines + 1) {
        cells.resize(kMaxCanvasLines + 1);
        scratch.resize(kMaxCanvasLines + 1);
    }
    grows = false;
}

void Document::clear() {
    if (lines < 1) return;
    std::fill_n(cells.line[1], width, blankCell);
    for (int l = 2; l <= lines; ++l) std::copy_n(cells.line[1], width, cells.line[l]);
}

int Document::lastUsedLine() const {
    for (int l = lines; l >= 1; --l)
        if (std::any_of(cells[l], cells[l] + width, [](Cell c) { return c != blankCell; })) return l;
    return 0;
}

int Document::lastUsedColumn() const {
    int last = 0;
    for (int l = 1; l <= lines; ++l)
        for (int c = width; c > last; --c)
            if (cells[l][c - 1] != blankCell) {
                last = c;
                break;
            }
    return last;
}

void Document::growPicture(int column, int line) {
    // Cells outside the canvas leave the picture size as it is.
    if (column < 1 || column > width || line < 1 || line > lines) return;
    PictureSize& picture = file.picture;
    picture.width = std::max(picture.width, column);
    picture.height = std::max(picture.height, line);
}

void Document::keepPictureInCanvas() {
    PictureSize& picture = file.picture;
    picture.width = std::clamp(picture.width, 0, width);
    picture.height = std::clamp(picture.height, 0, lines);
}

// The full canvas width, and kBlankPictureLines lines or fewer when the canvas is shorter.
PictureSize Document::blankPicture() const { return {width, std::min(kBlankPictureLines, lines)}; }
