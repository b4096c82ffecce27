/*
 * Flood-fills a 4-connected region of the picture, clamped to the canvas, either of whole cells
 * equal to the one picked or of half-block pixels of one colour, two per cell. Each fill builds a
 * predicate for its kind, lets findRegion mark the region in a flag grid of its own size, and only
 * then writes the marked cells, so writing never disturbs the search. Both return how many cells
 * or pixels changed, and 0 when the start lies outside the picture or nothing would change.
 */
#include "editing/flood_fill.h"
#include <algorithm>
#include <cstdint>
#include <vector>
#include "core/canvas.h"
#include "editing/half_block.h"

namespace {

// Marks the 4-connected region of points for which same(x, y) holds, starting
// at (x, y), in a width x height grid of flags: spans of a row at a time, the
// rows above and below searched for new spans, pending spans on a list.
template <class Same>
std::vector<std::uint8_t> findRegion(int width, int height, int x, int y, Same same) {
    std::vector<std::uint8_t> marked(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    const auto at = [&](int px, int py) -> std::uint8_t& {
        return marked[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)];
    };
    struct Seed { int x, y; };
    std::vector<Seed> pending{{x, y}};
    while (!pending.empty()) {
        const Seed seed = pending.back();
        pending.pop_back();
        // Seeds can be pushed twice; one already marked, or not matching, is dropped here.
        if (at(seed.x, seed.y) || !same(seed.x, seed.y)) continue;
        int from = seed.x, to = seed.x;
        while (from > 0 && !at(from - 1, seed.y) && same(from - 1, seed.y)) --from;
        while (to < width - 1 && !at(to + 1, seed.y) && same(to + 1, seed.y)) ++to;
        for (int px = from; px <= to; ++px) at(px, seed.y) = 1;
        // Only the columns under the span are searched above and below; cells beyond it are
        // reached from the spans found there. A span 3..9 over matches at 3..4 and 7..9 pushes
        // seeds at 3 and 7.
        for (const int row : {seed.y - 1, seed.y + 1}) {
            if (row < 0 || row >= height) continue;
            bool inRun = false;   // one seed per run of candidates
            for (int px = from; px <= to; ++px) {
                const bool candidate = !at(px, row) && same(px, row);
                if (candidate && !inRun) pending.push_back({px, row});
                inRun = candidate;
            }
        }
    }
    return marked;
}

// The part of the canvas a fill works on: the picture (which never passes
// the canvas).
int fillColumns() { return std::clamp<int>(editorPage.file.picture.width, 0, canvasWidth); }
// A picture of width or height 0 makes every start fail the bounds checks.
int fillLines() { return std::clamp<int>(editorPage.file.picture.height, 0, canvasLines); }

}  // namespace

int fillPixels(int x, int y, int colour, bool keepText, Halves halves) {
    const bool sides = halves == Halves::LeftRight;
    const int columns = fillColumns(), lines = fillLines();
    // Side-by-side halves give 2 pixels per cell across, top and bottom halves 2 per cell down: an
    // 80x25 picture is 160x25 or 80x50 pixels.
    const int width = sides ? 2 * columns : columns, height = sides ? lines : 2 * lines;
    if (x < 0 || x >= width || y < 0 || y >= height) return 0;
    const int target = pixelAt(x, y, halves);
    colour &= 0x0F;
    // A negative target, as pixelAt reports it, or one already in the new colour, fills nothing.
    if (target < 0 || target == colour) return 0;
    const auto cellAt = [&](int px, int py) -> Cell& {
        return sides ? canvas.line[py + 1][px / 2] : canvas.line[py / 2 + 1][px];
    };
    // With keepText, a start on a text cell fills nothing.
    if (keepText && !isPixelCell(cellAt(x, y), halves)) return 0;
    const bool ice = editorState.iceColors != 0;
    // The colours of every pixel, read once: the region is searched on the
    // page as it was. A cell kept as text stands in the search as a colour
    // no pixel has.
    constexpr std::uint8_t kKept = 0xFF;
    std::vector<std::uint8_t> colours(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto index = [&](int px, int py) {
        return static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px);
    };
    for (int line = 0; line < lines; ++line) {
        const Cell* cells = canvas.line[line + 1];
        for (int column = 0; column < columns; ++column) {
            const bool kept = keepText && !isPixelCell(cells[column], halves);
            const HalfColours pair = halfColours(cells[column], ice, halves);
            const std::size_t first = sides ? index(2 * column, line) : index(column, 2 * line);
            // The second half lies in the next pixel across, or one full pixel row down.
            const std::size_t second = sides ? first + 1 : first + static_cast<std::size_t>(width);
            colours[first] = kept ? kKept : pair.upper;
            colours[second] = kept ? kKept : pair.lower;
        }
    }
    const auto same = [&](int px, int py) { return colours[index(px, py)] == target; };
    const std::vector<std::uint8_t> marked = findRegion(width, height, x, y, same);
    int changed = 0;
    for (int line = 0; line < lines; ++line) {
        Cell* cells = canvas.line[line + 1];
        for (int column = 0; column < columns; ++column) {
            const std::size_t first = sides ? index(2 * column, line) : index(column, 2 * line);
            const std::size_t second = sides ? first + 1 : first + static_cast<std::size_t>(width);
            const bool one = marked[first] != 0, two = marked[second] != 0;
            if (!one && !two) continue;
            // An unfilled half keeps its snapshotted colour.
            HalfColours pair{colours[first], colours[second]};
            if (one) pair.upper = static_cast<std::uint8_t>(colour);
            if (two) pair.lower = static_cast<std::uint8_t>(colour);
            cells[column] = cellForHalves(pair, ice, one ? 0 : 1, halves);
            // The count is of pixels, so a cell filled in both halves adds 2.
            changed += int{one} + int{two};
        }
    }
    return changed;
}

int fillCells(int column, int line, Cell with) {
    const int width = fillColumns(), lines = fillLines();
    if (column < 1 || column > width || line < 1 || line > lines) return 0;
    const Cell target = canvasCell(column, line);
    if (target == with) return 0;
    // Whole cells are compared, character and attribute together, on the live canvas, which
    // findRegion only reads.
    const auto same = [&](int px, int py) { return canvas.line[py + 1][px] == target; };
    // The 1-based column and line turn into the 0-based grid findRegion uses.
    const std::vector<std::uint8_t> marked = findRegion(width, lines, column - 1, line - 1, same);
    int changed = 0;
    for (int l = 0; l < lines; ++l) {
        Cell* cells = canvas.line[l + 1];
        const std::uint8_t* flags = &marked[static_cast<std::size_t>(l) * static_cast<std::size_t>(width)];
        for (int c = 0; c < width; ++c)
            if (flags[c]) {
                cells[c] = with;
                ++changed;
            }
    }
    return changed;
}
