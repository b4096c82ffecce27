#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "console/canvas_view.h"
#include "core/paint_state.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "program/command_dispatch.h"
#include "program/main_loop.h"
#include "save_dialog_fixture.h"

namespace {

// A binary PPM as the headless host's raster writes it.
struct Ppm {
    int width = 0, height = 0;
    std::string rgb;
    // The RGB bytes of the 9 x 16 dots of text cell (column, row), from 1.
    std::string cell(int column, int row) const {
        std::string dots;
        for (int y = 0; y < 16; ++y)
            dots += rgb.substr(static_cast<std::size_t>(((row - 1) * 16 + y) * width + (column - 1) * 9) * 3, 27);
        return dots;
    }
};

Ppm readPpm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    int maximum = 0;
    Ppm ppm;
    in >> magic >> ppm.width >> ppm.height >> maximum;
    in.get();
    ppm.rgb = bytes.substr(static_cast<std::size_t>(in.tellg()));
    return ppm;
}

// The grid and guides show on the window's raster and never in a save: the
// page saved with them shown and hidden gives the same bytes, free of their
// line characters.
TEST_F(SaveDialogTest, GridAndGuidesShowOnTheRasterAndNeverInASave) {
    keyHandlers = KeyHandlers{};
    installEditingHandlers();
    computeLayout();
    std::istringstream in(R"(
        text Hi
        key alt-0
        text 2          # the guides and a 4 x 8 grid
        raster shown.ppm
        key alt-s
        key enter       # ANSI
        key enter       # no preparation
        text SHOWN
        key enter
        key space
        key alt-0
        key enter       # hidden
        raster hidden.ppm
        key alt-s
        key enter
        key enter
        text HIDDEN
        key enter
        key space
    )");
    platform::setHost(platform::makeHeadlessHost(platform::parseScript(in)));
    EXPECT_THROW(for (;;) mainLoopPass(), platform::HostClosed);
    EXPECT_FALSE(paintSettings.aidsShown);
    const Ppm shown = readPpm(readFile(path("shown.ppm"))), hidden = readPpm(readFile(path("hidden.ppm")));
    ASSERT_EQ(shown.width, 720);
    ASSERT_EQ(hidden.width, 720);
    const int top = layout.canvasTop;   // the window's first row on the screen
    EXPECT_EQ(shown.cell(1, top), hidden.cell(1, top)) << "the H in front of the grid";
    EXPECT_NE(shown.cell(3, top), hidden.cell(3, top)) << "the grid's first line";
    EXPECT_NE(shown.cell(5, top + 4), hidden.cell(5, top + 4)) << "a grid column";
    EXPECT_EQ(shown.cell(6, top + 4), hidden.cell(6, top + 4)) << "inside a box";
    const std::string withAids = readFile(path("SHOWN.ANS")), without = readFile(path("HIDDEN.ANS"));
    ASSERT_FALSE(withAids.empty());
    EXPECT_EQ(withAids, without);
    for (const char ch : {'\xB3', '\xC4', '\xC5'}) EXPECT_EQ(withAids.find(ch), std::string::npos) << int{ch};
}

}  // namespace
