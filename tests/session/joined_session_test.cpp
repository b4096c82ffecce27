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

// One editor: joins, plays its script, says it is done once the server has
// taken all it drew, waits for the sequence number the whole session reached,
// catches up to it and sends back its page 1 (80 x 200 cells). Never returns.
[[noreturn]] void editor(const fs::path& dir, unsigned short port, const char* handle, const char* script,
                         int toParent, int fromParent) {
    ::chdir(dir.c_str());
    const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    platform::dos::setOwnExecutable((dir / "tessary").string());
    parseCommandLine({"/JOIN:127.0.0.1:" + std::to_string(port), std::string("/NAME:") + handle});
    if (!joinSession(commandLine.joinHost, commandLine.joinPort, commandLine.joinHandle).empty()) ::_exit(3);
    startupSession = showJoinedPicture;
    sessionStep = stepJoinedSession;
    std::istringstream in(script);
    platform::setHost(platform::makeHeadlessHost(platform::parseScript(in)));
    try {
        initialise();
        for (;;) mainLoopPass();
    } catch (const platform::HostClosed&) {
    }
    settleJoinedSession();
    writeAll(toParent, "d", 1);
    std::uint32_t sequence = 0;
    if (!readAll(fromParent, &sequence, sizeof sequence)) ::_exit(4);
    catchUpJoinedSession(sequence);
    for (int line = 1; line <= 200; ++line) writeAll(toParent, &canvasCell(1, line), 80 * sizeof(Cell));
    ::_exit(sessionJoined() ? 0 : 5);
}

struct EditorProcess {
    pid_t pid = -1;
    int toChild = -1, fromChild = -1;
    TemporaryDirectory dir;

    EditorProcess(unsigned short port, const char* handle, const char* script) {
        test_files::copyProgram(dir.path);
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) throw std::runtime_error("no pipe");
        pid = ::fork();
        if (pid == 0) editor(dir.path, port, handle, script, up[1], down[0]);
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
    bool done() {
        char c = 0;
        return readAll(fromChild, &c, 1) && c == 'd';
    }
    std::vector<Cell> pageAt(std::uint32_t sequence) {
        writeAll(toChild, &sequence, sizeof sequence);
        std::vector<Cell> page(80 * 200);
        if (!readAll(fromChild, page.data(), page.size() * sizeof(Cell))) page.clear();
        return page;
    }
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

TEST(JoinedSession, TwoEditorsDrawingOverTheSameCellsEndWithTheServersPicture) {
    TemporaryDirectory dir;
    const fs::path file = dir.path / "joint.xb";
    ServerProcess server({"/SAVE:0", file.string()});
    ASSERT_NE(server.port(), 0);

    // Typing over each other's line, a colour change, a line drawn, a
    // block copied over the other's text, and undo.
    EditorProcess ann(server.port(), "ann",
                      "text Ann was here and here\n"
                      "key home\nkey down\ntext second line by ann\n"
                      "key ctrl-z\nkey up\nkey up\n"
                      "key alt-b\nkey right\nkey right\nkey right\nkey down\nkey c\nkey down\nkey down\nkey enter\n");
    EditorProcess bob(server.port(), "bob",
                      "key down\ntext Bob draws on the second line\n"
                      "key home\nkey up\ntext BOB\n"
                      "key down\nkey down\nkey down\ntext fourth\n");
    ASSERT_TRUE(ann.done());
    ASSERT_TRUE(bob.done());

    // Both have drawn and the server has taken it all: its picture now.
    Artist observer(dir.path / "observer.xb");
    observer.join(server.port(), "observer");
    for (std::optional<Message> part; !std::holds_alternative<Sauce>(*part);) {
        part = observer.client.receive();
        ASSERT_TRUE(part) << observer.client.closeReason();
        observer.take(*part);
    }
    const std::uint32_t sequence = observer.copy.sequence();
    ASSERT_GT(sequence, 0u);
    const std::vector<Cell> serverPage = pageOf(observer.copy.document());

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

}  // namespace
}  // namespace session
