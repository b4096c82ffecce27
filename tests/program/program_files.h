#pragma once
#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>
#include "temporary_directory.h"

// Helpers for tests that work on copies of the built program in a private
// temporary directory.
namespace test_files {

namespace fs = std::filesystem;

using TempDir = TemporaryDirectory;

// Whole, in one read (the program copies run to a hundred megabytes in the
// sanitizer build; byte by byte they took a minute).
inline std::vector<char> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    if (!in || size < 0) return {};
    std::vector<char> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline void writeBytes(const fs::path& file, const std::vector<char>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A copy of the built program (with its settings block) in dir.
inline fs::path copyProgram(const fs::path& dir, const char* name = "tessary") {
    const fs::path copy = dir / name;
    fs::copy_file(TESSARY_EXE, copy, fs::copy_options::overwrite_existing);
    return copy;
}

// Makes file read-only for everyone, as a system-wide install is to its
// users (and, set on purpose, even to root).
inline void makeReadOnly(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
}

// XDG_CONFIG_HOME set to directory while it lives, then put back.
class ConfigHome {
public:
    explicit ConfigHome(const fs::path& directory) : directory_(directory) {
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        if (previous) previous_ = previous;
        ::setenv("XDG_CONFIG_HOME", directory.c_str(), 1);
    }
    ~ConfigHome() {
        if (previous_)
            ::setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

    // The user's own settings file under it.
    fs::path settingsFile() const { return directory_ / "tessary" / "settings"; }

private:
    fs::path directory_;
    std::optional<std::string> previous_;
};

struct RunResult {
    int exitCode = -1;
    std::string output;  // the stream collected
};

// A shell command's standard output (as far as the command leaves it there)
// and its exit code.
inline RunResult runShell(const std::string& command) {
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, got);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Which stream of the program run collects; the other goes to /dev/null.
enum class Collect { StandardOutput, StandardError };

// Runs program with arguments in dir, input from /dev/null; collects standard
// output (or standard error). setup: shell commands run first (limits, traps).
inline RunResult run(const fs::path& program, const std::string& arguments, const fs::path& dir,
                     const std::string& setup = "", Collect collect = Collect::StandardOutput) {
    const std::string streams = collect == Collect::StandardOutput ? " </dev/null 2>/dev/null" : " 2>&1 >/dev/null </dev/null";
    const std::string command =
        "cd '" + dir.string() + "' && " + setup + " '" + program.string() + "' " + arguments + streams;
    return runShell(command);
}

}  // namespace test_files
