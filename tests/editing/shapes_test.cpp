/*
 * Checks the shape plotters by letting them plot into a character grid and comparing it with the
 * expected picture. Grid hands out a plotter callback that marks each point, so a point plotted
 * twice shows, and a point off the grid throws from at() and fails the test. One table test covers
 * lines, rectangles and ellipses, filled and outlined, with ends given in either order; a second
 * checks large ellipse outlines for mirror symmetry, no double points and closedness.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "editing/shapes.h"

namespace {

// The points plotted into a grid of '.', each as '#' (a point plotted twice
// shows as '2').
class Grid {
public:
    // Holds height rows of width '.' each; rows_[y][x] is the point x, y.
    Grid(int width, int height) : rows_(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.')) {}
    auto plotter() {
        // The lambda keeps a pointer to this grid, so the grid must outlive it; at() throws
        // std::out_of_range for points off the grid.
        return [this](int x, int y) {
            char& c = rows_.at(static_cast<std::size_t>(y)).at(static_cast<std::size_t>(x));
            c = c == '.' ? '#' : '2';
        };
    }
    const std::vector<std::string>& rows() const { return rows_; }

private:
    std::vector<std::string> rows_;
};

struct ShapeCase {
    const char* name;
    char shape;   // 'L' line, 'R' rectangle, 'E' ellipse
    bool filled;
    // Two corners or ends, in the order given to the plotter.
    int x0, y0, x1, y1;
    std::vector<std::string> expected;
};

TEST(Shapes, PlotEachPointOnceAsTheTableShows) {
    const ShapeCase cases[] = {
        {"shallow line", 'L', false, 0, 0, 7, 2, {"##......", "..####..", "......##"}},
        {"steep line drawn backwards", 'L', false, 1, 3, 0, 0, {"#.", "#.", ".#", ".#"}},
        {"one point", 'L', false, 1, 1, 1, 1, {"...", ".#.", "..."}},
        {"rectangle outline, corners in any order", 'R', false, 4, 3, 0, 0,
         {"#####", "#...#", "#...#", "#####"}},
        {"filled rectangle", 'R', true, 1, 0, 3, 1, {".###.", ".###."}},
        {"rectangle one column wide", 'R', false, 1, 0, 1, 2, {".#.", ".#.", ".#."}},
        {"ellipse outline touches its four sides", 'E', false, 0, 0, 8, 4,
         {"..#####..", "##.....##", "#.......#", "##.....##", "..#####.."}},
        {"filled ellipse", 'E', true, 0, 0, 8, 4,
         {"..#####..", "#########", "#########", "#########", "..#####.."}},
        {"flat ellipse of even height reaches both ends", 'E', false, 0, 0, 9, 1,
         {"##########", "##########"}},
        {"tall thin ellipse keeps its top and bottom", 'E', false, 0, 0, 1, 7,
         {"##", "##", "##", "##", "##", "##", "##", "##"}},
        {"ellipse of one point", 'E', true, 0, 0, 0, 0, {"#"}},
    };
    for (const ShapeCase& c : cases) {
        // The grid is sized from the expected picture, so a shape that spills past it throws.
        const int width = static_cast<int>(c.expected[0].size()), height = static_cast<int>(c.expected.size());
        Grid grid(width, height);
        if (c.shape == 'L')
            plotLine(c.x0, c.y0, c.x1, c.y1, grid.plotter());
        else if (c.shape == 'R')
            plotRectangle(c.x0, c.y0, c.x1, c.y1, c.filled, grid.plotter());
        else
            plotEllipse(c.x0, c.y0, c.x1, c.y1, c.filled, grid.plotter());
        EXPECT_EQ(grid.rows(), c.expected) << c.name;
    }
}

// An outline is closed: every point has a neighbour on the outline on either
// side (8-connected), and the shape is the same mirrored.
TEST(Shapes, LargeEllipseOutlinesAreClosedAndSymmetric) {
    // The sizes mix even and odd widths and heights, and flat and tall shapes.
    for (const auto& [w, h] : {std::pair{160, 49}, std::pair{31, 90}, std::pair{12, 11}}) {
        Grid grid(w, h);
        plotEllipse(0, 0, w - 1, h - 1, false, grid.plotter());
        const auto& rows = grid.rows();
        for (int y = 0; y < h; ++y) {
            const std::string& row = rows[static_cast<std::size_t>(y)];
            // Each row must read the same reversed and match its mirror row counted from the
            // bottom.
            EXPECT_EQ(row, std::string(row.rbegin(), row.rend())) << w << "x" << h << " row " << y;
            EXPECT_EQ(row, rows[static_cast<std::size_t>(h - 1 - y)]) << w << "x" << h << " row " << y;
            EXPECT_EQ(row.find('2'), std::string::npos);
            for (int x = 0; x < w; ++x) {
                if (row[static_cast<std::size_t>(x)] != '#') continue;
                int neighbours = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        // Counts only neighbours inside the grid, skipping the point itself.
                        if ((dx || dy) && nx >= 0 && nx < w && ny >= 0 && ny < h &&
                            rows[static_cast<std::size_t>(ny)][static_cast<std::size_t>(nx)] == '#')
                            ++neighbours;
                    }
                EXPECT_GE(neighbours, 2) << w << "x" << h << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
