// What a joined session shows on the editor's screen, without a server: the
// others' cursors and handles, who is in, chat lines, when the own cursor
// goes out, and which picture is opened.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <sstream>
#include "console/canvas_view.h"
#include "console/console_fixture.h"
#include "console/dialog_loop.h"
#include "console/menu.h"
#include "console/pipe_text.h"
#include "console/screen_overlay.h"
#include "core/page_store.h"
#include "editing/page_operations.h"
#include "editing/prompts.h"
#include "platform/hosts/headless_host.h"
#include "program/main_loop.h"
#include "saving/save_dialog.h"
#include "session/chat_line.h"
#include "session/joined_session.h"
#include "session/picture_choice.h"
#include "session/session_artists.h"
#include "session/session_sauce.h"

namespace {

class SessionScreen : public ConsoleTest {
protected:
    void TearDown() override {
        screenOverlay = {};
        resetSessionArtists();
        resetChatLine();
        ConsoleTest::TearDown();
    }
};

TEST_F(SessionScreen, OthersCursorsShowWithTheirHandlesWhereTheyStand) {
    screenOverlay.drawOverCanvas = drawOtherCursors;
    struct Case {
        int column, line;       // 0-based on the picture
        const char* handle;
        int scrollY;
        int x, y;               // the cursor cell on screen; 0: not shown
        int labelX, labelY;
    };
    const Case cases[] = {
        {10, 4, "bob", 0, 11, 5, 11, 4},
        {0, 0, "ann", 0, 1, 1, 1, 2},             // window's first row: the handle below
        {78, 9, "carol", 0, 79, 10, 76, 9},       // the handle kept inside the window
        {5, 30, "dan", 20, 6, 11, 6, 10},         // scrolled
        {5, 30, "eve", 0, 0, 0, 0, 0},            // below the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        resetSessionArtists();
        viewport.scrollY = static_cast<std::int16_t>(c.scrollY);
        artistJoined(7, c.handle);
        artistMoved(7, c.column, c.line);
        redrawCanvas();
        const int colour = artistColour(7) << 4 | 15;
        if (c.x == 0) {
            for (int row = 1; row <= 24; ++row) EXPECT_EQ(screenText(1, row, 80), std::string(80, ' '));
            continue;
        }
        EXPECT_EQ(attrAt(c.x, c.y), colour);
        EXPECT_EQ(screenText(c.labelX, c.labelY, static_cast<int>(std::strlen(c.handle))), c.handle);
        EXPECT_EQ(attrAt(c.labelX, c.labelY), colour);
    }
    // Gone with the artist.
    resetSessionArtists();
    viewport.scrollY = 0;
    artistJoined(7, "bob");
    artistMoved(7, 10, 4);
    artistLeft(7);
    redrawCanvas();
    EXPECT_EQ(attrAt(11, 5), blankCell.attr);
    EXPECT_EQ(screenText(11, 4, 3), "   ");
}

TEST_F(SessionScreen, ArtistsKeepTheirColourAndDifferFromTheirNeighbours) {
    EXPECT_EQ(artistColour(3), artistColour(3));
    for (std::uint16_t client = 1; client < 12; ++client) {
        EXPECT_NE(artistColour(client), artistColour(client + 1));
        EXPECT_GE(artistColour(client), 1);
        EXPECT_LE(artistColour(client), 7);  // a background that does not blink
    }
}

TEST_F(SessionScreen, StatusBarSaysWhoIsInShortenedToFit) {
    screenOverlay.statusField = whoIsInField;
    struct Case {
        std::vector<const char*> others;
        const char* shown;  // from column 40, after the picture's size
    };
    const Case cases[] = {
        {{}, " 1 in: you"},
        {{"ann", "bob|x"}, " 3 in: you, ann, bob|x"},
        {{"annabelle_the_great", "bob_from_the_north", "carol", "dan"}, " 5 in: you, annabelle_the_great +3"},
    };
    for (const Case& c : cases) {
        resetSessionArtists();
        std::uint16_t client = 1;
        for (const char* handle : c.others) artistJoined(client++, handle);
        drawStatusBar();
        const std::string shown = c.shown;
        EXPECT_EQ(screenText(40, 25, 40), shown + std::string(40 - shown.size(), ' '));
        EXPECT_EQ(attrAt(40, 25), 0x1F);
        EXPECT_EQ(screenText(1, 25, 4), "::( ") << "the fields before it stay";
        EXPECT_EQ(screenText(32, 25, 8), "0x0     ") << "the picture's size stays";
        showFkeys();  // a function key set chosen: the field stays
        EXPECT_EQ(screenText(40, 25, 40), shown + std::string(40 - shown.size(), ' '));
    }
}

TEST_F(SessionScreen, OwnCursorGoesOutAsItMovesButNotFasterThanTheInterval) {
    const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    struct Step {
        int column, line, afterMs;
        bool force, due;
    };
    const Step steps[] = {
        {0, 0, 0, false, true},    // the first place
        {0, 0, 100, false, false}, // not moved
        {1, 0, 110, false, true},  // moved, long after the last
        {2, 0, 130, false, false}, // moved too soon after
        {3, 0, 160, false, true},  // the interval passed: its place now
        {4, 0, 170, true, true},   // forced (settling)
        {4, 0, 300, true, false},  // forced, not moved
    };
    for (const Step& s : steps)
        EXPECT_EQ(ownCursorDue(s.column, s.line, t0 + std::chrono::milliseconds(s.afterMs), s.force), s.due)
            << s.afterMs << " ms";
}

TEST_F(SessionScreen, ChatLineStandsOnTheBottomRowUntilItHasBeenShownLongEnough) {
    screenOverlay.drawOverCanvas = drawLatestChat;
    const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    chatArrived("bob", "caf\xc3\xa9 \xe2\x98\xba ok", t0);
    EXPECT_TRUE(takeOverlayRedraw());
    redrawCanvas();
    EXPECT_EQ(screenText(1, 24, 14), "bob: caf\x82 \x01 ok");
    EXPECT_EQ(attrAt(1, 24), 14);
    expireChat(t0 + kChatShownFor - std::chrono::seconds(1));
    EXPECT_FALSE(takeOverlayRedraw());
    expireChat(t0 + kChatShownFor);
    EXPECT_TRUE(takeOverlayRedraw());
    redrawCanvas();
    EXPECT_EQ(screenText(1, 24, 80), std::string(80, ' '));

    for (int i = 0; i < 8; ++i) chatArrived("ann", "line " + std::to_string(i), t0);
    const std::vector<std::string> kept = chatLines();
    ASSERT_EQ(kept.size(), kChatKept);
    EXPECT_EQ(kept.front(), "ann: line 2");
    EXPECT_EQ(kept.back(), "ann: line 7");
}

// The screen as a dialog shows it after the session's step inside it
// brought news (its first step once `after` stands on the screen, at once
// when empty): taken at the step after, the dialog still open. The dialog
// runs on script.
std::vector<Cell> screenInDialog(void (*news)(), const char* script, const std::function<void()>& dialog,
                                 const std::string& after = {}) {
    static void (*bringing)();
    static std::string awaited;
    static int steps;
    static std::vector<Cell> seen;
    bringing = news;
    awaited = after;
    steps = 0;
    seen.clear();
    sessionStep = [] {
        if (steps == 0) {
            const Cell* screen = platform::video::textMemory();
            std::string shown;
            for (int i = 0; i < 80 * 25; ++i) shown += static_cast<char>(screen[i].ch);
            if (shown.find(awaited) == std::string::npos) return;
        }
        if (++steps == 1) bringing();
    };
    setOutsideEvents([] {
        const bool changed = sessionStepInDialog();
        if (steps == 2) seen.assign(platform::video::textMemory(), platform::video::textMemory() + 80 * 25);
        return changed;
    });
    std::istringstream in(script);
    platform::setHost(platform::makeHeadlessHost(platform::parseScript(in)));
    dialog();
    platform::setHost(nullptr);
    sessionStep = nullptr;
    setOutsideEvents({});
    return seen;
}

// A question on the prompt rows or the chat line open: an artist who moves,
// one who comes and a chat line that arrives show at once, before the
// dialog closes.
TEST_F(SessionScreen, CursorsWhoIsInAndChatFollowWhileADialogHoldsTheScreen) {
    allocateCanvas(80, 100);
    screenOverlay.drawOverCanvas = [] {
        drawOtherCursors();
        drawLatestChat();
    };
    screenOverlay.statusField = whoIsInField;
    artistJoined(7, "bob");
    artistMoved(7, 10, 4);
    redrawCanvas();
    drawStatusBar();
    const auto attrIn = [](const std::vector<Cell>& screen, int x, int y) {
        return screen.at(static_cast<std::size_t>((y - 1) * 80 + x - 1)).attr;
    };
    const auto textIn = [](const std::vector<Cell>& screen, int x, int y, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += static_cast<char>(screen.at(static_cast<std::size_t>((y - 1) * 80 + x - 1 + i)).ch);
        return text;
    };

    int answer = 0;
    const std::vector<Cell> asking = screenInDialog(
        [] {
            artistMoved(7, 20, 8);
            artistJoined(9, "carol");
        },
        "idle\nidle\nidle\nkey y\n",
        [&answer] {
            writePrompt("Really (y/n)?", 1, layout.bottomRow, true);
            answer = waitForAnswer("YN");
        });
    EXPECT_EQ(answer, 'Y');
    ASSERT_FALSE(asking.empty());
    EXPECT_EQ(textIn(asking, 1, layout.bottomRow, 13), "Really (y/n)?") << "the question stays";
    EXPECT_EQ(attrIn(asking, 11, 5), blankCell.attr) << "bob's cursor left its place";
    EXPECT_EQ(attrIn(asking, 21, 9), artistColour(7) << 4 | 15) << "bob's cursor at its new place";
    EXPECT_EQ(textIn(asking, 40, 25, 22), " 3 in: you, bob, carol");

    chatArrived("bob", "earlier", std::chrono::steady_clock::now());
    std::string said;
    const std::vector<Cell> chatting = screenInDialog(
        [] { chatArrived("carol", "hello", std::chrono::steady_clock::now()); }, "idle\nidle\nidle\ntext ok\nkey enter\n",
        [&said] { said = askChatLine(); });
    EXPECT_EQ(said, "ok");
    ASSERT_FALSE(chatting.empty());
    const int sayRow = layout.bottomRow;
    EXPECT_EQ(textIn(chatting, 1, sayRow - 2, 12), "bob: earlier");
    EXPECT_EQ(textIn(chatting, 1, sayRow - 1, 12), "carol: hello");
    EXPECT_EQ(textIn(chatting, 1, sayRow, 4), "Say:");
}

// A line typed or a question asked on the prompt rows: another artist's
// change shows on the canvas window above at once, the prompt rows stay.
TEST_F(SessionScreen, PageChangesShowAboveAQuestionOrALineTypedOnThePromptRows) {
    allocateCanvas(80, 100);
    redrawCanvas();
    drawStatusBar();
    struct Case {
        const char* what;
        const char* script;
        void (*dialog)();
        const char* shownFirst;                // the news comes once this stands on the screen
        const char* firstRow;                  // the prompt rows as they stand meanwhile
        const char* secondRow;
    };
    const Case cases[] = {
        {"save format", "idle\nidle\nidle\nkey esc\n", [] { saveWholePage(); }, "Save In Which Format",
         "Save In Which Format: ", "[A]Ansi [I]Ascii"},
        {"file name", "key b\nidle\nidle\nidle\nkey esc\n", [] { saveWholePage(); }, "Enter Filename",
         "Enter Filename [.BIN]: ", "Press enter to save using previous filename."},
        {"search", "idle\nidle\nidle\nkey esc\n", [] { searchText(); }, "Search For", "Search For: ",
         "Enter new search or press enter to search next."},
    };
    const auto rowText = [](const std::vector<Cell>& screen, int row, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += static_cast<char>(screen.at(static_cast<std::size_t>((row - 1) * 80) + i).ch);
        return text;
    };
    static int drawn = 0;  // each case's change draws the next letter
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writePrompt("", 1, firstPromptRow(), false);
        writePrompt("", 1, secondPromptRow(), false);
        const std::vector<Cell> seen = screenInDialog(
            [] {
                const std::vector<Cell> cells(3, Cell{static_cast<std::uint8_t>('a' + drawn++), 0x1E});
                ASSERT_TRUE(applyCells(1, CellRect{1, 1, 3, 1}, cells));
            },
            c.script, [&c] { c.dialog(); }, c.shownFirst);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(rowText(seen, layout.canvasTop, 3), std::string(3, static_cast<char>('a' + drawn - 1)))
            << "the change shows above";
        EXPECT_EQ(rowText(seen, firstPromptRow(), std::strlen(c.firstRow)), c.firstRow);
        EXPECT_EQ(rowText(seen, secondPromptRow(), std::strlen(c.secondRow)), c.secondRow);
    }
}

