/*
 * Tests how changes arriving from outside the key stream land on pages: cells, palette, font and
 * sauce applied to a page that is or isn't shown, what gets drawn, and how undo and redo treat
 * them. ActingHost feeds queued keys and actions into the real main loop one at a time. That lets
 * an outside change come between any two keys, even while a block floats. The fixture builds three
 * pages and queues steps with keys() and then(), and go() runs the main loop until the host
 * closes.
 */
#include "editing/page_operations.h"
#include <gtest/gtest.h>
#include <cstring>
#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>
#include "editing/change_history.h"
#include "editing/dialog_fixture.h"
#include "console/notices.h"
#include "core/page_store.h"
#include "platform/video.h"

namespace {

// Keys, and between them changes from outside (as a session's arrive): each
// step is taken when the program waits for input with an empty key buffer,
// whichever loop waits (the main loop, a floating block's, a dialog's).
class ActingHost : public platform::Host {
public:
    std::deque<std::variant<std::uint16_t, std::function<void()>>> steps;

    void present() override {}
    // A step is taken only when the program waits with a positive timeout and the key buffer is
    // empty. So an action runs after every earlier key has been consumed and never gets ahead of
    // them.
    void poll(int timeoutMs) override {
        if (timeoutMs <= 0 || steps.empty() || platform::keyboard::buffered() > 0) return;
        auto step = std::move(steps.front());
        steps.pop_front();
        if (const auto* key = std::get_if<std::uint16_t>(&step))
            platform::keyboard::push(*key);
        else
            std::get<std::function<void()>>(step)();
    }
    // Reports closed once every step is taken; go() ends only when HostClosed is thrown.
    bool closed() const override { return steps.empty(); }
};

// An 80 x 30 canvas, three pages (page p holds '0' + p at the top left), page 1 shown.
class PageOperationsTest : public DialogTest {
protected:
    // Not owning: setHost takes the ActingHost, and this pointer is kept only to queue steps.
    ActingHost* host = nullptr;

    void SetUp() override {
        DialogTest::SetUp();
        makeCanvas(80, 30);
        makePages(3);
        auto acting = std::make_unique<ActingHost>();
        host = acting.get();
        platform::setHost(std::move(acting));
    }

    void keys(const std::string& script) {
        std::istringstream in(script);
        for (const platform::ScriptEvent& event : platform::parseScript(in))
            host->steps.emplace_back(static_cast<std::uint16_t>(event.a));
    }
    void then(std::function<void()> action) { host->steps.emplace_back(std::move(action)); }
    // The main loop until every step is taken.
    static void go() {
        try {
            for (;;) mainLoopPass();
        } catch (const platform::HostClosed&) {
        }
    }
    void run(const std::string& script) {
        keys(script);
        go();
    }

