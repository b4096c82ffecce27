#pragma once
// An editor joined to a session, in a process of its own with a scripted
// headless display: it joins as its command line says and plays its scripts
// one after another. After each it says it is done once the server has taken
// all it drew, answers each sequence number it is sent with what it shows
// once caught up to it (or, asked so, with what it shows as it stands), and
// waits for the word to go on to the next script (so nothing it draws next
// reaches an editor still catching up).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#include "blocks/block_selection.h"
#include "console/canvas_view.h"
#include "core/canvas.h"
#include "core/command_line.h"
#include "core/page_store.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/video.h"
#include "program/command_dispatch.h"
#include "program/main_loop.h"
#include "program/program_files.h"
#include "program/startup.h"
#include "session/join_command.h"
#include "session/joined_session.h"
#include "session/session_fixture.h"
#include "temporary_directory.h"

namespace session {

inline void writeAll(int fd, const void* data, std::size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, at, size);
        if (written <= 0) ::_exit(2);
        at += written;
        size -= static_cast<std::size_t>(written);
    }
}

inline bool readAll(int fd, void* data, std::size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, at, size);
        if (got <= 0) return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

inline constexpr int kPageLines = 200;
inline constexpr int kScreenCells = 80 * 25;

// What an editor shows: page 1 (80 x kPageLines cells), the screen as the
// main loop draws it (canvas window and status bar, 80 x 25) and page 1's
// SAUCE record.
struct EditorView {
    std::vector<Cell> page;
    std::vector<Cell> screen;
    SauceRecord sauce{};
    Cell at(int column, int row) const { return screen[static_cast<std::size_t>((row - 1) * 80 + column - 1)]; }
    std::string row(int row) const {
        std::string text;
        for (int column = 1; column <= 80; ++column) text += static_cast<char>(at(column, row).ch);
        return text;
    }
    // The screen row that holds text, 0 when none does.
    int rowWith(const std::string& text) const {
        for (int r = 1; r <= 25 && !screen.empty(); ++r)
            if (row(r).find(text) != std::string::npos) return r;
        return 0;
    }
};

// A picture's first kPageLines lines as an editor's page holds them.
inline std::vector<Cell> pageOf(const Document& doc) {
    std::vector<Cell> page;
    for (int line = 1; line <= kPageLines; ++line) {
        if (line <= doc.lines)
            page.insert(page.end(), doc.cells.line[line], doc.cells.line[line] + 80);
        else
            page.insert(page.end(), 80, blankCell);
    }
    return page;
}

// The child's part; never returns. Exits 0 when still joined at the end.
[[noreturn]] inline void runEditor(const fs::path& dir, const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& scripts, int toParent, int fromParent) {
    ::chdir(dir.c_str());
    const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    platform::dos::setOwnExecutable((dir / "tessary").string());
    installEditingHandlers();  // as main does: the commands and blocks
    installBlockHandlers();
    parseCommandLine(arguments);
    if (!joinFromCommandLine().empty()) ::_exit(3);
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
        for (char command = 0; readAll(fromParent, &command, 1) && (command == 's' || command == 'v');) {
            if (command == 's') {
                std::uint32_t sequence = 0;
                if (!readAll(fromParent, &sequence, sizeof sequence)) break;
                catchUpJoinedSession(sequence);
                redrawCanvas();
                drawStatusBar();
            }
            for (int line = 1; line <= kPageLines; ++line) writeAll(toParent, &canvasCell(1, line), 80 * sizeof(Cell));
            writeAll(toParent, platform::video::textMemory(), kScreenCells * sizeof(Cell));
            writeAll(toParent, &pageFile(1).sauce, sizeof(SauceRecord));
        }
    }
    ::_exit(sessionJoined() ? 0 : 5);
}

struct EditorProcess {
    pid_t pid = -1;
    int toChild = -1, fromChild = -1;
    TemporaryDirectory dir;

    // Joins with /JOIN (loopback, port) /NAME:handle and the options given.
    EditorProcess(unsigned short port, const char* handle, const char* script,
                  const std::vector<std::string>& options = {})
        : EditorProcess(port, handle, std::vector<std::string>{script}, options) {}
    EditorProcess(unsigned short port, const char* handle, const std::vector<std::string>& scripts,
                  const std::vector<std::string>& options = {}) {
        test_files::copyProgram(dir.path);
        std::vector<std::string> arguments = {"/JOIN:127.0.0.1:" + std::to_string(port),
                                              std::string("/NAME:") + handle};
        arguments.insert(arguments.end(), options.begin(), options.end());
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) throw std::runtime_error("no pipe");
        pid = ::fork();
        if (pid == 0) {
            // Only its own ends: a pipe end of the parent's, or of another
            // editor's, held here would keep that pipe from ever ending.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != up[1] && fd != down[0]) ::close(fd);
            runEditor(dir.path, arguments, scripts, up[1], down[0]);
        }
        ::close(up[1]);
        ::close(down[0]);
        fromChild = up[0];
        toChild = down[1];
    }
    ~EditorProcess() {
        if (toChild >= 0) ::close(toChild);
        ::close(fromChild);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
    }
    bool done() {
        char c = 0;
        return readAll(fromChild, &c, 1) && c == 'd';
    }
    // What it shows once caught up to sequence (empty vectors when it is gone).
    EditorView viewAt(std::uint32_t sequence) {
        writeAll(toChild, "s", 1);
        writeAll(toChild, &sequence, sizeof sequence);
        return readView();
    }
    EditorView readView() {
        EditorView view;
        view.page.resize(80 * kPageLines);
        view.screen.resize(kScreenCells);
        if (!readAll(fromChild, view.page.data(), view.page.size() * sizeof(Cell)) ||
            !readAll(fromChild, view.screen.data(), view.screen.size() * sizeof(Cell)) ||
            !readAll(fromChild, &view.sauce, sizeof view.sauce))
            return {};
        return view;
    }
    std::vector<Cell> pageAt(std::uint32_t sequence) { return viewAt(sequence).page; }
    // What it shows as its script left it, nothing taken or drawn since.
    EditorView viewNow() {
        writeAll(toChild, "v", 1);
        return readView();
    }
    // On to the next script.
    void goOn() { writeAll(toChild, "g", 1); }
    // Lets it end; its exit code.
    int exitCode() {
        ::close(toChild);
        toChild = -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

}  // namespace session