// A session's picture larger than the canvas: the lines and columns past it
// that hold anything are told, with the way to more lines where that helps.
TEST_F(SessionScreen, ThePartOfThePicturePastTheCanvasIsTold) {
    allocateCanvas(80, 100);
    struct Case {
        int width, lines;
        int drawnColumn, drawnLine;  // one cell drawn; 0: none
        bool sizedByMemory;
        const char* told;
    };
    const Case cases[] = {
        {80, 100, 80, 100, false, ""},
        {80, 300, 0, 0, false, ""},                    // taller, but blank below the canvas
        {80, 300, 5, 250, false, "Past this canvas: lines 101-250 (/MAX gives more lines)"},
        {80, 300, 5, 250, true, "Past this canvas: lines 101-250"},
        {130, 50, 120, 3, false, "Past this canvas: columns 81-120"},
        {200, 1000, 200, 1000, false, "Past this canvas: lines 101-1000, columns 81-200 (/MAX gives more lines)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        Document picture;
        picture.lineMemory = Document::LineMemory::Program;
        picture.allocateGrowing(c.width, c.lines);
        if (c.drawnLine != 0) picture.cell(c.drawnColumn, c.drawnLine) = Cell{'x', 7};
        canvasSizedByMemory = c.sizedByMemory;
        std::string told;
        for (const Cell cell : pipeToCells(pastCanvasNotice(picture))) told += static_cast<char>(cell.ch);
        EXPECT_EQ(told, c.told);
    }
    canvasSizedByMemory = false;
}

TEST_F(SessionScreen, EditedSauceFieldsGoOutOnceAndArriveIntoTheRecordsFields) {
    session::Sauce arriving;
    std::ranges::copy(std::string_view("Joint"), arriving.title.begin());
    SauceRecord record;
    record.fileType = 5;
    record = withSessionFields(record, arriving);
    EXPECT_EQ(std::string(record.title, 5), "Joint");
    EXPECT_EQ(record.fileType, 5) << "the rest of the record kept";

    pageFile(1).sauce = record;
    const std::optional<session::Sauce> first = drawnSessionSauce();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, arriving.title);
    EXPECT_FALSE(drawnSessionSauce()) << "sent once";
    pageFile(1).sauce.author[0] = 'A';
    ASSERT_TRUE(drawnSessionSauce());
    EXPECT_EQ(drawnSessionSauce(), std::nullopt);
}

