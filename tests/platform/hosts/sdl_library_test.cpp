#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/hosts/sdl_library.h"
#include "program/program_files.h"

using namespace platform;

TEST(SdlLibraryTest, FillsTheTableOrSaysWhatIsMissing) {
    const sdl::Library* loaded = sdl::library();
    ASSERT_NE(loaded, nullptr) << sdl::loadError();
    EXPECT_EQ(sdl::library(), loaded);
    EXPECT_NE(loaded->GetTicks64, nullptr);
    EXPECT_NE(loaded->SetWindowSize, nullptr);

    struct Case {
        const char* file;
        std::string mentions;
    };
    // A library that is not there, and one that is there but is not SDL.
    for (const Case& c : {Case{"libtessary-no-such-library.so.0", "libtessary-no-such-library.so.0"},
                          Case{"libm.so.6", "libm.so.6 has no SDL_CaptureMouse"}}) {
        SCOPED_TRACE(c.file);
        sdl::Library table;
        std::string error;
        EXPECT_FALSE(sdl::loadFrom(c.file, table, error));
        EXPECT_NE(error.find("the window display needs SDL 2.0.18 or later"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(table.CaptureMouse, nullptr);
        EXPECT_EQ(table.SetWindowSize, nullptr);
    }
}

// The shared libraries a run of the program opened, from the dynamic loader's
// own log: terminal and headless runs never load SDL, the window display does.
TEST(SdlLibraryTest, OnlyTheWindowDisplayLoadsSdl) {
    using namespace test_files;
    TempDir dir;
    const fs::path program = copyProgram(dir.path);
    const auto librariesOpened = [&](const std::string& environment, const std::string& arguments,
                                     int expectedExit) {
        const fs::path log = dir.path / "loader";
        fs::create_directory(log);
        const RunResult result =
            run(program, arguments, dir.path,
                "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + environment +
                    " LD_DEBUG=files LD_DEBUG_OUTPUT='" + (log / "run").string() + "'");
        EXPECT_EQ(result.exitCode, expectedExit) << arguments << result.output;
        std::string opened;
        for (const auto& entry : fs::directory_iterator(log)) {
            std::ostringstream text;
            text << std::ifstream(entry.path()).rdbuf();
            opened += text.str();
        }
        fs::remove_all(log);
        EXPECT_NE(opened.find("libc.so"), std::string::npos) << "the loader's log was read";
        return opened;
    };
    EXPECT_EQ(librariesOpened("", "/?", 0).find("libSDL2"), std::string::npos);
    EXPECT_EQ(librariesOpened("", "/NOTITLE", 0).find("libSDL2"), std::string::npos);
    // The forced window tries SDL, whose video driver does not exist.
    EXPECT_NE(librariesOpened("SDL_VIDEODRIVER=no-such-driver", "/WINDOW", 10).find("libSDL2"),
              std::string::npos);
}
