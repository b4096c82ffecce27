// Two editors joined to the real server on the loopback address, each in a
// process of its own with a scripted headless display, drawing over the same
// cells at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include "core/canvas.h"
#include "core/command_line.h"
#include "platform/dos.h"
#include "program/batch_convert.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "program/main_loop.h"
#include "program/command_dispatch.h"
#include "blocks/block_selection.h"
#include "console/dialog_loop.h"
#include "program/startup.h"
#include "session/joined_session.h"
#include "session/session_fixture.h"
#include "program/program_files.h"
#include "temporary_directory.h"

namespace session {
namespace {

void writeAll(int fd, const void* data, std::size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, at, size);
        if (written <= 0) ::_exit(2);
        at += written;
        size -= static_cast<std::size_t>(written);
    }
}

bool readAll(int fd, void* data, std::size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, at, size);
        if (got <= 0) return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// One editor: joins, then plays its scripts one after another. After each it
// says it is done once the server has taken all it drew, waits for the
// sequence number the whole session reached, catches up to it and sends back
// its page 1 (80 x 200 cells); then it waits for the word to go on, so that
// nothing it draws next reaches an editor still catching up. Never returns.
[[noreturn]] void editor(const fs::path& dir, unsigned short port, const char* handle,
                         const std::vector<std::string>& scripts, int toParent, int fromParent) {
    ::chdir(dir.c_str());
    const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    platform::dos::setOwnExecutable((dir / "tessary").string());
    installEditingHandlers();
    installBlockHandlers();
    parseCommandLine({"/JOIN:127.0.0.1:" + std::to_string(port), std::string("/NAME:") + handle});
    if (!joinSession(commandLine.joinHost, commandLine.joinPort, commandLine.joinHandle).empty()) ::_exit(3);
    startupSession = [] {
        showJoinedPicture();
        setOutsideEvents(sessionStepInDialog);
    };
    sessionStep = stepJoinedSession;
    for (std::size_t phase = 0; phase < scripts.size(); ++phase) {
        std::istringstream in(scripts[phase]);
        platform::setHost(platform::makeHeadlessHost(platform::parseScript(in)));
        try {
            if (phase == 0) initialise();
            for (;;) mainLoopPass();
        } catch (const platform::HostClosed&) {
        }
        settleJoinedSession();
        writeAll(toParent, "d", 1);
        std::uint32_t sequence = 0;
        if (!readAll(fromParent, &sequence, sizeof sequence)) ::_exit(4);
        catchUpJoinedSession(sequence);
        for (int line = 1; line <= 200; ++line) writeAll(toParent, &canvasCell(1, line), 80 * sizeof(Cell));
        char go = 0;
        if (phase + 1 < scripts.size() && !readAll(fromParent, &go, 1)) ::_exit(4);
    }
    ::_exit(sessionJoined() ? 0 : 5);
}

struct EditorProcess {
    pid_t pid = -1;
    int toChild = -1, fromChild = -1;
    TemporaryDirectory dir;

    EditorProcess(unsigned short port, const char* handle, const std::vector<std::string>& scripts) {
        test_files::copyProgram(dir.path);
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) throw std::runtime_error("no pipe");
        pid = ::fork();
        if (pid == 0) editor(dir.path, port, handle, scripts, up[1], down[0]);
        ::close(up[1]);
        ::close(down[0]);
        fromChild = up[0];
        toChild = down[1];
    }
    ~EditorProcess() {
        ::close(toChild);
        ::close(fromChild);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
    }
    // The script played and the server has all it drew.
    bool done() {
        char c = 0;
        return readAll(fromChild, &c, 1) && c == 'd';
    }
    // Page 1 once caught up to the sequence number.
    std::vector<Cell> pageAt(std::uint32_t sequence) {
        writeAll(toChild, &sequence, sizeof sequence);
        std::vector<Cell> page(80 * 200);
        if (!readAll(fromChild, page.data(), page.size() * sizeof(Cell))) page.clear();
        return page;
    }
    // On to the next script.
    void goOn() { writeAll(toChild, "g", 1); }
    int exitCode() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

std::vector<Cell> pageOf(const Document& doc) {
    std::vector<Cell> page;
    for (int line = 1; line <= 200; ++line) {
        if (line <= doc.lines)
            page.insert(page.end(), doc.cells.line[line], doc.cells.line[line] + 80);
        else
            page.insert(page.end(), 80, blankCell);
    }
    return page;
}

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

    EXPECT_EQ(ann.pageAt(sequence), serverPage);
    EXPECT_EQ(bob.pageAt(sequence), serverPage);
    EXPECT_EQ(ann.exitCode(), 0);
    EXPECT_EQ(bob.exitCode(), 0);

    ASSERT_TRUE(WIFEXITED(server.stop(SIGTERM)));
    Document saved;
    PictureFileShape shape;
    ASSERT_EQ(readPictureFile(file.string(), saved, shape), "");
    EXPECT_EQ(pageOf(saved), serverPage);
    EXPECT_NE(serverPage[0], blankCell) << "nothing was drawn";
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

}  // namespace
}  // namespace session