TEST(PictureChoice, ByNumberOrNameAndTheOnlyOneWithoutAsking) {
    const session::PictureList one{{{"joint.xb", 80, 25}}};
    const session::PictureList three{{{"a.xb", 80, 25}, {"Joint.XB", 160, 50}, {"c.ans", 80, 100}}};
    struct Case {
        const session::PictureList* list;
        const char* asked;
        int index;             // -1: refused
        const char* because;   // part of the answer when refused
    };
    const Case cases[] = {
        {&one, "", 0, ""},
        {&three, "2", 1, ""},
        {&three, "joint.xb", 1, ""},
        {&three, "c.ans", 2, ""},
        {&three, "", -1, "3 pictures:\n  1  a.xb  (80 x 25)\n  2  Joint.XB  (160 x 50)"},
        {&three, "4", -1, "no picture 4"},
        {&three, "0", -1, "choose one with /PICTURE:NUMBER or /PICTURE:NAME"},
        {&three, "b.xb", -1, "no picture b.xb"},
    };
    for (const Case& c : cases) {
        std::uint16_t index = 99;
        const std::string why = choosePicture(*c.list, c.asked, index);
        if (c.index >= 0) {
            EXPECT_EQ(why, "") << c.asked;
            EXPECT_EQ(index, c.index) << c.asked;
        } else {
            EXPECT_NE(why.find(c.because), std::string::npos) << c.asked << ": " << why;
        }
    }
    std::uint16_t index = 0;
    EXPECT_EQ(choosePicture(session::PictureList{}, "", index), "the server has no picture");
    // A name from the server is printed as text: no escape reaches the terminal.
    const session::PictureList hostile{{{"a\x1b]0;owned\x07.xb", 80, 25}, {"b.xb", 80, 25}}};
    EXPECT_EQ(choosePicture(hostile, "", index).find('\x1b'), std::string::npos);
}

}  // namespace
