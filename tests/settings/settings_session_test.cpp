/*
 * Runs a copy of the built program as a separate process, fed a key script on standard input. It
 * then checks the settings block, read from the last kSettingsBlockSize bytes of the program file,
 * and the pictures the run saved. The second test shows that settings changed through the dialogs
 * in one run take effect in the next.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include "core/settings_block.h"
#include "program/program_files.h"

namespace {

using namespace test_files;

// Runs the program in dir without a display, its script on standard input
// and its output in output.txt; the exit code.
int runScripted(const fs::path& program, const std::string& arguments, const std::string& script) {
    // Script and output files sit beside the program, and the shell changes into that directory,
    // so saved pictures land there as well.
    const fs::path dir = program.parent_path();
    std::ofstream(dir / "script.txt") << script;
    // The display variables are removed for the child only, so the program runs without a display.
    const std::string command = "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" +
                                program.string() + "' " + arguments + " <script.txt >output.txt 2>&1";
    const int status = std::system(command.c_str());
    // A child ended by a signal yields -1, which no exit status can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Same reading as the fixture's blockOnDisk: the block is the file's last kSettingsBlockSize
// bytes.
SettingsBlock blockOf(const fs::path& program) {
    const auto bytes = readBytes(program);
    SettingsBlock block;
    std::memcpy(&block, bytes.data() + bytes.size() - kSettingsBlockSize, kSettingsBlockSize);
    return block;
}

// The two toggles are sortFiles on page 2 and addEofChar on page 3; the unchanged file size shows
// the block is rewritten in place.
TEST(SettingsSessionTest, ConfigOptionEditsTheProgramsOwnBlockAndEnds) {
    TempDir dir;
    const fs::path program = copyProgram(dir.path);
    const auto size = fs::file_size(program);
    EXPECT_EQ(runScripted(program, "/config", "key pgdn\nkey down\nkey enter\nkey pgdn\nkey down\nkey enter\nkey esc\n"),
              0);
    const SettingsBlock block = blockOf(program);
    EXPECT_EQ(block.settings.sortFiles, 0);
    EXPECT_EQ(block.settings.addEofChar, 0);
    EXPECT_EQ(fs::file_size(program), size);
    const auto output = readBytes(dir.path / "output.txt");
    EXPECT_NE(std::string(output.begin(), output.end())
                  .find("Tessary keeps its settings in " + fs::canonical(program).string() + ".\n"),
              std::string::npos)
        << "the run ends saying where the settings went";
}

// Alt+O changes a setting on page 1 and one on page 2, Alt+K a function key,
// Alt+T a tab stop; the key is typed at the stop and the picture saved. A
// second run finds every change.
TEST(SettingsSessionTest, DialogsThroughTheMainLoopAndTheirSettingsInTheNextRun) {
    TempDir dir;
    const fs::path program = copyProgram(dir.path);
    const std::string session1 =
        "key alt-o\nkey down\nkey down\nkey enter\nkey backspace\ntext 4\nkey enter\n"  // 4 pages
        "key pgdn\nkey down\nkey down\nkey down\nkey down\nkey down\nkey down\nkey down\n"
        "key enter\nkey home\ntext bxx\nkey enter\nkey esc\n"                          // binary: .BXX
        "key alt-k\nkey down\nkey tab\nkey right\nkey esc\n"                            // set 2, F1 202
        "key alt-t\nkey home\nkey right\nkey right\nkey right\nkey right\ntext ES\nkey esc\n"  // stop at 5
        "key tab\nkey f1\n"
        "key alt-s\ntext b\ntext ONE\nkey enter\nkey esc\nkey alt-x\ntext y\n";
    ASSERT_EQ(runScripted(program, "/NOTITLE", session1), 0);
    const auto one = readBytes(dir.path / "ONE.BXX");
    ASSERT_GE(one.size(), 10u) << "saved with the extension set in the dialog";
    // With two bytes per cell in the binary file, column 5's character is at offset 2 × (5 − 1) =
    // 8.
    EXPECT_EQ(static_cast<std::uint8_t>(one[8]), 202) << "F1 of set 2 typed at the tab stop (column 5)";

    const SettingsBlock block = blockOf(program);
    EXPECT_EQ(block.settings.xmsPages, 4);
    EXPECT_EQ(block.editorState.fkeySet, 2);

    // No dialog is opened now: the tab stop, set 2's F1 and the .BXX extension all come from the
    // block the first run wrote.
    const std::string session2 = "key tab\nkey f1\nkey alt-s\ntext b\ntext TWO\nkey enter\nkey esc\nkey alt-x\ntext y\n";
    ASSERT_EQ(runScripted(program, "/NOTITLE", session2), 0);
    const auto two = readBytes(dir.path / "TWO.BXX");
    ASSERT_GE(two.size(), 10u);
    EXPECT_EQ(static_cast<std::uint8_t>(two[8]), 202);
}

}  // namespace
