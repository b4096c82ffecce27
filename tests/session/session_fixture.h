#pragma once
// The session server as a child process and an artist of the session
// library, for tests that draw together on the loopback address.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include "program/program_files.h"
#include "session/session_client.h"
#include "session/session_picture.h"
#include "session/session_server.h"

namespace session {

namespace fs = std::filesystem;

// `tessary /SERVE:0 ...` as a child process (or the server with options the
// command line does not give, in a child of the test); the port from its
// first line.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& arguments) {
        start([&] {
            std::vector<std::string> all = {TESSARY_EXE, "/SERVE:0"};
            all.insert(all.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        });
    }
    // The server as the session library runs it, with any options.
    struct WithOptions {};
    ServerProcess(WithOptions, ServerOptions options) {
        options.port = 0;
        start([&] { ::_exit(serve(options)); });
    }
    ~ServerProcess() {
        if (pid_ > 0) stop(SIGKILL);
        if (output_) std::fclose(output_);
    }
    unsigned short port() const { return port_; }
    // Sends signal and waits for the end; the exit status as waitpid gives it.
    int stop(int signal) {
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        for (std::string line; output_ && readLine(line);) lines_.push_back(line);
        return status;
    }
    const std::vector<std::string>& lines() const { return lines_; }
    // Reads what the server says until a line starts with prefix; false when
    // its output ended first.
    bool waitForLine(const std::string& prefix) {
        for (std::string line; output_ && readLine(line);) {
            lines_.push_back(line);
            if (line.starts_with(prefix)) return true;
        }
        return false;
    }
    // Nobody reads what the server says from now on (a pipe whose reader
    // went away, as `| tee` stopped with the server).
    void closeOutput() {
        std::fclose(output_);
        output_ = nullptr;
    }

private:
    template <typename Child>
    void start(Child child) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            // Nothing of the test's own: a pipe end of an editor's held here
            // would keep that pipe from ever ending.
            for (int fd = 3; fd < 1024; ++fd) ::close(fd);
            ::signal(SIGPIPE, SIG_DFL);  // as a shell starts it
            child();
        }
        ::close(out[1]);
        output_ = ::fdopen(out[0], "r");
        for (std::string line; readLine(line);) {
            lines_.push_back(line);
            if (line.starts_with("listening on ")) {
                port_ = static_cast<unsigned short>(std::stoi(line.substr(line.rfind(':') + 1)));
                break;
            }
        }
    }
    bool readLine(std::string& line) {
        char buffer[512];
        if (!std::fgets(buffer, sizeof buffer, output_)) return false;
        line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return true;
    }
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    unsigned short port_ = 0;
    std::vector<std::string> lines_;
};

inline std::vector<char> bytesOf(const fs::path& file) { return test_files::readBytes(file); }

// An XBin file of width x lines cells, each cell(index) (blank by default).
inline void writeXbin(const fs::path& file, int width, int lines, Cell (*cell)(int) = [](int) { return Cell{' ', 7}; }) {
    std::string xbin = "XBIN\x1a";
    xbin += {static_cast<char>(width & 0xFF), static_cast<char>(width >> 8), static_cast<char>(lines & 0xFF),
             static_cast<char>(lines >> 8), 16, 0};
    for (int k = 0; k < width * lines; ++k) {
        const Cell c = cell(k);
        xbin += {static_cast<char>(c.ch), static_cast<char>(c.attr)};
    }
    std::ofstream(file, std::ios::binary) << xbin;
}

// A client that opened a picture (the first unless told) and holds its copy.
struct Artist {
    SessionClient client;
    SessionPicture copy;
    explicit Artist(const fs::path& copyPath) : copy(copyPath.string()) {}

    void join(unsigned short port, const std::string& handle, const std::string& password = {},
              std::uint16_t picture = 0) {
        ASSERT_EQ(client.connect("127.0.0.1", port, handle, password), "");
        client.send(Open{picture});
        for (;;) {
            std::optional<Message> message = client.receive();
            ASSERT_TRUE(message) << client.closeReason();
            if (auto* start = std::get_if<PictureStart>(&*message)) {
                copy.start(*start);
                return;
            }
        }
    }
    void take(Message message) { ASSERT_TRUE(copy.follow(std::move(message))); }
    void waitForSequence(std::uint32_t sequence) {
        while (copy.sequence() < sequence) {
            std::optional<Message> message = client.receive();
            ASSERT_TRUE(message) << client.closeReason();
            take(std::move(*message));
        }
    }
};

}  // namespace session
