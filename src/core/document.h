#pragma once
#include <cstddef>
#include <cstdint>
#include "core/limits.h"
#include "core/page_file.h"
#include "core/page_history.h"
#include "core/page_look.h"
#include "core/reference_image.h"
#include "platform/cell.h"

// A picture as the editor and the converter hold it: its cells, its size, its
// scratch twin, its look (palette and font), its file (name, SAUCE record, cut
// mark ...) and its undo history. The editor's current page is one
// (editorPage, core/canvas.h); a conversion gives each file it converts a
// document of its own, so the readers and writers, which take the document
// they work on, can run for several files at once.

// Line tables: entry L (1-based) is line L, width Cells in its own block. An
// editor page has at most kMaxCanvasLines lines; a conversion's document holds
// whole pictures and grows with them (Document::grow), as memory allows.
// A table lives as long as its document (the editor's for the whole run, never
// freed, so that the lines it points to stay reachable however the run ends);
// only resize replaces it.
struct LineTable {
    Cell** line = new Cell*[kMaxCanvasLines + 1]();
    std::size_t size = kMaxCanvasLines + 1;    // entries, line 0 included
    Cell* operator[](int lineNumber) const { return line[lineNumber]; }
    // Room for entries 0..entries-1, the lines kept, new entries empty.
    void resize(std::size_t entries);
};

struct Document {
    std::int32_t width = 0;      // 80 or 160 in the editor, up to 65,535 converting (0 before allocation)
    std::int32_t lines = 0;      // 1 to 1500 in the editor, any number converting (0 before allocation)
    bool sizedByMemory = false;  // allocated with as many lines as memory allows ("MAX")
    bool grows = false;          // a conversion's document: lines are added as a reader needs them
    LineTable cells;
    // The scratch twin: as many lines as the cells, no picture of its own
    // (the owner rule is in core/canvas.h). A growing document has none: its
    // scratch table holds the same lines, so the writers read the picture
    // where it was drawn.
    LineTable scratch;
    PaletteAndFont look{};
    PageFileInfo file;
    ReferenceImage reference;   // the picture to trace under it (the editor's pages)
    // Its undo history, and (the editor's current page only) the shadow its
    // next change is compared with. Written by editing/change_history.
    PageHistory history;
    HistoryShadow shadow;

    // Where the lines come from: the emulated machine's heap, whose budget
    // limits them (the editor's pages, a conversion's documents), or the
    // program's own memory, which the machine does not see (a drawing
    // session's copies of its pictures, as large as the session's pictures
    // are, beside the editor's page). Set before the first line is taken.
    enum class LineMemory { Machine, Program };
    LineMemory lineMemory = LineMemory::Machine;

    // Kept for the whole run: the editor's page, whose lines stay reachable
    // however the run ends (its destructor leaves them).
    enum class Lifetime { Scoped, WholeRun };
    explicit Document(Lifetime lifetime = Lifetime::Scoped) : lifetime_(lifetime) {}
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    // A scoped document's lines go back to the heap and its tables are deleted.
    ~Document();

    // Cell at column (1-based) and line (1-based).
    Cell& cell(int column, int lineNumber) { return cells.line[lineNumber][column - 1]; }
    Cell& scratchCell(int column, int lineNumber) { return scratch.line[lineNumber][column - 1]; }

    // Lines of width cells from the platform heap, blank, with a scratch twin.
    // lines 0: as many as memory allows. The picture is sized (sizePicture).
    void allocate(int width, int lines);
    // Lines of any width and number, no scratch twin of their own; past the
    // heap's budget std::bad_alloc is thrown.
    void allocateGrowing(int width, int lines);
    // Adds blank lines up to `lines` (nothing when it has that many already).
    void grow(int lines);
    // Every line back to the heap (the tables kept, at the editor's size).
    void release();
    // Every cell blank.
    void clear();
    // The last line with a cell other than a blank one, 0 when all are blank.
    int lastUsedLine() const;
    // The last column of any line with a cell other than a blank one, 0 when all are blank.
    int lastUsedColumn() const;

    // The picture (file.picture) grown to take in the cell at (column, line),
    // as far as the canvas reaches; a cell outside the canvas grows nothing.
    void growPicture(int column, int line);
    // The picture brought inside the canvas (after the canvas shrank).
    void keepPictureInCanvas();
    // A picture not sized yet (a page made before the canvas was) gets a
    // blank page's size; any other is brought inside the canvas.
    void sizePicture();
    // The size of a blank page's picture: as wide as the canvas,
    // kBlankPictureLines high (at most the canvas's lines).
    PictureSize blankPicture() const;

private:
    Lifetime lifetime_;
};
