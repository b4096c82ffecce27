/*
 * Drives the tab stop editor, which draws a ruler on row 24 over the picture and a prompt on row
 * 25 showing the cursor's column. tabStops holds one flag for each of 160 columns, while the ruler
 * shows 80 columns at a time. The letters E, S, C, V, R and I, in either case, erase, set, clear,
 * invert, reset and step stops. Tests check tabStops, the ruler read back from saved screens, the
 * block on disk, and the bottom-row messages about where settings went or why they were not saved.
 */
#include "settings/tab_editor.h"
#include <sys/resource.h>
#include <algorithm>
#include <csignal>
#include "console/dialog_loop.h"
#include "console/text_helpers.h"
#include "settings_dialog_fixture.h"

namespace {

using TabEditorTest = SettingsDialogTest;

constexpr std::uint16_t kShiftTab = 0x0F00, kTab = 0x0F09, kHome = 0x47E0, kEnd = 0x4FE0, kIns = 0x52E0,
                        kDel = 0x53E0;

std::vector<int> stops() {
    // All 160 columns are scanned whatever the canvas width; any non-zero byte counts as a stop.
    std::vector<int> columns;
    for (int c = 1; c <= 160; ++c)
        if (tabStops[c - 1]) columns.push_back(c);
    return columns;
}

std::vector<int> everyFrom(int first, int step, int last) {
    std::vector<int> columns;
    // Inclusive: everyFrom(1, 8, 153) gives 1, 9, … 153, twenty columns.
    for (int c = first; c <= last; c += step) columns.push_back(c);
    return columns;
}

// The ruler as the dialog showed it: 'T' for a stop, '-' for none.
std::string ruler(const std::vector<Cell>& screen, int row = 24) {
    std::string cells;
    for (int x = 1; x <= 80; ++x) {
        // The saved screen is 80 cells wide and row is 1-based; characters other than the two
        // ruler marks become '?', so stray text fails the comparison.
        const std::uint8_t ch = screen[static_cast<std::size_t>((row - 1) * 80 + x - 1)].ch;
        cells += ch == 254 ? 'T' : ch == 196 ? '-' : '?';
    }
    return cells;
}

std::string rulerWithStops(std::initializer_list<int> cells) {
    std::string expected(80, '-');
    for (int c : cells) expected[static_cast<std::size_t>(c - 1)] = 'T';
    return expected;
}

// After R the stops are every eighth column across all 160, while the 80-column ruler shows the
// first ten.
TEST_F(TabEditorTest, ResetShowsEveryEighthColumnOnBothWidths) {
    makeCanvas(80, 100);
    feedText("R");
    feed({kEsc});
    run(editTabStops);
    EXPECT_EQ(stops(), everyFrom(1, 8, 153));
    EXPECT_EQ(ruler(lastScreen()), rulerWithStops({1, 9, 17, 25, 33, 41, 49, 57, 65, 73}));
    // The prompt pads the column number to three cells before the "1".
    EXPECT_EQ(savedText(lastScreen(), 1, 25, 4), "(\xFA\xFA" "1");
    EXPECT_EQ(savedAttr(lastScreen(), 4, 25), 13);
    EXPECT_EQ(savedAttr(lastScreen(), 2, 25), 5);
    EXPECT_EQ(savedText(lastScreen(), 5, 25, 17), ")  Move using \x1D A");
    EXPECT_EQ(redrawRequest, FullRedraw);

    freeCanvas();
    // On a 160-column canvas End moves to column 160, so the ruler shows 81 to 160 and stops 81,
    // 89, … 153 fall at ruler positions 1, 9, … 73.
    makeCanvas(160, 50);
    feedText("r");
    feed({kEnd, kEsc});
    run(editTabStops);
    EXPECT_EQ(ruler(lastScreen()), rulerWithStops({1, 9, 17, 25, 33, 41, 49, 57, 65, 73}))
        << "after End the ruler shows columns 81 to 160: stops 81 to 153";
    EXPECT_EQ(savedText(lastScreen(), 2, 25, 3), "160");
}

TEST_F(TabEditorTest, KeysInEitherCaseChangeTheStops) {
    const struct {
        const char* keys;
        std::vector<int> expected;
    } cases[] = {
        {"ES", {40}},                            // erase all, set at the cursor
        {"es", {40}},
        {"RC", everyFrom(1, 8, 153)},            // 40 is no stop: clear changes nothing
        {"rSc", everyFrom(1, 8, 153)},
        {"EV", everyFrom(1, 1, 160)},            // invert after erase sets all 160
        {"ev", everyFrom(1, 1, 160)},
        {"EVC", [] { auto all = everyFrom(1, 1, 160); all.erase(all.begin() + 39); return all; }()},
        {"E ", {}},                              // space clears and moves right
        {"EVSI5\r", [] { auto all = everyFrom(1, 1, 160); return all; }()},
        {"Ei5\r", everyFrom(40, 5, 80)},
        {"EI41\r", {40}},                        // 41 columns from 40 to 80: one stop
        {"EI42\r", {}},                          // beyond the room: nothing
        {"EI0\r", {}},
    };
    for (const auto& c : cases) {
        // A fresh canvas per case, freed at the end of the pass.
        makeCanvas(80, 50);
        viewport.cursorX = 40;
        std::fill(std::begin(tabStops), std::end(tabStops), std::uint8_t{0});
        feedText(c.keys);
        feed({kEsc});
        run(editTabStops);
        EXPECT_EQ(stops(), c.expected) << c.keys;
        freeCanvas();
    }
}

// The room is 80 − 10 + 1 = 71 columns, shown in the prompt, and I10 sets 10, 20, … 80.
TEST_F(TabEditorTest, IncrementFromColumnTenOffersSeventyOneColumns) {
    makeCanvas(80, 50);
    viewport.cursorX = 10;
    feedText("EI10");
    feed({kEnter, kEsc});
    run(editTabStops);
    EXPECT_EQ(stops(), everyFrom(10, 10, 80));
    const SettingsBlock written = blockOnDisk();
    EXPECT_EQ(std::vector<std::uint8_t>(written.tabStops, written.tabStops + 160),
              std::vector<std::uint8_t>(tabStops, tabStops + 160))
        << "leaving writes the stops into the settings block";
    const auto& asking = feeder->screens[2];  // while the increment is typed
    EXPECT_EQ(savedText(asking, 5, 25, 26), ")  Enter increment (1-71):");
    EXPECT_EQ(savedAttr(asking, 25, 25), 15);
    EXPECT_EQ(savedText(lastScreen(), 5, 25, 9), ")  Move u") << "the normal prompt comes back";
}

// The cursor starts on 40 with no stops: Tab goes to the last column and Shift+Tab to column 1;
// Ins then two Backspaces end on 38, and Left, Ins, Right, Right, Shift+Tab return to the stop set
// at 39.
TEST_F(TabEditorTest, MovingAndTabbingAcrossTheCanvas) {
    const struct {
        int width;
        std::vector<std::uint16_t> keys;
        int column;
    } cases[] = {
        {80, {kTab}, 80},                 // no stop to the right: the last column
        {160, {kTab}, 160},
        {160, {kShiftTab}, 1},            // none to the left: column 1
        {80, {kEnd, kShiftTab}, 1},
        {160, {kHome, kIns, kEnd, kShiftTab}, 1},
        {160, {kLeft, kIns, kRight, kRight, kShiftTab}, 39},
        {80, {kHome, kLeft, kLeft}, 1},
        {160, {kEnd, kRight}, 160},
        {80, {kIns, kBackspace, kBackspace}, 38},
    };
    for (const auto& c : cases) {
        makeCanvas(c.width, 50);
        viewport.cursorX = 40;
        std::fill(std::begin(tabStops), std::end(tabStops), std::uint8_t{0});
        feeder->keys.assign(c.keys.begin(), c.keys.end());
        feed({kEsc});
        // Cleared after the keys are queued so that lastScreen belongs to this case.
        feeder->screens.clear();
        run(editTabStops);
        // The prompt's column is right-aligned in three cells with the same fill that padLeft uses
        // here.
        EXPECT_EQ(savedText(lastScreen(), 2, 25, 3), padLeft(numberText(c.column), 3, '\xFA')) << c.column;
        EXPECT_EQ(viewport.cursorX, 40) << "the editor's own cursor stays";
        freeCanvas();
    }
}

// The cursor starts on column 9, a stop after R; afterwards only that stop, the second in the
// list, is gone.
TEST_F(TabEditorTest, DeleteAndBackspaceClear) {
    makeCanvas(80, 50);
    viewport.cursorX = 9;
    feedText("R");
    feed({kDel, kRight, kBackspace, kBackspace, kEsc});
    run(editTabStops);
    auto expected = everyFrom(1, 8, 153);
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(stops(), expected);
}

// With the cursor moved to 82, the picture is drawn two columns to the left, so canvas columns 81
// and 82 appear at screen columns 79 and 80; scrollX is left unchanged.
TEST_F(TabEditorTest, ThePictureScrollsWithTheRuler) {
    makeCanvas(160, 50);
    canvasCell(81, 1).ch = 'X';
    canvasCell(82, 1).ch = 'Y';
    viewport.cursorX = 80;
    feed({kRight, kRight, kEsc});
    run(editTabStops);
    EXPECT_EQ(savedText(lastScreen(), 79, 1, 2), "XY");
    EXPECT_EQ(savedText(lastScreen(), 2, 25, 3), "\xFA" "82");
    EXPECT_EQ(viewport.scrollX, 0);
}

// Indexes 4 and 5 are columns 5 and 6, holding 7 and 255; inverting turns both off as it would a
// 1, and turns on the 0 at column 7.
TEST_F(TabEditorTest, StopsFromADamagedBlockCountAsOneOrZero) {
    makeCanvas(80, 50);
    std::fill(std::begin(tabStops), std::end(tabStops), std::uint8_t{0});
    tabStops[4] = 7;
    tabStops[5] = 255;
    feedText("V");
    feed({kEsc});
    run(editTabStops);
    EXPECT_EQ(tabStops[4], 0);
    EXPECT_EQ(tabStops[5], 0);
    EXPECT_EQ(tabStops[6], 1);
}

TEST_F(TabEditorTest, ASettingsBlockThatCannotBeWrittenIsReported) {
    makeCanvas(80, 50);
    // The path points into a directory that does not exist, so the block cannot be written.
    platform::dos::setOwnExecutable((dir.path / "gone" / "tessary").string());
    feedText("E");
    // Esc leaves and tries the write; the Enter is for the message, which waits for a key.
    feed({kEsc, kEnter});
    run(editTabStops);
    EXPECT_EQ(stops(), std::vector<int>{}) << "the stops stay in effect for the run";
    EXPECT_EQ(savedText(lastScreen(), 1, 25, 20), "Settings not saved, ");
    EXPECT_NE(screenText(1, 25, 80).find("No such file or directory"), std::string::npos);
    EXPECT_TRUE(feeder->keys.empty()) << "the line stays until a key is pressed";
}

// A path too long for the row gives up its start, never the reason (a full
// disk, here a file-size limit).
TEST_F(TabEditorTest, ALongPathLeavesTheReasonInView) {
    // A 60-character directory name makes the program's path longer than a row.
    makeCanvas(80, 50);
    const auto deep = dir.path / std::string(60, 'd');
    std::filesystem::create_directories(deep);
    platform::dos::setOwnExecutable(test_files::copyProgram(deep).string());
    feedText("E");
    feed({kEsc, kEnter});
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    // With the file-size limit at 4096 bytes, writing into the program copy fails with "File too
    // large"; SIGXFSZ is ignored so the write returns an error instead of ending the test process.
    small.rlim_cur = 4096;
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    run(editTabStops);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, SIG_DFL);
    // The words on the row above, the reason below them.
    EXPECT_EQ(screenText(1, 24, 39), "Settings not saved, kept for this run: ");
    const std::string line = screenText(1, 25, 80);
    EXPECT_EQ(line.substr(0, 32), "writing the settings block into ");
    // The row still holds the character \xAE and ends with the file name and the reason, so what
    // gives way is the path's start.
    EXPECT_NE(line.find("\xAE"), std::string::npos) << line;
    EXPECT_NE(line.find("/tessary: File too large"), std::string::npos) << line;
}

}  // namespace