    static std::vector<Cell> cellsOf(const std::string& text) {
        std::vector<Cell> cells;
        for (char c : text) cells.push_back(Cell{static_cast<std::uint8_t>(c), 0x1F});
        return cells;
    }
    // "new" on line 5 from column 10.
    static bool putNew(int page) { return applyCells(page, CellRect{10, 5, 3, 1}, cellsOf("new"), "remote"); }
    // The first 20 characters of the bottom row, where undo messages and message lines appear.
    static std::string said() { return screenText(1, layout.bottomRow, 20); }
};

TEST_F(PageOperationsTest, AChangeToAnotherPageIsThereOnSwitchingAndUndoneThere) {
    const struct {
        const char* before;   // keys on page 1 before the change arrives
        const char* after;    // and after it
    } cases[] = {
        {"text x", "text y"},
        {"key alt-b\nkey right\ntext c", "key down\nkey enter"},   // while a copied block floats
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const std::vector<Cell> page1 = page();
        place(1, 1);
        // The change to page 3 is queued between the two key scripts, so it arrives amid typing
        // or, in the second case, while a copied block floats.
        keys(c.before);
        then([] { EXPECT_TRUE(putNew(3)); });
        keys(c.after);
        go();
        EXPECT_EQ(takeShownPageChange(), ShownPageChange::None) << "page 1 is shown: nothing to draw";
        EXPECT_EQ(text(5, 10, 12), "   ");
        ASSERT_EQ(blockState, Editing);

        // Switching to page 3 shows the change. Undo there clears it, keeps the page's own '3',
        // names the change in the message and leaves the view where it was.
        place(4, 7);
        run("key alt-3");
        EXPECT_EQ(text(5, 10, 12), "new");
        EXPECT_EQ(canvasCell(10, 5).attr, 0x1F);
        const Viewport view = viewport;
        run("key ctrl-z");
        EXPECT_EQ(text(5, 9, 13), "     ");
        EXPECT_EQ(text(1, 1, 1), "3");
        EXPECT_EQ(said(), "Undo: remote        ");
        EXPECT_EQ(viewport.cursorX, view.cursorX) << "a change from outside leaves the view where it is";
        EXPECT_EQ(viewport.cursorY, view.cursorY);
        run("key ctrl-y");
        EXPECT_EQ(text(5, 10, 12), "new");
        // Undoing again and returning to page 1 restores the starting state, and resetting the
        // history keeps steps from reaching the next case.
        run("key ctrl-z\nkey alt-1");
        resetChangeHistory();
    }
}

TEST_F(PageOperationsTest, TheShownPageChangesUnderAFloatingBlockAndIsDrawnAtOnce) {
    put(1, 1, "ab");
    place(1, 1);
    std::string shownWhileFloating;
    keys("key alt-b\nkey right\ntext c");
    then([] { EXPECT_TRUE(putNew(1)); });
    then([&] { shownWhileFloating = screenText(10, 5, 3); });
    // The block lands two lines down, so undo takes its step back first and only then the outside
    // change, which came before it.
    keys("key down\nkey down\nkey enter");
    go();
    EXPECT_EQ(shownWhileFloating, "new") << "drawn while the block floats, before any key";
    EXPECT_EQ(text(3, 1, 2), "ab");
    EXPECT_EQ(text(5, 10, 12), "new");
    EXPECT_EQ(takeShownPageChange(), ShownPageChange::None) << "taken by the loop that drew it";

    run("key ctrl-z");
    EXPECT_EQ(text(3, 1, 2), "  ") << "the block's step first";
    EXPECT_EQ(text(5, 10, 12), "new");
    run("key ctrl-z");
    EXPECT_EQ(text(5, 10, 12), "   ");
    EXPECT_EQ(text(1, 1, 2), "ab");
}

// A line left for the user on the bottom prompt row (a load's message, a
// session's greeting) stays while changes from outside are drawn above it;
// the user's next change to the picture takes it away, as always.
TEST_F(PageOperationsTest, AMessageLineStaysWhileOutsideChangesAreDrawn) {
    std::string shownAfterChange, messageAfterChange;
    int messageRowAfterChange = -2;
    // The queued actions run one per wait. The message is written, the change lands and is drawn,
    // and the screen is sampled, all before the typed x removes the message.
    then([] { writeMessageLine("|07A message for you"); });
    then([] { EXPECT_TRUE(putNew(1)); });
    then([&] {
        shownAfterChange = screenText(10, 5, 3);
        messageAfterChange = said();
        messageRowAfterChange = platform::video::messageRow();
    });
    keys("text x");
    go();
    EXPECT_EQ(shownAfterChange, "new");
    EXPECT_EQ(messageAfterChange, "A message for you   ");
    EXPECT_EQ(messageRowAfterChange, secondPromptRow() - 1) << "a short display keeps showing it";
    EXPECT_EQ(said(), std::string(20, ' ')) << "typing took it away";
}

TEST_F(PageOperationsTest, AChangeAmidTypingIsUndoneInTheOrderItCame) {
    const struct {
        int column;   // of the cell changed on line 1 after "ab" was typed there
        int steps;    // on page 1 once "cd" follows
    } cases[] = {
        {2, 3},    // over the typed "b": the typing so far is a step before it
        {10, 2},   // elsewhere: the typing stays one step
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        resetChangeHistory();
        clearCanvas();
        const std::vector<Cell> blank = page();
        place(1, 1);
        keys("text ab");
        // At column 2 the change overwrites the typed 'b', so the typing so far is closed as its
        // own step and "cd" makes a third. At column 10 the typing stays one step. finishChange
        // closes the open typing step before counting.
        then([&] { EXPECT_TRUE(applyCells(1, CellRect{c.column, 1, 1, 1}, cellsOf("Z"))); });
        keys("text cd");
        go();
        finishChange();
        EXPECT_EQ(undoSteps(1), c.steps);
        for (int step = 0; step < c.steps; ++step) run("key ctrl-z");
        EXPECT_EQ(page(), blank);
    }
}

TEST_F(PageOperationsTest, AChangeThatCannotLandChangesNothing) {
    const struct {
        int page;
        CellRect rect;
        std::size_t cells;
    } cases[] = {
        {0, {1, 1, 2, 1}, 2},    {4, {1, 1, 2, 1}, 2},   {2, {80, 1, 2, 1}, 2}, {2, {1, 30, 1, 2}, 2},
        {2, {0, 1, 2, 1}, 2},    {2, {1, -1, 2, 1}, 2},  {2, {1, 1, 0, 1}, 0},  {2, {1, 1, 2, 1}, 3},
        {1, {-2147483647, 1, 2, 1}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " " << c.rect.left << "," << c.rect.top << " " << c.rect.width
                                        << "x" << c.rect.height);
        const std::vector<Cell> cells(c.cells, Cell{'Q', 0x4E});
        EXPECT_FALSE(applyCells(c.page, c.rect, cells));
        std::vector<Cell> read(c.cells);
        EXPECT_FALSE(readCells(c.page, c.rect, read));
    }
    // Refused changes leave no undo step, mark nothing as shown and leave pages 2 and 3 holding
    // only their digit at the top left.
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(undoSteps(p), 0);
    EXPECT_EQ(takeShownPageChange(), ShownPageChange::None);
    for (int p = 2; p <= 3; ++p) {
        std::vector<Cell> line(80);
        ASSERT_TRUE(readCells(p, CellRect{1, 1, 80, 1}, line));
        EXPECT_EQ(line[0].ch, '0' + p);
        EXPECT_EQ(std::count(line.begin() + 1, line.end(), blankCell), 79);
    }
}

TEST_F(PageOperationsTest, LookAndSauceOfAnotherPageAreThereOnSwitchingAndUndoneThere) {
    const PaletteAndFont look = activeLook;
    SauceRecord sauce;
    std::memcpy(sauce.title, "Remote", 6);
    // The copied palette and font each differ from page 1's in a single byte, so each check reads
    // that byte alone.
    std::uint8_t palette[192];
    std::memcpy(palette, look.palette, sizeof palette);
    palette[5] ^= 0x3F;
    std::uint8_t font[4096];
    std::memcpy(font, look.font, sizeof font);
    font['A' * 16 + 3] ^= 0xFF;
    const struct {
        const char* name;
        std::function<bool()> apply;
        std::function<bool()> applied;   // on the current page
    } cases[] = {
        {"palette", [&] { return applyPalette(2, palette); }, [&] { return activePalette[5] == palette[5]; }},
        {"font", [&] { return applyFont(2, font); }, [&] { return activeFont['A' * 16 + 3] == font['A' * 16 + 3]; }},
        {"sauce", [&] { return applySauce(2, sauce); }, [&] { return pageFile(currentPage).sauce == sauce; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Applied to page 2 while page 1 is shown, the change leaves the active look untouched
        // until Alt+2 switches to page 2. Undo there reverts it and names it in the message.
        ASSERT_TRUE(c.apply());
        EXPECT_FALSE(c.applied()) << "page 1 keeps its own";
        EXPECT_EQ(std::memcmp(&activeLook, &look, sizeof look), 0);
        run("key alt-2");
        EXPECT_TRUE(c.applied());
        run("key ctrl-z");
        EXPECT_FALSE(c.applied());
        EXPECT_EQ(said().rfind(std::string("Undo: ") + c.name + " ", 0), 0u) << said();
        EXPECT_EQ(std::memcmp(&activeLook, &look, sizeof look), 0);
        run("key alt-1");
    }
}

TEST_F(PageOperationsTest, TheShownPagesLookIsMarkedAndItsUndoWalksBack) {
    std::uint8_t palette[192];
    std::memcpy(palette, activePalette, sizeof palette);
    const std::uint8_t before = palette[7];
    palette[7] ^= 0x21;
    // A palette for the shown page takes effect at once and is reported as a Look change. Applying
    // the same bytes again adds no undo step.
    ASSERT_TRUE(applyPalette(1, palette));
    EXPECT_EQ(activePalette[7], palette[7]);
    EXPECT_EQ(takeShownPageChange(), ShownPageChange::Look);
    ASSERT_TRUE(applyPalette(1, palette));
    EXPECT_EQ(undoSteps(1), 1) << "the same palette again is no change";
    run("key ctrl-z");
    EXPECT_EQ(activePalette[7], before);
}

TEST_F(PageOperationsTest, UndoingTheBlockCommandKeepsAChangeMadeSinceOnThatPage) {
    put(1, 1, "one");
    // The outside change comes after the block command started by these keys. The closing Alt+R
    // takes the command back, restoring attribute 7 at column 1, while the later "new" stays.
    keys("key alt-g\ntext f\ntext a");
    then([] { EXPECT_TRUE(putNew(1)); });
    keys("key alt-r");
    go();
    EXPECT_EQ(text(1, 1, 3), "one");
    EXPECT_EQ(canvasCell(1, 1).attr, 7) << "the fill is taken back";
    EXPECT_EQ(text(5, 10, 12), "new");
}

}  // namespace
