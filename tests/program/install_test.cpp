#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include "core/settings_block.h"
#include "program/program_files.h"

// "cmake --install" of the test build into a private prefix, used as a system
// install is: the program and its directory read-only, the user's settings in
// their own file.

namespace {

using namespace test_files;

// The build the tests belong to: the directory of the program they test.
const fs::path kBuild = fs::path(TESSARY_EXE).parent_path();

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs program without a display in dir, its script on standard input, with
// its own configuration and home directories; the exit code.
int runInstalled(const fs::path& program, const fs::path& dir, const std::string& arguments,
                 const std::string& script) {
    std::ofstream(dir / "script.txt") << script;
    return shell("cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_CONFIG_HOME='" +
                 (dir / "config").string() + "' HOME='" + (dir / "home").string() + "' '" + program.string() + "' " +
                 arguments + " <script.txt >output.txt 2>&1");
}

// Puts a directory's write permission back when the test ends, so that its
// temporary directory can be removed.
struct Writable {
    fs::path directory;
    ~Writable() {
        std::error_code ignored;
        fs::permissions(directory, fs::perms::owner_write, fs::perm_options::add, ignored);
    }
};

TEST(InstallTest, AnInstalledReadOnlyProgramKeepsTheUsersSettingsAndHasItsManualPage) {
    if (!fs::exists(kBuild / "cmake_install.cmake") || shell("command -v cmake >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no cmake, or no install script in " << kBuild;
    TempDir dir;
    const fs::path prefix = dir.path / "prefix";
    ASSERT_EQ(shell("cmake --install '" + kBuild.string() + "' --prefix '" + prefix.string() + "' >/dev/null 2>&1"), 0);

    const fs::path program = prefix / "bin" / "tessary";
    const fs::path manual = prefix / "share" / "man" / "man1" / "tessary.1";
    ASSERT_TRUE(fs::exists(program));
    ASSERT_TRUE(fs::exists(manual));
    EXPECT_EQ(readBytes(manual), readBytes(fs::path(TESSARY_DATA_DIR).parent_path() / "doc" / "tessary.1"));
    // The manual page points to the README where it is installed.
    EXPECT_EQ(readBytes(prefix / "share" / "doc" / "tessary" / "README.md"),
              readBytes(fs::path(TESSARY_DATA_DIR).parent_path() / "README.md"));
    EXPECT_EQ(readBytes(program), readBytes(TESSARY_EXE)) << "the settings block came along";

    makeReadOnly(program);
    const Writable bin{prefix / "bin"};
    fs::permissions(bin.directory, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const auto installed = readBytes(program);
    const fs::path work = dir.path / "work";
    fs::create_directories(work / "home");

    // No tab stops: Tab then goes to the last column.
    ASSERT_EQ(runInstalled(program, work, "/NOTITLE", "key alt-t\ntext E\nkey esc\nkey alt-x\ntext y\n"), 0);
    EXPECT_EQ(readBytes(program), installed);
    const fs::path own = work / "config" / "tessary" / "settings";
    ASSERT_TRUE(fs::exists(own));
    ASSERT_EQ(fs::file_size(own), static_cast<std::uintmax_t>(kSettingsBlockSize));
    const SettingsBlock block = [&] {
        const auto bytes = readBytes(own);
        SettingsBlock b;
        std::memcpy(&b, bytes.data(), sizeof b);
        return b;
    }();
    for (int column = 1; column <= 160; ++column) EXPECT_EQ(block.tabStops[column - 1], 0) << column;

    // The next start reads them: the tab goes to column 80.
    ASSERT_EQ(runInstalled(program, work, "/NOTITLE",
                           "key tab\ntext X\nkey alt-s\ntext b\ntext ONE\nkey enter\nkey esc\nkey alt-x\ntext y\n"),
              0);
    const auto saved = readBytes(work / "ONE.BIN");
    ASSERT_GE(saved.size(), 160u);
    EXPECT_EQ(saved[79 * 2], 'X');
    EXPECT_EQ(readBytes(program), installed);

    ASSERT_EQ(runInstalled(program, work, "/CFG", ""), 0);
    const auto output = readBytes(work / "output.txt");
    EXPECT_NE(std::string(output.begin(), output.end()).find("Tessary keeps its settings in " + own.string() + "."),
              std::string::npos);
}

}  // namespace
