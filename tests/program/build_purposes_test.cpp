/*
 * Checks two things: the project configures when only its run-time libraries are visible, and
 * scripts/setup.sh lists for each purpose just the packages that purpose uses. Each configure runs
 * in its own temporary directory. There, a private pkgconfig directory holds links to the run-time
 * modules only. CMake is told not to look for GoogleTest or Google Benchmark. The setup script's
 * `--list` output is read one package per line, with standard error merged in.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include "program/program_files.h"
#include "temporary_directory.h"

// What each purpose needs: the program builds with the run-time libraries
// alone, and scripts/setup.sh installs the test and browser tools only for
// the purposes that use them.

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(TESSARY_DATA_DIR).parent_path();

using Shell = test_files::RunResult;

// The command's output, its standard error with it.
Shell shell(const std::string& command) { return test_files::runShell(command + " 2>&1"); }

// Newlines are added on both sides, so a package matches only as a whole line and never as part of
// a longer name. The added leading newline lets the first entry match. The last entry matches only
// if the list ends in a newline.
bool lists(const std::string& list, const std::string& package) {
    return ("\n" + list).find("\n" + package + "\n") != std::string::npos;
}

// A configure of the project in a fresh directory that sees only the
// pkg-config files of the libraries the program is built with, and no
// GoogleTest or Google Benchmark.
Shell configureWithRunLibrariesOnly(const fs::path& dir, const std::string& options) {
    // With PKG_CONFIG_LIBDIR pointing at this directory, pkg-config finds only the five modules
    // linked here, whatever else is installed.
    const fs::path pc = dir / "pkgconfig";
    fs::create_directories(pc);
    for (const char* module : {"sdl2", "termkey", "spng", "zlib", "libdeflate"}) {
        const Shell where = shell(std::string("pkg-config --variable=pcfiledir ") + module);
        // pkg-config prints the directory followed by a newline, which must be stripped before it
        // becomes part of the link target.
        std::string directory = where.output;
        while (!directory.empty() && directory.back() == '\n') directory.pop_back();
        fs::create_symlink(fs::path(directory) / (std::string(module) + ".pc"), pc / (std::string(module) + ".pc"));
    }
    return shell("PKG_CONFIG_LIBDIR='" + pc.string() + "' cmake -S '" + kSource.string() + "' -B '" +
                 (dir / "build").string() +
                 "' -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
                 " -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON " + options);
}

TEST(BuildPurposesTest, TheProgramConfiguresWithoutAnyTestLibraryAndTheTestsAskForThem) {
    if (shell("command -v cmake && command -v pkg-config").exitCode != 0) GTEST_SKIP() << "no cmake or pkg-config";
    {
        TemporaryDirectory dir;
        const Shell configured = configureWithRunLibrariesOnly(dir.path, "");
        EXPECT_EQ(configured.exitCode, 0) << configured.output;
    }
    // Each option gets a fresh directory. With the test libraries hidden, asking for tests or
    // benchmarks has to make the configure fail rather than quietly skip them.
    for (const char* option : {"-DTESSARY_TESTS=ON", "-DTESSARY_BENCHMARKS=ON"}) {
        TemporaryDirectory dir;
        EXPECT_NE(configureWithRunLibrariesOnly(dir.path, option).exitCode, 0) << option;
    }
}

TEST(BuildPurposesTest, EachPurposeInstallsWhatItUsesAndNoMore) {
    const std::vector<std::string> testLibraries = {"libgtest-dev", "libgmock-dev", "libbenchmark-dev",
                                                    "libvterm-dev", "libsixel-dev"};
    const std::vector<std::string> browserTools = {"emscripten", "chromium", "chromium-driver"};
    const auto list = [](const std::string& purposes) {
        const Shell listed = shell("'" + (kSource / "scripts" / "setup.sh").string() + "' --list " + purposes);
        EXPECT_EQ(listed.exitCode, 0) << purposes << ": " << listed.output;
        return listed.output;
    };
    const std::string run = list("run");
    for (const char* package : {"g++", "cmake", "libsdl2-dev", "libtermkey-dev", "libspng-dev", "libdeflate-dev", "libboost-dev"})
        EXPECT_TRUE(lists(run, package)) << package;
    for (const auto& package : testLibraries) EXPECT_FALSE(lists(run, package)) << package;
    for (const auto& package : browserTools) EXPECT_FALSE(lists(run, package)) << package;

    const std::string test = list("test");
    // The test purpose adds every test library but no browser tool; only web-test brings the
    // browser tools.
    for (const auto& package : testLibraries) EXPECT_TRUE(lists(test, package)) << package;
    for (const auto& package : browserTools) EXPECT_FALSE(lists(test, package)) << package;

    const std::string webTest = list("web-test");
    for (const auto& package : browserTools) EXPECT_TRUE(lists(webTest, package)) << package;
    EXPECT_EQ(list("run"), list("")) << "run is the default";

    const Shell unknown = shell("'" + (kSource / "scripts" / "setup.sh").string() + "' --list tests");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("unknown purpose 'tests'"), std::string::npos) << unknown.output;
}

}  // namespace
