/*
 * Exercises the editor's per-page undo and redo by driving the real main loop with key scripts and
 * comparing whole-canvas snapshots taken before a command, after it, and after undo and redo.
 * ChangeHistoryTest builds on DialogTest, which installs the VGA and a canvas stored into several
 * extended-memory pages. Each run call installs a fresh headless host for its script. paste
 * temporarily swaps in a terminal host fed through a pipe. Tests read the prompt row through
 * said(), and read the step counts per page number through undoSteps and redoSteps. The budget
 * tests also set historyMemoryBudget and read historyBytes.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "editing/change_history.h"
#include "editing/dialog_fixture.h"
#include "loading/load_file.h"
#include "platform/hosts/headless_host.h"
#include "platform/hosts/terminal_host.h"
#include "platform/input_wait.h"
#include "settings/config_apply.h"
#include "core/page_store.h"

namespace {

// The change history through the real main loop on the headless host: an
// 80 x 30 canvas on the 25-row screen, three pages in extended memory.
class ChangeHistoryTest : public DialogTest {
protected:
    // The base SetUp must come first because it installs the key-feeding host and the VGA. The
    // canvas must exist before makePages, which clears it and stores a copy into each page, so
    // every page starts as 80 x 30.
    void SetUp() override {
        DialogTest::SetUp();
        makeCanvas(80, 30);
        makePages(3);
    }
    // runScript parses the script into a new headless host and calls mainLoopPass until that host
    // throws HostClosed, so each call starts with only its own keys.
    static void run(const std::string& script) { runScript(script); }
    // The prompt row, where undo and redo say what they did.
    static std::string said() { return screenText(1, layout.bottomRow, 30); }
    // Text pasted into the terminal display (a bracketed paste), typed
    // through the real main loop until the display hands over no more keys.
    static void paste(const std::string& text) {
        // The write end is filled here, and the read end becomes the terminal host's keyboard.
        int keyboard[2];
        ASSERT_EQ(pipe2(keyboard, O_CLOEXEC), 0);
        const int screen = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // The text is wrapped in the bracketed-paste start and end sequences.
        const std::string bytes = "\x1b[200~" + text + "\x1b[201~";
        // All the bytes go in one write before the host exists, so the whole paste is already
        // waiting. The 40-line paste is only a few kilobytes, which a pipe buffer holds.
        ASSERT_EQ(write(keyboard[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        platform::setHost(platform::makeTerminalHost(keyboard[0], screen, false));
        // The loop waits up to 20 ms only when nothing is buffered. If the buffer is still empty
        // after that wait, the display has nothing more to give and the loop stops. Otherwise it
        // runs one main-loop pass and checks again.
        for (;;) {
            if (platform::keyboard::buffered() == 0) platform::waitForInput(20);
            if (platform::keyboard::buffered() == 0) break;
            mainLoopPass();
        }
        // The terminal host is dropped before its descriptors are closed, so it never reads from a
        // closed pipe.
        platform::setHost(nullptr);
        for (int fd : {keyboard[0], keyboard[1], screen}) close(fd);
    }
};

TEST_F(ChangeHistoryTest, TypedWordIsOneStepUndoneAndRedoneWithTheCursor) {
    place(5, 3);
    run("text word\nkey ctrl-z");
    EXPECT_EQ(text(3, 5, 8), "    ");
    EXPECT_EQ(column(), 5);
    EXPECT_EQ(line(), 3);
    // The 20-character prefix includes trailing spaces, so it also checks that nothing follows the
    // label.
    EXPECT_EQ(said().substr(0, std::string("Undo: typing        ").size()), "Undo: typing        ");
    run("key ctrl-y");
    EXPECT_EQ(text(3, 5, 8), "word");
    EXPECT_EQ(column(), 9);
    EXPECT_EQ(said().substr(0, std::string("Redo: typing        ").size()), "Redo: typing        ");
    run("key ctrl-y");
    EXPECT_EQ(said().substr(0, std::string("Nothing to redo     ").size()), "Nothing to redo     ");
}

// Nothing between the two words keeps "abcd" as one step. A cursor move or the Insert toggle
// splits it into two, while F1 in between does not. finishChange is called before counting, as in
// the other tests that count right after typing.
TEST_F(ChangeHistoryTest, RunsOfTypingEndAtMovesColoursAndModes) {
    // Each row: what happens between two typed words, and the steps it leaves.
    const struct {
        const char* between;
        int steps;
    } cases[] = {
        {"", 1}, {"key left\n", 2}, {"key ctrl-right\n", 2}, {"key ins\n", 2}, {"key f1\n", 1},
    };
    for (const auto& c : cases) {
        resetChangeHistory();
        clearCanvas();
        place(1, 1);
        run(std::string("text ab\n") + c.between + "text cd");
        finishChange();
        EXPECT_EQ(undoSteps(1), c.steps) << c.between;
    }
}

TEST_F(ChangeHistoryTest, EachEditingCommandIsOneStepRestoringCellsAndCursor) {
    const struct {
        const char* keys;   // run in insert mode from column 4 of line 2
        const char* label;
    } cases[] = {
        {"key del", "delete"},        {"key backspace", "backspace"},
        {"key enter", "enter"},       {"key end\nkey del", "delete"},   // joins line 3 up
        {"key home\nkey backspace", "backspace"},                      // joins line 2 to line 1
        {"key alt-y", "line removal"}, {"key alt-i", "line insertion"},
        {"key alt-left", "column removal"}, {"key alt-right", "column insertion"},
    };
    for (const auto& c : cases) {
        resetChangeHistory();
        clearCanvas();
        put(1, 1, "first");
        put(1, 2, "second");
        put(3, 3, "third");
        editorState.insertMode = 1;
        const std::vector<Cell> before = page();
        place(4, 2);
        run(c.keys);
        const int changedColumn = column(), changedLine = line();
        // Without this check, a command that changed nothing would make the undo comparison pass
        // trivially.
        ASSERT_NE(page(), before) << c.keys;
        const std::vector<Cell> after = page();
        place(70, 20);
        run("key ctrl-z");
        EXPECT_EQ(page(), before) << c.keys;
        // "Undo: " is 6 characters, so for "line removal" the first 18 characters are compared.
        EXPECT_EQ(said().substr(0, 6 + std::string(c.label).size()), std::string("Undo: ") + c.label) << c.keys;
        EXPECT_EQ(line(), 2) << c.keys;
        run("key ctrl-y");
        EXPECT_EQ(page(), after) << c.keys;
        EXPECT_EQ(column(), changedColumn) << c.keys;
        EXPECT_EQ(line(), changedLine) << c.keys;
    }
}

// Pastes with each kind of line break over a full page, one of a few lines
// and one longer than the page: undo walks back to the page as it was, redo
// to the page the paste left, in overwrite and in insert mode.
TEST_F(ChangeHistoryTest, APasteIsUndoneAndRedoneExactly) {
    const char* const breaks[] = {"\r", "\n", "\r\n"};
    for (const int lines : {4, 40}) {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "pasted " + std::to_string(i + 10) + std::string(static_cast<std::size_t>(i % 8 * 10), 'a') +
                    breaks[i % 3];
        text += "\xe2\x96\x91 end";   // a glyph: code page 437's 176
        for (const int insert : {0, 1}) {
            SCOPED_TRACE(std::to_string(lines) + " lines, insert mode " + std::to_string(insert));
            resetChangeHistory();
            for (int l = 1; l <= canvasLines; ++l) put(1, l, std::string(80, static_cast<char>('A' + l % 26)));
            editorState.insertMode = static_cast<std::uint8_t>(insert);
            place(5, 3);
            const std::vector<Cell> before = page();
            paste(text);
            // this-> is needed because the local string named text hides the fixture's text
            // method.
            EXPECT_EQ(this->text(3, 5, 13), "pasted 10");
            EXPECT_EQ(this->text(4, 1, 9), "pasted 11");
            const std::vector<Cell> after = page();
            finishChange();
            // The test counts the steps the paste left instead of assuming one, then requires
            // exactly that many undos to empty the history and that many redos to empty the redo
            // list.
            const int steps = undoSteps(1);
            std::string keys;
            for (int i = 0; i < steps; ++i) keys += "key ctrl-z\n";
            run(keys);
            EXPECT_EQ(undoSteps(1), 0);
            EXPECT_EQ(page(), before);
            keys.clear();
            for (int i = 0; i < steps; ++i) keys += "key ctrl-y\n";
            run(keys);
            EXPECT_EQ(redoSteps(1), 0);
            EXPECT_EQ(page(), after);
        }
    }
}

// The stroke runs right, right, down, down and left between the two Ctrl+K presses. The cell right
// of the start must hold the drawn character, yet undoSteps counts the whole stroke as one step.
// Undo also returns the cursor to 10,5.
TEST_F(ChangeHistoryTest, ALineDrawingStrokeIsOneStep) {
    place(10, 5);
    const std::vector<Cell> before = page();
    run("key ctrl-k\nkey right\nkey right\nkey down\nkey down\nkey left\nkey ctrl-k");
    EXPECT_EQ(canvasCell(11, 5).ch, 0xC4);
    finishChange();
    EXPECT_EQ(undoSteps(1), 1);
    run("key ctrl-z");
    EXPECT_EQ(page(), before);
    EXPECT_EQ(column(), 10);
    EXPECT_EQ(line(), 5);
}

// Alt+B, Right and Down mark the 2 x 2 block. Even while the block is still being edited, its copy
// or move, flips and stamps already count as a single step.
TEST_F(ChangeHistoryTest, AFloatingBlockWithFlipsAndStampsIsOneStep) {
    const struct {
        const char* keys;   // after marking "ab" over "cd" at the top left
        const char* label;
    } cases[] = {
        {"text c\ntext x\ntext y\nkey tab\ntext s\nkey tab\ntext s\nkey tab\nkey esc", "copy"},
        {"text m\ntext x\ntext t\nkey tab\nkey down\ntext s", "move"},
    };
    for (const auto& c : cases) {
        resetChangeHistory();
        clearCanvas();
        put(1, 1, "ab");
        put(1, 2, "cd");
        const std::vector<Cell> before = page();
        place(1, 1);
        run(std::string("key alt-b\nkey right\nkey down\n") + c.keys);
        ASSERT_EQ(blockState, Editing) << c.label;
        EXPECT_NE(page(), before) << c.label;
        EXPECT_EQ(undoSteps(1), 1) << c.label;
        run("key ctrl-z");
        EXPECT_EQ(page(), before) << c.label;
        EXPECT_EQ(said().substr(0, 6 + std::string(c.label).size()), std::string("Undo: ") + c.label);
    }
}

// In the first case the block goes to page 2 and comes back with Esc, so only the typed "x"
// remains as a step and the first undo removes it, giving start. In the second case the move is a
// step of its own, and undo must give the typed page, never the page with only the hole.
TEST_F(ChangeHistoryTest, ABlockTakenToAnotherPageAndHomeLeavesNoStepBehind) {
    const struct {
        const char* keys;   // after marking "1x" on page 1
        const char* page1;  // line 1 of page 1 afterwards
        int steps;          // of page 1, after the typed step before
    } cases[] = {
        {"text m\ntext 2\nkey esc", "1x ", 1},                       // home again: nothing changed
        {"text m\ntext 2\ntext 1\nkey down\nkey enter", "   ", 2},  // moved down on its own page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        resetChangeHistory();
        clearCanvas();
        canvasCell(1, 1).ch = '1';
        const std::vector<Cell> start = page();
        place(2, 1);
        run("text x");
        const std::vector<Cell> typed = page();
        place(1, 1);
        run(std::string("key alt-b\nkey right\n") + c.keys);
        ASSERT_EQ(currentPage, 1);
        EXPECT_EQ(text(1, 1, 3), c.page1);
        EXPECT_EQ(undoSteps(1), c.steps);
        run("key ctrl-z");
        EXPECT_EQ(page(), c.steps == 1 ? start : typed)
            << "the first undo shows the page as it was before the block command, never the hole alone";
    }
}

// The history is fill, then fill, then the Alt+R step. The first Ctrl+Z after Alt+R undoes Alt+R
// back to the refilled page. The next two undo the second fill and then the first, ending at the
// original page.
TEST_F(ChangeHistoryTest, GlobalFillThenUndoAndAltRStillWorksAsBefore) {
    put(1, 1, "one");
    const std::vector<Cell> before = page();
    editorState.currentAttr = 0x1E;
    run("key alt-g\ntext f\ntext a");
    for (const Cell& cell : page()) ASSERT_EQ(cell.attr, 0x1E);
    const std::vector<Cell> filled = page();
    run("key ctrl-z");
    EXPECT_EQ(page(), before);
    EXPECT_EQ(said().substr(0, std::string("Undo: fill          ").size()), "Undo: fill          ");
    run("key ctrl-y");
    editorState.currentAttr = 0x2F;
    run("key alt-g\ntext f\ntext a");
    const std::vector<Cell> refilled = page();
    run("key alt-r");
    EXPECT_EQ(page(), filled) << "Alt+R takes back the second fill only";
    run("key ctrl-z");
    EXPECT_EQ(page(), refilled) << "the block undo is a step of its own";
    EXPECT_EQ(said().substr(0, std::string("Undo: block undo    ").size()), "Undo: block undo    ");
    run("key ctrl-z\nkey ctrl-z");
    EXPECT_EQ(page(), before);
}

TEST_F(ChangeHistoryTest, EachPageKeepsItsOwnHistory) {
    place(1, 3);
    run("text one\nkey alt-2\ntext two\nkey alt-1\nkey ctrl-z");
    EXPECT_EQ(text(3, 1, 3), "   ");
    EXPECT_EQ(text(1, 1, 1), "1");
    run("key ctrl-z");
    EXPECT_EQ(said().substr(0, std::string("Nothing to undo     ").size()), "Nothing to undo     ");
    run("key alt-2");
    EXPECT_EQ(text(1, 1, 3), "two") << "page 2 keeps its own view: typed on line 1";
    run("key ctrl-z\nkey ctrl-y\nkey ctrl-z");
    EXPECT_EQ(text(1, 1, 3), "2  ");
    EXPECT_EQ(redoSteps(2), 1);
    EXPECT_EQ(redoSteps(1), 1);
}

// Left splits the typing, so typing "c" over "b" is a second step. Undoing it leaves one redo
// step, which Delete, as a new change, discards.
TEST_F(ChangeHistoryTest, ANewChangeDropsTheRedoSteps) {
    place(1, 1);
    run("text ab\nkey left\ntext c\nkey ctrl-z");
    EXPECT_EQ(redoSteps(1), 1);
    run("key del");
    EXPECT_EQ(redoSteps(1), 0);
    run("key ctrl-y");
    EXPECT_EQ(said().substr(0, std::string("Nothing to redo     ").size()), "Nothing to redo     ");
}

// Alt+C followed by "a" clears every page, and each page gets its own step for that. Page 3 and
// page 1 both get their marker characters back from their own undo.
TEST_F(ChangeHistoryTest, ClearingEveryPageIsAStepOnEachPage) {
    run("key alt-c\ntext a\nkey alt-3");
    EXPECT_EQ(text(1, 1, 1), " ");
    run("key ctrl-z");
    EXPECT_EQ(text(1, 1, 1), "3");
    run("key alt-1\nkey ctrl-z");
    EXPECT_EQ(text(1, 1, 1), "1");
}

// Ctrl+R copies the reset palette into the active one. Undo and redo must move entry 5 between 1
// and 2.
TEST_F(ChangeHistoryTest, UndoAndRedoOfTheLookReachTheVga) {
    activePalette[5] = 1;
    resetPalette[5] = 2;
    run("key ctrl-r");
    ASSERT_EQ(activePalette[5], 2);
    run("key ctrl-z");
    EXPECT_EQ(activePalette[5], 1);
    EXPECT_EQ(said().substr(0, std::string("Undo: font and palet").size()), "Undo: font and palet");
    run("key ctrl-y");
    EXPECT_EQ(activePalette[5], 2);
}

// The steps on page 1, in order, are the font session, the palette session, typing "mine" and the
// load. The first undo takes back the load and the file name it brought. Redo reinstates the
// page's current name, "SAVED". The undos that follow walk back through typing, palette and font,
// and four redos bring everything back.
TEST_F(ChangeHistoryTest, EditorSessionsAndLoadsAreOneStepEach) {
    const std::vector<std::uint8_t> font(activeFont, activeFont + 4096);
    run("key alt-f\nkey ins\nkey del\nkey ins\nkey esc");  // fill, clear, fill the selected glyph
    const std::vector<std::uint8_t> edited(activeFont, activeFont + 4096);
    ASSERT_NE(edited, font);
    const std::uint8_t level = activePalette[0];
    run("key alt-p\ntext ++\nkey esc");
    ASSERT_EQ(activePalette[0], level + 2);

    // The variable is static so that the capture-less lambda given to loadFileBrowser can refer to
    // it.
    static std::string picture;
    picture = testing::TempDir() + "history_load.ans";
    // The file holds an escape sequence (SGR) followed by the text "LOADED".
    std::ofstream(picture, std::ios::binary) << "\x1b[1;31mLOADED";
    place(1, 1);
    run("text mine");
    settings.defaultFileMask.set("*.*");  // Alt+L opens the browser on the default mask
    loadFileBrowser = [] { return picture; };
    const std::string nameBefore = pageFile(currentPage).fileName;
    run("key alt-l");
    loadFileBrowser = nullptr;
    ASSERT_EQ(text(1, 1, 6), "LOADED");
    ASSERT_EQ(pageFile(currentPage).fileName, "history_load.ans");
    // A save under a new name changes the page's file, not its picture: no step.
    const int steps = undoSteps(currentPage);
    // The name is changed directly, and a key is run so that a main-loop pass sees it.
    pageFile(currentPage).fileName = "SAVED";
    run("key right");
    EXPECT_EQ(undoSteps(currentPage), steps);

    run("key ctrl-z");
    EXPECT_EQ(text(1, 1, 6), "mine  ") << "the load is undone as a whole";
    EXPECT_EQ(pageFile(currentPage).fileName, nameBefore) << "with the file the page held";
    run("key ctrl-y");
    EXPECT_EQ(pageFile(currentPage).fileName, "SAVED");
    run("key ctrl-z");
    run("key ctrl-z\nkey ctrl-z");
    EXPECT_EQ(activePalette[0], level) << "the palette session is one step";
    EXPECT_EQ(std::vector<std::uint8_t>(activeFont, activeFont + 4096), edited);
    run("key ctrl-z");
    EXPECT_EQ(std::vector<std::uint8_t>(activeFont, activeFont + 4096), font) << "the font session is one step";
    run("key ctrl-y\nkey ctrl-y\nkey ctrl-y\nkey ctrl-y");
    EXPECT_EQ(std::vector<std::uint8_t>(activeFont, activeFont + 4096), edited);
    EXPECT_EQ(activePalette[0], level + 2);
    EXPECT_EQ(text(1, 1, 6), "LOADED");
    std::remove(picture.c_str());
}

// Each iteration types 'a' or 'b' in column 1 and moves left, so there is one step per letter and
// kHistoryStepsPerPage + 1 steps in all. The oldest step, the first 'a', is dropped. Undoing every
// kept step therefore leaves the page as that step left it.
TEST_F(ChangeHistoryTest, OldestStepsGoFirst) {
    place(1, 1);
    std::string script;
    for (int i = 0; i <= kHistoryStepsPerPage; ++i) script += i % 2 ? "text b\nkey left\n" : "text a\nkey left\n";
    run(script);
    EXPECT_EQ(undoSteps(1), kHistoryStepsPerPage);
    script.clear();
    for (int i = 0; i < kHistoryStepsPerPage; ++i) script += "key ctrl-z\n";
    run(script);
    EXPECT_EQ(text(1, 1, 1), "a") << "the first step went: the page stays as it left it";
    run("key ctrl-z");
    EXPECT_EQ(said().substr(0, std::string("Nothing to undo     ").size()), "Nothing to undo     ");
    // 160 columns, 500 lines, whole-page fills: the budget holds.
    resetChangeHistory();
    freeCanvas();
    allocateCanvas(160, 500);
    clearCanvas();
    historyMemoryBudget = 1 << 20;
    for (int i = 0; i < 12; ++i) {
        editorState.currentAttr = static_cast<std::uint8_t>(i + 1);
        run("key alt-g\ntext f\ntext a");
        ASSERT_LE(historyBytes(), historyMemoryBudget);
    }
    EXPECT_GE(undoSteps(1), 5) << "160 KB a fill: a megabyte keeps five or six";
    run("key ctrl-z");
    EXPECT_EQ(canvasCell(160, 500).attr, 11);
}

// Fill 1 on page 1 measures one fill, and the budget is set to 3.5 of them. Fills 2 and 3 go on
// page 2. Fill 4 then overflows and drops page 1's fill 1, and fill 5 drops page 2's fill 2. Page
// 2 is left with only fill 3, so undoing it shows attribute 2.
TEST_F(ChangeHistoryTest, TheBudgetIsSharedAndTheOldestStepOfAnyPageGoesFirst) {
    auto fill = [](int attr) {
        editorState.currentAttr = static_cast<std::uint8_t>(attr);
        run("key alt-g\ntext f\ntext a");
    };
    fill(1);
    historyMemoryBudget = historyBytes() * 7 / 2;   // three whole-page fills fit, a fourth does not
    run("key alt-2");
    fill(2);
    fill(3);
    run("key alt-1");
    fill(4);
    EXPECT_EQ(undoSteps(1), 1) << "the current page's first step was the oldest";
    EXPECT_EQ(undoSteps(2), 2);
    fill(5);
    EXPECT_EQ(undoSteps(1), 2);
    EXPECT_EQ(undoSteps(2), 1) << "then the stored page's first one";
    EXPECT_LE(historyBytes(), historyMemoryBudget);
    run("key alt-2\nkey ctrl-z");
    EXPECT_EQ(canvasCell(1, 1).attr, 2);
    run("key ctrl-z");
    EXPECT_EQ(said().substr(0, 15), "Nothing to undo");
}

// Changing the page count through applyConfiguration keeps the pages' pictures but clears the
// history of every page.
TEST_F(ChangeHistoryTest, RebuildingThePagesForgetsEveryHistory) {
    place(1, 3);
    run("text one\nkey alt-2\ntext two\nkey alt-1");
    Settings working = settings;
    working.xmsPages = 2;
    applyConfiguration(working);
    settings = working;
    EXPECT_EQ(text(3, 1, 3), "one") << "the page itself stays";
    run("key ctrl-z");
    EXPECT_EQ(text(3, 1, 3), "one");
    EXPECT_EQ(said().substr(0, 15), "Nothing to undo");
    run("key alt-2\nkey ctrl-z");
    EXPECT_EQ(text(1, 1, 3), "two");
}

}  // namespace
