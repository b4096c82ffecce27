#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>

// The points of lines, rectangles and ellipses on a grid of pixels or cells,
// handed to plot(x, y) one by one. Each point is plotted once; the caller
// clips to the canvas.

// A straight line from (x0, y0) to (x1, y1), both ends included, without gaps
// (each point touches the one before at a side or a corner).
template <class Plot>
void plotLine(int x0, int y0, int x1, int y1, Plot&& plot) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        plot(x0, y0);
        if (x0 == x1 && y0 == y1) return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// The rectangle with corners (x0, y0) and (x1, y1), in any order: its border
// or, filled, every point inside it as well.
template <class Plot>
void plotRectangle(int x0, int y0, int x1, int y1, bool filled, Plot&& plot) {
    const int left = std::min(x0, x1), right = std::max(x0, x1);
    const int top = std::min(y0, y1), bottom = std::max(y0, y1);
    for (int y = top; y <= bottom; ++y) {
        if (filled || y == top || y == bottom) {
            for (int x = left; x <= right; ++x) plot(x, y);
        } else {
            plot(left, y);
            if (right != left) plot(right, y);
        }
    }
}

// The ellipse inside the rectangle with corners (x0, y0) and (x1, y1): on each
// row the points whose centres lie inside it, the middle row (two rows when
// the height is even) always the whole width and every row at least its
// middle point, so the ellipse touches all four sides of its rectangle.
// Filled, every such point; as an outline, those whose row neighbour above or
// below is outside, and each row's ends (closed, without gaps). Symmetric
// about both axes of the rectangle; one point wide or high it is a line.
template <class Plot>
void plotEllipse(int x0, int y0, int x1, int y1, bool filled, Plot&& plot) {
    const int left = std::min(x0, x1), right = std::max(x0, x1);
    const int top = std::min(y0, y1), bottom = std::max(y0, y1);
    // In doubled units about the centre: a point (x, y) is inside when
    // (dx / w)^2 + (dy / h)^2 <= 1 with dx = 2x - (left + right), w the width.
    const std::int64_t w = right - left + 1, h = bottom - top + 1;
    const auto inside = [&](int x, int y) {
        const std::int64_t dx = 2 * std::int64_t{x} - (left + right);
        const std::int64_t dy = 2 * std::int64_t{y} - (top + bottom);
        return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
    };
    const int middle = (left + right + 1) / 2;   // the right one of two middle points
    // The last point of the row's span; the first is its mirror image.
    const auto spanEnd = [&](int y) {
        const int dy = 2 * y - (top + bottom);
        if (dy >= -1 && dy <= 1) return right;
        int x = middle;
        while (x < right && inside(x + 1, y)) ++x;
        return x;
    };
    int previousEnd = -1;   // the row above's span end (none above the top)
    int end = spanEnd(top);
    for (int y = top; y <= bottom; ++y) {
        const int nextEnd = y < bottom ? spanEnd(y + 1) : -1;
        const int from = left + right - end;
        for (int x = from; x <= end; ++x) {
            const int reach = std::max(x, left + right - x);   // the point or its mirror, right of the middle
            if (filled || x == from || x == end || reach > previousEnd || reach > nextEnd) plot(x, y);
        }
        previousEnd = end;
        end = nextEnd;
    }
}
