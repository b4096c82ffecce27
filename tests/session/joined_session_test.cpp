// Two editors joined to the real server on the loopback address, each in a
// process of its own with a scripted headless display, drawing over the same
// cells at once.
#include <gtest/gtest.h>
#include <fstream>
#include "letters/letter_setting.h"
#include "letters/shipped_fonts.h"
#include "program/batch_convert.h"
#include "session/editor_process.h"

namespace session {
namespace {

// The server's page as a new artist finds it, and its sequence number.
std::vector<Cell> pageOfServer(const fs::path& dir, unsigned short port, std::uint32_t& sequence) {
    Artist observer(dir / "observer.xb");
    observer.join(port, "observer");
    for (std::optional<Message> part; !part || !std::holds_alternative<Sauce>(*part);) {
        part = observer.client.receive();
        if (!part) return {};
        observer.take(*part);
    }
    sequence = observer.copy.sequence();
    return pageOf(observer.copy.document());
}

// A row of characters in the default colours at column, line (0-based).
Cells cellsOf(int column, int line, const std::string& text) {
    Cells cells;
    cells.left = static_cast<std::uint16_t>(column);
    cells.top = static_cast<std::uint32_t>(line);
    cells.width = static_cast<std::uint16_t>(text.size());
    cells.height = 1;
    for (const char c : text) cells.cells.push_back(Cell{static_cast<std::uint8_t>(c), blankCell.attr});
    return cells;
}

// A line of a page as text, without its trailing blanks.
std::string textOf(const std::vector<Cell>& page, int line) {
    std::string text;
    for (int column = 0; column < 80; ++column) text += static_cast<char>(page[static_cast<std::size_t>((line - 1) * 80 + column)].ch);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST(JoinedSession, TwoEditorsDrawingOverTheSameCellsEndWithTheServersPicture) {
    TemporaryDirectory dir;
    const fs::path file = dir.path / "joint.xb";
    ServerProcess server({"/SAVE:0", file.string()});
    ASSERT_NE(server.port(), 0);

    // Typing over each other's line, a colour change, a line drawn, a
    // block copied over the other's text, and undo.
    EditorProcess ann(server.port(), "ann",
                      {"text Ann was here and here\n"
                       "key home\nkey down\ntext second line by ann\n"
                       "key ctrl-z\nkey up\nkey up\n"
                       "key alt-b\nkey right\nkey right\nkey right\nkey down\nkey c\nkey down\nkey down\nkey enter\n"});
    EditorProcess bob(server.port(), "bob",
                      {"key down\ntext Bob draws on the second line\n"
                       "key home\nkey up\ntext BOB\n"
                       "key down\nkey down\nkey down\ntext fourth\n"});
    ASSERT_TRUE(ann.done());
    ASSERT_TRUE(bob.done());

    // Both have drawn and the server has taken it all: its picture now.
    std::uint32_t sequence = 0;
    const std::vector<Cell> serverPage = pageOfServer(dir.path, server.port(), sequence);
    ASSERT_GT(sequence, 0u);

    EXPECT_EQ(ann.viewAt(sequence).page, serverPage);
    EXPECT_EQ(bob.viewAt(sequence).page, serverPage);
    EXPECT_EQ(ann.exitCode(), 0);
    EXPECT_EQ(bob.exitCode(), 0);

    ASSERT_TRUE(WIFEXITED(server.stop(SIGTERM)));
    Document saved;
    PictureFileShape shape;
    ASSERT_EQ(readPictureFile(file.string(), saved, shape), "");
    EXPECT_EQ(pageOf(saved), serverPage);
    EXPECT_NE(serverPage[0], blankCell) << "nothing was drawn";
}

// Large pictures (130 columns by 1,000 lines, and past what one frame holds:
// 6,000 x 200, 80 x 9,000) open with what fits the canvas and are drawn on
// like any other: the joined editor keeps its copy beside its page, outside
// the emulated machine's memory.
TEST(JoinedSession, PicturesOfAnySizeOpenWithWhatFits) {
    const struct {
        const char* name;
        int width, lines;
    } cases[] = {{"large.xb", 130, 1000}, {"wide.xb", 6000, 200}, {"tall.xb", 80, 9000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory dir;
        const fs::path file = dir.path / c.name;
        writeXbin(file, c.width, c.lines, [](int) { return Cell{'.', 7}; });
        ServerProcess server({"/SAVE:0", file.string()});
        ASSERT_NE(server.port(), 0);
        EditorProcess ann(server.port(), "ann", "text A\n");
        ASSERT_TRUE(ann.done()) << "the editor did not open the picture";
        std::uint32_t sequence = 0;
        pageOfServer(dir.path, server.port(), sequence);
        EXPECT_EQ(textOf(ann.pageAt(sequence), 1).substr(0, 3), "A..");
        EXPECT_EQ(ann.exitCode(), 0);
    }
}

// Typing below the last line of a 25-line picture grows it for everyone:
// the server, an artist joining later, the editor's status bar and the file.
TEST(JoinedSession, DrawingPastThePicturesEdgeGrowsItForEveryone) {
    TemporaryDirectory dir;
    const fs::path file = dir.path / "joint.xb";
    ServerProcess server({"/SAVE:0", file.string()});
    ASSERT_NE(server.port(), 0);
    std::string script;
    for (int line = 1; line < 30; ++line) script += "key down\n";
    script += "text below the edge\n";
    EditorProcess ann(server.port(), "ann", script.c_str());
    ASSERT_TRUE(ann.done());

    Artist observer(dir.path / "observer.xb");
    observer.join(server.port(), "observer");
    EXPECT_EQ(observer.copy.width(), 80);
    EXPECT_EQ(observer.copy.lines(), 30u);
    for (std::optional<Message> part; !part || !std::holds_alternative<Sauce>(*part);) {
        part = observer.client.receive();
        ASSERT_TRUE(part) << observer.client.closeReason();
        observer.take(*part);
    }
    EXPECT_EQ(textOf(pageOf(observer.copy.document()), 30), "below the edge");
    const EditorView view = ann.viewAt(observer.copy.sequence());
    EXPECT_NE(view.rowWith("80x30"), 0) << "the status bar says the picture's size: " << view.row(25);
    EXPECT_EQ(ann.exitCode(), 0);

    ASSERT_TRUE(WIFEXITED(server.stop(SIGTERM)));
    Document saved;
    PictureFileShape shape;
    ASSERT_EQ(readPictureFile(file.string(), saved, shape), "");
    EXPECT_EQ(shape.rows, 30);
    EXPECT_EQ(textOf(pageOf(saved), 30), "below the edge");
}

// What the server does not take is told on the prompt row: a palette edit
// to a picture kept as ANSI, a smaller size (a session's picture only grows).
TEST(JoinedSession, WhatTheServerDoesNotTakeIsTold) {
    TemporaryDirectory dir;
    ServerProcess server({"/SAVE:0", (dir.path / "plain.ans").string()});
    ASSERT_NE(server.port(), 0);
    const struct {
        const char* script;
        const char* told;
    } cases[] = {
        {"key alt-p\ntext ++\nkey esc\nidle\nidle\n", "Not taken: an ANS file holds no palette; it stays as it was"},
        {"key 0x8300\ntext 80x10\nkey enter\nidle\nidle\n", "A drawing session's picture only grows: it stays 80x25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EditorProcess ann(server.port(), "ann", c.script);
        ASSERT_TRUE(ann.done());
        const EditorView view = ann.viewNow();
        EXPECT_NE(view.rowWith(c.told), 0) << view.row(24);
        EXPECT_EQ(ann.exitCode(), 0);
    }
}

// In a read-only session an artist's drawing is refused: the editor says so
// and its page goes back to the server's picture (typing, and drawing past
// the picture's edge), while the host's drawing comes through.
TEST(JoinedSession, ARefusedDrawingGoesBackToTheServersPicture) {
    TemporaryDirectory dir;
    std::ofstream(dir.path / "operator") << "host secret\n";
    ServerProcess server({"/OPERATOR:" + (dir.path / "operator").string(), (dir.path / "joint.xb").string()});
    ASSERT_NE(server.port(), 0);
    Artist ann(dir.path / "ann.xb");
    ASSERT_EQ(ann.client.connect("127.0.0.1", server.port(), "ann", "", "host secret"), "");
    ann.client.send(Open{0});
    ann.client.send(Chat{{}, "/readonly on"});
    ann.client.send(cellsOf(0, 2, "host"));
    for (std::optional<Message> message; !message || !std::holds_alternative<Cells>(*message) ||
                                         std::get<Cells>(*message).stamp.sequence == 0;) {
        message = ann.client.receive();
        ASSERT_TRUE(message) << ann.client.closeReason();
    }
    EditorProcess bob(server.port(), "bob", "text xyz\nkey 0x8300\ntext 80x40\nkey enter\nidle\nidle\n");
    ASSERT_TRUE(bob.done());
    const EditorView seen = bob.viewNow();
    ASSERT_FALSE(seen.page.empty());
    EXPECT_EQ(textOf(seen.page, 1), "");
    EXPECT_EQ(textOf(seen.page, 3), "host");
    EXPECT_NE(seen.rowWith("Not taken: the session is read-only: only hosts draw"), 0);
    EXPECT_NE(seen.rowWith("80x25"), 0);
    EXPECT_EQ(bob.exitCode(), 0);
}

// Phase by phase, each editor plays its next script, then both catch up to
// where the server stands: both pages are the server's, whose first and
// third lines read as expected.
TEST(JoinedSession, UndoTakesBackOnlyTheArtistsOwnCells) {
    TemporaryDirectory dir;
    ServerProcess server({(dir.path / "joint.xb").string()});
    ASSERT_NE(server.port(), 0);
    EditorProcess ann(server.port(), "ann", {"text AAAAAAAA\n", "idle\n", "key ctrl-z\n", "key ctrl-y\n"});
    EditorProcess bob(server.port(), "bob",
                      {"idle\n", "key right\nkey right\nkey right\nkey right\ntext BB\nkey down\nkey down\nkey home\ntext elsewhere\n",
                       "idle\n", "idle\n"});
    const struct {
        const char* what;
        const char* first;
        const char* third;
    } phases[] = {
        {"ann draws", "AAAAAAAA", ""},
        {"bob draws over part of it and elsewhere", "AAAABBAA", "elsewhere"},
        {"ann undoes: bob's cells stay", "    BB", "elsewhere"},
        {"ann redoes", "AAAABBAA", "elsewhere"},
    };
    for (std::size_t k = 0; k < std::size(phases); ++k) {
        const auto& phase = phases[k];
        ASSERT_TRUE(ann.done()) << phase.what;
        ASSERT_TRUE(bob.done()) << phase.what;
        std::uint32_t sequence = 0;
        const std::vector<Cell> agreed = pageOfServer(dir.path, server.port(), sequence);
        ASSERT_FALSE(agreed.empty()) << phase.what;
        EXPECT_EQ(textOf(agreed, 1), phase.first) << phase.what;
        EXPECT_EQ(textOf(agreed, 3), phase.third) << phase.what;
        EXPECT_EQ(ann.pageAt(sequence), agreed) << phase.what;
        EXPECT_EQ(bob.pageAt(sequence), agreed) << phase.what;
        if (k + 1 == std::size(phases)) break;
        ann.goOn();
        bob.goOn();
    }
    EXPECT_EQ(ann.exitCode(), 0);
    EXPECT_EQ(bob.exitCode(), 0);
}

// The server stops while an editor is joined; the editor draws on; the
// server comes back on the same port and another artist changes some of the
// same cells first. Back in, the server's cells win where both changed, the
// rest of the offline drawing goes out, and everyone agrees.
TEST(JoinedSession, DrawingWhileTheServerIsAwayReachesItOnReturn) {
    TemporaryDirectory dir;
    const fs::path file = dir.path / "joint.xb";
    auto server = std::make_unique<ServerProcess>(std::vector<std::string>{file.string()});
    const unsigned short port = server->port();
    ASSERT_NE(port, 0);
    EditorProcess ann(port, "ann", {"text online\n", "key down\nkey home\ntext offline\n", "idle\n"});

    ASSERT_TRUE(ann.done());
    std::uint32_t sequence = 0;
    const std::vector<Cell> before = pageOfServer(dir.path, port, sequence);
    ASSERT_TRUE(WIFEXITED(server->stop(SIGTERM)));
    EXPECT_EQ(ann.pageAt(sequence), before);
    ann.goOn();

    ASSERT_TRUE(ann.done());  // drew while the server was away
    server = std::make_unique<ServerProcess>(std::vector<std::string>{"/SERVE:" + std::to_string(port), file.string()});
    ASSERT_EQ(server->port(), port);
    Artist bob(dir.path / "bob.xb");
    bob.join(port, "bob");
    bob.client.send(cellsOf(0, 1, "BBB"));
    bob.client.send(cellsOf(0, 3, "bob"));
    bob.waitForSequence(2);
    ann.pageAt(2);  // back in: the offline drawing goes out
    ann.goOn();

    ASSERT_TRUE(ann.done());
    const std::vector<Cell> after = pageOfServer(dir.path, port, sequence);
    EXPECT_EQ(textOf(after, 1), "online");
    EXPECT_EQ(textOf(after, 2), "BBBline");
    EXPECT_EQ(textOf(after, 4), "bob");
    EXPECT_EQ(ann.pageAt(sequence), after);
    bob.waitForSequence(sequence);
    EXPECT_EQ(pageOf(bob.copy.document()), after);
    EXPECT_EQ(ann.exitCode(), 0);
}

// The server is killed before it saved anything and started again on the
// same file, which is older than what it had taken: the editors give back
// what it lost (they hold every change it had sent them), and every editor,
// the server and its saved file end with all of the drawing.
TEST(JoinedSession, AServerKilledAndStartedAgainGetsBackWhatItHadTaken) {
    TemporaryDirectory dir;
    const fs::path file = dir.path / "joint.xb";
    auto server = std::make_unique<ServerProcess>(std::vector<std::string>{file.string()});
    const unsigned short port = server->port();
    ASSERT_NE(port, 0);
    EditorProcess ann(port, "ann", {"text ann drew this\n", "idle\n", "idle\n"});
    EditorProcess bob(port, "bob", {"key down\nkey down\ntext bob drew that\n", "idle\n", "idle\n"});
    ASSERT_TRUE(ann.done());
    ASSERT_TRUE(bob.done());
    std::uint32_t sequence = 0;
    const std::vector<Cell> drawn = pageOfServer(dir.path, port, sequence);
    ASSERT_EQ(textOf(drawn, 1), "ann drew this");
    ASSERT_EQ(textOf(drawn, 3), "bob drew that");
    EXPECT_EQ(ann.pageAt(sequence), drawn);
    EXPECT_EQ(bob.pageAt(sequence), drawn);

    server->stop(SIGKILL);
    server = std::make_unique<ServerProcess>(std::vector<std::string>{"/SERVE:" + std::to_string(port), file.string()});
    ASSERT_EQ(server->port(), port);
    // Each goes on while the server is away, then is let back in.
    ann.goOn();
    bob.goOn();
    ASSERT_TRUE(ann.done());
    ASSERT_TRUE(bob.done());
    ann.pageAt(0);
    bob.pageAt(0);
    // And once more, until what they gave back has come back to them.
    ann.goOn();
    bob.goOn();
    ASSERT_TRUE(ann.done());
    ASSERT_TRUE(bob.done());
    const std::vector<Cell> after = pageOfServer(dir.path, port, sequence);
    EXPECT_EQ(after, drawn);
    EXPECT_EQ(ann.pageAt(sequence), drawn);
    EXPECT_EQ(bob.pageAt(sequence), drawn);
    EXPECT_EQ(ann.exitCode(), 0);
    EXPECT_EQ(bob.exitCode(), 0);
    ASSERT_TRUE(WIFEXITED(server->stop(SIGTERM)));
    Document saved;
    PictureFileShape shape;
    ASSERT_EQ(readPictureFile(file.string(), saved, shape), "");
    EXPECT_EQ(pageOf(saved), drawn);
}

// The server goes away while the editor only waits (its idle sends its
// cursor, which never comes back): the loss shows at once, no key pressed,
// on the prompt row and in the status bar's field, where who is in stood.
TEST(JoinedSession, ALostSessionShowsAtOnceWithoutAKey) {
    TemporaryDirectory dir;
    ServerProcess server({(dir.path / "joint.xb").string()});
    ASSERT_NE(server.port(), 0);
    EditorProcess ann(server.port(), "ann", {"text A\n", "idle\n"});
    ASSERT_TRUE(ann.done());
    server.stop(SIGKILL);
    ann.goOn();
    ASSERT_TRUE(ann.done());
    const EditorView seen = ann.viewNow();
    ASSERT_FALSE(seen.screen.empty());
    EXPECT_NE(seen.rowWith("Session lost"), 0);
    EXPECT_EQ(seen.rowWith(" session lost"), 25);
    EXPECT_EQ(seen.rowWith(" in: you"), 0);
    EXPECT_EQ(ann.exitCode(), 5);
}

// An editor a host puts out stops there: it says so and does not try again
// (a kicked artist's editor would otherwise be back a second later).
TEST(JoinedSession, AnEditorPutOutByAHostStaysOut) {
    TemporaryDirectory dir;
    std::ofstream(dir.path / "operator") << "host secret\n";
    ServerProcess server({"/OPERATOR:" + (dir.path / "operator").string(), (dir.path / "joint.xb").string()});
    ASSERT_NE(server.port(), 0);
    EditorProcess bob(server.port(), "bob", {"text B\n", "idle\n"});
    ASSERT_TRUE(bob.done());
    SessionClient ann;
    ASSERT_EQ(ann.connect("127.0.0.1", server.port(), "ann", "", "host secret"), "");
    ann.send(Chat{{}, "/kick bob"});
    for (bool left = false; !left;) {
        const std::optional<Message> message = ann.receive();
        ASSERT_TRUE(message) << ann.closeReason();
        left = std::holds_alternative<Leave>(*message);
    }
    bob.goOn();
    ASSERT_TRUE(bob.done());
    const EditorView seen = bob.viewNow();
    ASSERT_FALSE(seen.screen.empty());
    EXPECT_NE(seen.rowWith("Out of the session: put out of the session by ann"), 0);
    EXPECT_EQ(seen.rowWith("trying again"), 0);
    EXPECT_EQ(bob.exitCode(), 5);
    server.stop(SIGTERM);
    EXPECT_EQ(std::count_if(server.lines().begin(), server.lines().end(),
                            [](const std::string& line) { return line.starts_with("bob joined"); }),
              1);
}

// A scripted editor's idle lasts until all the server had ordered by then
// has come in and is on its page, as a display's does while its artist
// looks: a heap of another artist's changes included. Its handle taken, the
// editor is told which it got.
TEST(JoinedSession, AScriptedEditorsIdleTakesEverythingOrderedBeforeIt) {
    TemporaryDirectory dir;
    ServerProcess server({(dir.path / "joint.xb").string()});
    ASSERT_NE(server.port(), 0);
    Artist bob(dir.path / "bob.xb");
    bob.join(server.port(), "ann");
    EditorProcess ann(server.port(), "ann", {"idle\n", "idle\n"});
    ASSERT_TRUE(ann.done());
    EXPECT_NE(ann.viewNow().rowWith("Drawing together as ann-2 (ann is taken) with ann"), 0);
    constexpr std::uint32_t kChanges = 100;
    for (std::uint32_t k = 0; k < kChanges; ++k) {
        Cells whole = cellsOf(0, 0, std::string(80, static_cast<char>('a' + k % 26)));
        const Cell cell = whole.cells.front();
        whole.height = kPageLines;
        whole.cells.resize(80 * kPageLines, cell);
        bob.client.send(whole);
    }
    bob.waitForSequence(kChanges);
    ann.goOn();
    ASSERT_TRUE(ann.done());
    EXPECT_EQ(ann.viewNow().page, pageOf(bob.copy.document()));
    EXPECT_EQ(ann.exitCode(), 0);
}

// Block letters set in a joined editor (Ctrl+L, the first shipped font) are
// cells like any drawing: the server's picture gets them as the font sets them.
TEST(JoinedSession, BlockLettersReachTheServer) {
    TemporaryDirectory dir;
    const fs::path file = dir.path / "letters.xb";
    ServerProcess server({"/SAVE:0", file.string()});
    ASSERT_NE(server.port(), 0);
    EditorProcess ann(server.port(), "ann", "key ctrl-l\nkey home\nkey enter\ntext HI 7\nkey esc\n");
    ASSERT_TRUE(ann.done());
    std::uint32_t sequence = 0;
    const std::vector<Cell> serverPage = pageOfServer(dir.path, server.port(), sequence);
    ASSERT_GT(sequence, 0u);
    const SetLetters set = setText(readTdf(shippedFontFile()).fonts.front(), "HI 7", blankCell.attr, OutlineStyle::Single);
    for (int y = 0; y < set.height; ++y)
        for (int x = 0; x < set.width; ++x)
            EXPECT_EQ(serverPage[static_cast<std::size_t>(y * 80 + x)], set.at(x, y).drawn ? set.at(x, y).cell : blankCell)
                << x << "," << y;
    EXPECT_EQ(ann.exitCode(), 0);
}

}  // namespace
}  // namespace session