namespace {

// Where the dialog's settings went, told on the bottom row once the editor's
// screen is back: the program file while it can be written; the user's own
// file (the program's bytes kept) once the program is read-only, as a
// system-wide install is; nothing when nothing changed.
TEST_F(TabEditorTest, TheEditorSaysWhereTheSettingsWentAReadOnlyProgramKeepsItsBytes) {
    // runScript goes through the editor's main loop with Alt+T. E erases the stops and is written
    // into the program copy. With the program read-only, R goes to a file of exactly
    // kSettingsBlockSize bytes under the config home while the program's bytes stay the same. A
    // visit with no change writes nothing.
    makeCanvas(80, 50);
    const test_files::ConfigHome home(dir.path / "config");
    ASSERT_TRUE(readSettingsBlock());
    // Row 24 without its trailing spaces.
    auto told = [] { return screenText(1, 24, 80).substr(0, screenText(1, 24, 80).find_last_not_of(' ') + 1); };

    runScript("key alt-t\ntext E\nkey esc");
    EXPECT_EQ(told(), "Settings saved in the program file " + std::filesystem::canonical(program).string());
    EXPECT_EQ(blockOnDisk().tabStops[0], 0);

    test_files::makeReadOnly(program);
    const auto original = test_files::readBytes(program);
    runScript("key alt-t\ntext R\nkey esc");
    EXPECT_EQ(told(), "Settings saved in your own file " + home.settingsFile().string());
    EXPECT_EQ(test_files::readBytes(program), original);
    const auto own = test_files::readBytes(home.settingsFile());
    ASSERT_EQ(own.size(), static_cast<std::size_t>(kSettingsBlockSize));
    // Index 8 is column 9, a stop again after R.
    EXPECT_EQ(reinterpret_cast<const SettingsBlock*>(own.data())->tabStops[8], 1) << "every eighth column again";

    runScript("key alt-t\nkey esc");
    EXPECT_EQ(told(), "") << "nothing changed, nothing written, nothing to tell";
}

// A change made to the page from outside while the ruler is open shows in the
// window above it at once, the ruler and its prompt drawn again over it.
TEST_F(TabEditorTest, APageChangedFromOutsideIsDrawnAgainUnderTheOpenRuler) {
    makeCanvas(80, 100);
    bool changed = false;
    // The hook changes cell (3, 2) once, when only Esc is left, that is after kRight was handed
    // over, and returns true to report the change.
    setOutsideEvents([&] {
        if (changed || feeder->keys.size() != 1) return false;
        canvasCell(3, 2) = Cell{'X', 0x1E};  // after the first key was handed over
        changed = true;
        return true;
    });
    feed({kRight, kEsc});
    run(editTabStops);
    // One screen before kRight and one before Esc, the second drawn after the outside change.
    ASSERT_EQ(feeder->screens.size(), 2u);
    const int row = layout.canvasTop + 1;
    EXPECT_NE(savedText(feeder->screens[0], 3, row, 1), "X");
    EXPECT_EQ(savedText(lastScreen(), 3, row, 1), "X");
    EXPECT_EQ(savedAttr(lastScreen(), 3, row), 0x1E);
    EXPECT_EQ(savedText(lastScreen(), 5, 25, 17), ")  Move using \x1D A");
    EXPECT_EQ(ruler(lastScreen()), ruler(feeder->screens[0]));
}

}  // namespace
