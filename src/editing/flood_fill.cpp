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
        if (at(seed.x, seed.y) || !same(seed.x, seed.y)) continue;
        int from = seed.x, to = seed.x;
        while (from > 0 && !at(from - 1, seed.y) && same(from - 1, seed.y)) --from;
        while (to < width - 1 && !at(to + 1, seed.y) && same(to + 1, seed.y)) ++to;
        for (int px = from; px <= to; ++px) at(px, seed.y) = 1;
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
int fillLines() { return std::clamp<int>(editorPage.file.picture.height, 0, canvasLines); }

}  // namespace

int fillPixels(int x, int y, int colour) {
    const int width = fillColumns(), lines = fillLines(), height = 2 * lines;
    if (x < 0 || x >= width || y < 0 || y >= height) return 0;
    const int target = pixelAt(x, y);
    colour &= 0x0F;
    if (target < 0 || target == colour) return 0;
    const bool ice = editorState.iceColors != 0;
    // The halves of a line's cells, read once: the region is searched on
    // the page as it was.
    std::vector<std::uint8_t> colours(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int line = 0; line < lines; ++line) {
        const Cell* cells = canvas.line[line + 1];
        std::uint8_t* upper = &colours[static_cast<std::size_t>(2 * line) * static_cast<std::size_t>(width)];
        std::uint8_t* lower = upper + width;
        for (int column = 0; column < width; ++column) {
            const HalfColours halves = halfColours(cells[column], ice);
            upper[column] = halves.upper;
            lower[column] = halves.lower;
        }
    }
    const auto same = [&](int px, int py) {
        return colours[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)] == target;
    };
    const std::vector<std::uint8_t> marked = findRegion(width, height, x, y, same);
    int changed = 0;
    for (int line = 0; line < lines; ++line) {
        const std::size_t upperRow = static_cast<std::size_t>(2 * line) * static_cast<std::size_t>(width);
        const std::size_t lowerRow = upperRow + static_cast<std::size_t>(width);
        Cell* cells = canvas.line[line + 1];
        for (int column = 0; column < width; ++column) {
            const bool upper = marked[upperRow + static_cast<std::size_t>(column)] != 0;
            const bool lower = marked[lowerRow + static_cast<std::size_t>(column)] != 0;
            if (!upper && !lower) continue;
            HalfColours halves{colours[upperRow + static_cast<std::size_t>(column)],
                               colours[lowerRow + static_cast<std::size_t>(column)]};
            if (upper) halves.upper = static_cast<std::uint8_t>(colour);
            if (lower) halves.lower = static_cast<std::uint8_t>(colour);
            cells[column] = cellForHalves(halves, ice, upper ? 0 : 1);
            changed += int{upper} + int{lower};
        }
    }
    return changed;
}

int fillCells(int column, int line, Cell with) {
    const int width = fillColumns(), lines = fillLines();
    if (column < 1 || column > width || line < 1 || line > lines) return 0;
    const Cell target = canvasCell(column, line);
    if (target == with) return 0;
    const auto same = [&](int px, int py) { return canvas.line[py + 1][px] == target; };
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
