#include "core/settings_block.h"
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fstream>
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/standard_data.h"
#include "program/program_files.h"
#include "program/startup.h"

namespace {

using namespace test_files;

class SettingsBlockTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path program = copyProgram(dir.path);

    void SetUp() override {
        resetSettingsBlock();
        platform::dos::setOwnExecutable(program.string());
    }
    void TearDown() override {
        resetSettingsBlock();
        platform::dos::setOwnExecutable("");
        settings = Settings{};
        editorState = EditorState{};
    }
    SettingsBlock blockOnDisk() const {
        const auto bytes = readBytes(program);
        SettingsBlock block;
        std::memcpy(&block, bytes.data() + bytes.size() - kSettingsBlockSize, kSettingsBlockSize);
        return block;
    }
};

TEST_F(SettingsBlockTest, TheBuiltProgramCarriesTheDefaults) {
    ASSERT_TRUE(readSettingsBlock());
    EXPECT_EQ(+settings.screenColumns, 80);
    EXPECT_EQ(settings.allocateXms, 1);
    EXPECT_EQ(settings.xmsPages, 3);
    EXPECT_EQ(settings.defaultFileMask.str(), "*.*");
    EXPECT_EQ(settings.sortFiles, 1);
    EXPECT_EQ(settings.showFileInfo, 1);
    EXPECT_EQ(settings.fileExistsAction, 1);
    EXPECT_EQ(settings.addEofChar, 1);
    const std::pair<const PascalString<3>&, const char*> extensions[] = {
        {settings.extAnsi, "ANS"}, {settings.extAscii, "TXT"}, {settings.extBinary, "BIN"},
        {settings.extArtworx, "ADF"}, {settings.extIcedraw, "IDF"}, {settings.extPcboard, "PCB"},
        {settings.extPipecode, "AN1"}, {settings.extPascal, "PAS"}, {settings.extC, "H"},
        {settings.extAssembler, "ASM"}, {settings.extPalette, "PAL"}, {settings.extFont, "FNT"},
    };
    for (const auto& [field, text] : extensions) EXPECT_EQ(field.str(), text);
    EXPECT_EQ(settings.defaultAuthor.str(), "VORNMALEK");
    EXPECT_EQ(settings.defaultGroup.str(), "KELPO");
    EXPECT_EQ(settings.addSauceByDefault, 0);

    const EditorState defaults;
    EXPECT_EQ(std::memcmp(&editorState, &defaults, sizeof defaults), 0);
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(nameTable[i - 1].name.str(), "quillfern");
        EXPECT_EQ(+nameTable[i - 1].value, 17000 - 1000 * i);
        EXPECT_EQ(+nameTable[i - 1].word, 0);
        EXPECT_EQ(nameTable[i - 1].flag, 1);
    }
    EXPECT_EQ(std::memcmp(functionKeySets, defaultFunctionKeySets, 200), 0);
    for (int column = 1; column <= 160; ++column)
        EXPECT_EQ(tabStops[column - 1], column % 8 == 1 ? 1 : 0) << column;
    EXPECT_EQ(std::memcmp(paletteTable, vgaPalette, 192), 0);
    for (int glyph = 0; glyph < 256; ++glyph) {
        if (glyph >= 7 && glyph <= 9) continue;
        EXPECT_EQ(std::memcmp(fontTable + glyph * 16, vgaFont8x16 + glyph * 16, 16), 0) << glyph;
    }
    const std::uint8_t glyph8[16] = {0, 0xFF, 0xDF, 0x7F, 0xED, 0x5F, 0xEE, 0x55,
                                     0xAE, 0x55, 0xAB, 0x55, 0xAA, 0x55, 0xAA, 0};
    EXPECT_EQ(std::memcmp(fontTable + 8 * 16, glyph8, 16), 0);

    const SettingsBlock block = blockOnDisk();
    EXPECT_EQ(std::memcmp(block.signature, "tsy_v0.20b[data]\r\n\x1A", 19), 0);
    EXPECT_EQ(block.endMark, 26);
    EXPECT_EQ(std::string(block.sauce.id, 7), "SAUCE00");
    EXPECT_EQ(std::string(block.sauce.title, 35), "Tessary v0.20Beta                  ");
    EXPECT_EQ(std::string(block.sauce.author, 20), "VORNMALEK           ");
    EXPECT_EQ(std::string(block.sauce.group, 20), "KELPO               ");
    for (char digit : block.sauce.date) EXPECT_TRUE(digit >= '0' && digit <= '9');
    EXPECT_EQ(+block.sauce.fileSize, fs::file_size(program) - 128);
    EXPECT_EQ(block.sauce.dataType, 8);
    EXPECT_EQ(block.sauce.fileType, 0);
    const char zeros[32] = {};
    EXPECT_EQ(std::memcmp(&block.sauce.tInfo1, zeros, 32), 0);
}

TEST_F(SettingsBlockTest, WritingKeepsTheFileAndReadsBackExactly) {
    const auto original = readBytes(program);
    const auto mode = fs::status(program).permissions();
    ASSERT_TRUE(readSettingsBlock());
    editorState.currentChar = 'Q';
    editorState.insertMode = 1;
    settings.xmsPages = 7;
    settings.defaultAuthor.set("SOMEONE");
    tabStops[4] = 1;
    functionKeySets[19][9] = 42;
    paletteTable[5] = 63;
    fontTable[4095] = 0x81;
    nameTable[15].value = -5;
    writeSettingsBlock();

    const auto written = readBytes(program);
    ASSERT_EQ(written.size(), original.size());
    EXPECT_EQ(fs::status(program).permissions(), mode);
    EXPECT_TRUE(std::equal(original.begin(), original.end() - kSettingsBlockSize, written.begin()))
        << "only the block may change";
    EXPECT_TRUE(std::equal(original.end() - 129, original.end(), written.end() - 129))
        << "the end mark and the SAUCE record stay as they were";

    editorState = EditorState{};
    settings = Settings{};
    tabStops[4] = 0;
    ASSERT_TRUE(readSettingsBlock());
    EXPECT_EQ(editorState.currentChar, 'Q');
    EXPECT_EQ(editorState.insertMode, 1);
    EXPECT_EQ(settings.xmsPages, 7);
    EXPECT_EQ(settings.defaultAuthor.str(), "SOMEONE");
    EXPECT_EQ(tabStops[4], 1);
    EXPECT_EQ(functionKeySets[19][9], 42);
    EXPECT_EQ(paletteTable[5], 63);
    EXPECT_EQ(fontTable[4095], 0x81);
    EXPECT_EQ(+nameTable[15].value, -5);

    // After a write the running program's own link names the replaced file
    // as deleted; the settings are still found under the program's name.
    platform::dos::setOwnExecutable(program.string() + " (deleted)");
    writeSettingsBlock();
    EXPECT_EQ(readBytes(program), written) << "writing what was read changes nothing";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1)
        << "no temporary file stays behind";
}

TEST_F(SettingsBlockTest, APageCountOutside1To9ReadsAsTheDefault) {
    const auto original = readBytes(program);
    const std::size_t offset = original.size() - kSettingsBlockSize + offsetof(SettingsBlock, settings) +
                               offsetof(Settings, xmsPages);
    for (const auto& [stored, read] : {std::pair{0, 3}, std::pair{10, 3}, std::pair{255, 3}, std::pair{1, 1},
                                       std::pair{9, 9}}) {
        auto damaged = original;
        damaged[offset] = static_cast<char>(stored);
        writeBytes(program, damaged);
        ASSERT_TRUE(readSettingsBlock()) << stored;
        EXPECT_EQ(settings.xmsPages, read) << stored;
    }
}

TEST_F(SettingsBlockTest, EverySignatureByteCounts) {
    const auto original = readBytes(program);
    for (int offset : {0, 9, 15, 16, 17, 18}) {
        auto damaged = original;
        damaged[damaged.size() - kSettingsBlockSize + static_cast<std::size_t>(offset)] ^= 0x40;
        writeBytes(program, damaged);
        EXPECT_FALSE(readSettingsBlock()) << offset;
    }
    writeBytes(program, std::vector<char>(original.end() - kSettingsBlockSize + 1, original.end()));
    EXPECT_FALSE(readSettingsBlock()) << "a file shorter than the block";
    fs::remove(program);
    EXPECT_FALSE(readSettingsBlock()) << "no file";
}

// Writes the block while no file may grow past limit bytes; exits with 3
// when the write ended in a run-time error.
[[noreturn]] void writeWithFileSizeLimit(rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &size);
    try {
        writeSettingsBlock();
    } catch (const std::system_error&) {
        std::_Exit(3);
    }
    std::_Exit(0);
}

TEST_F(SettingsBlockTest, AFailedWriteLeavesTheProgramUntouched) {
    const auto original = readBytes(program);
    ASSERT_TRUE(readSettingsBlock());
    editorState.currentChar = 'W';

    // The disk fills up while the new file is written: a run-time error.
    EXPECT_EXIT(writeWithFileSizeLimit(4096), ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(readBytes(program), original);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    // No new file can be made beside the program: the write is given up.
    if (::geteuid() != 0) {
        fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
        writeSettingsBlock();
        fs::permissions(dir.path, fs::perms::owner_all);
        EXPECT_EQ(readBytes(program), original);
    }
    EXPECT_EQ(run(program, "/?", dir.path).exitCode, 0) << "the program still runs";
}

// The process's address space now, from /proc/self/statm.
std::uint64_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The settings go into the program file as a copy of the program's bytes
// made a block at a time, then the settings block's own bytes: the write
// needs memory of a block, not of the program (which it once read whole into
// a buffer that doubled as it grew). Here it must do with less room than
// half the program's size.
[[noreturn]] void writeWithAddressSpaceLeft(std::uint64_t room) {
    const rlimit limit{static_cast<rlim_t>(addressSpaceInUse() + room), RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(4);
    try {
        std::_Exit(writeSettingsBlock().empty() ? 0 : 5);
    } catch (...) {
        std::_Exit(3);
    }
}

TEST_F(SettingsBlockTest, TheWriteCopiesTheProgramABlockAtATime) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory: no address-space limit fits it";
#endif
    const auto original = readBytes(program);
    ASSERT_GT(original.size(), 4u << 20) << "a program large enough to tell its size from a block's";
    ASSERT_TRUE(readSettingsBlock());
    editorState.currentChar = 'M';
    EXPECT_EXIT(writeWithAddressSpaceLeft(original.size() / 2), ::testing::ExitedWithCode(0), "");
    const auto written = readBytes(program);
    ASSERT_EQ(written.size(), original.size());
    EXPECT_TRUE(std::equal(original.begin(), original.end() - kSettingsBlockSize, written.begin()));
    EXPECT_EQ(blockOnDisk().editorState.currentChar, 'M');
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// A configuration run whose input ends inside the dialog (an empty script)
// says so, and where the unchanged settings are.
TEST_F(SettingsBlockTest, AConfigurationRunWithoutInputSaysWhatHappened) {
    const auto original = readBytes(program);
    const RunResult result = run(program, "/CONFIG", dir.path);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output,
              "The input ended before the configuration was finished: the settings stay as they were.\n"
              "Tessary keeps its settings in " + fs::canonical(program).string() + ".\n");
    EXPECT_EQ(readBytes(program), original);
}

TEST_F(SettingsBlockTest, ProgramWithoutABlock) {
    auto bytes = readBytes(program);
    bytes.resize(bytes.size() - kSettingsBlockSize);
    writeBytes(program, bytes);
    const auto strippedSize = bytes.size();

    const RunResult refused = run(program, "", dir.path);
    EXPECT_EQ(refused.exitCode, 12);
    EXPECT_EQ(refused.output,
              "it seems like this copy of Tessary has been modified.\n"
              "please replace it with another copy. it world probably\n"
              "be a good idea to check your drive for evil viruses, too.\n");
    EXPECT_EQ(fs::file_size(program), strippedSize);

    // The disk is full: the program is left as it was and says why.
    const RunResult full = run(program, "/cfg", dir.path, "trap '' XFSZ; ulimit -f 64;");
    EXPECT_EQ(full.exitCode, 12);
    EXPECT_EQ(full.output.rfind("the settings block could not be added to the program: ", 0), 0u)
        << full.output;
    EXPECT_EQ(fs::file_size(program), strippedSize);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    const RunResult created = run(program, "/cfg", dir.path);
    EXPECT_EQ(created.exitCode, 0);
    EXPECT_EQ(created.output, "Tessary keeps its settings in " + fs::canonical(program).string() + ".\n");
    ASSERT_EQ(fs::file_size(program), strippedSize + kSettingsBlockSize);
    EXPECT_EQ(+blockOnDisk().sauce.fileSize, strippedSize + 5243);
    EXPECT_TRUE(readSettingsBlock());

    // A second block is refused: the option then only says where the settings are.
    const RunResult again = run(program, "-CFG", dir.path);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.output, "Tessary keeps its settings in " + fs::canonical(program).string() + ".\n");
    EXPECT_EQ(fs::file_size(program), strippedSize + kSettingsBlockSize);
}

// The settings are written only when their bytes changed: an unchanged
// quit leaves the program file as it was (the same file, not a copy).
TEST_F(SettingsBlockTest, UnchangedSettingsLeaveTheProgramUntouched) {
    ASSERT_TRUE(readSettingsBlock());
    editorState.currentChar = 'U';
    writeSettingsBlock();
    struct stat before {};
    ASSERT_EQ(::stat(program.c_str(), &before), 0);
    ASSERT_TRUE(readSettingsBlock());
    writeSettingsBlock();
    struct stat after {};
    ASSERT_EQ(::stat(program.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(settingsLocation(), fs::canonical(program).string());
}

// An installed copy the user cannot write (here: made read-only on purpose,
// which holds for root too) keeps its bytes; the settings go to the user's
// own file, which holds exactly the block, and the next start reads them.
TEST_F(SettingsBlockTest, AReadOnlyProgramKeepsTheUsersSettingsInTheirOwnFile) {
    const ConfigHome home(dir.path / "config");
    const fs::path userFile = home.settingsFile();
    EXPECT_EQ(userSettingsPath(), userFile.string());
    makeReadOnly(program);
    const auto original = readBytes(program);

    ASSERT_TRUE(readSettingsBlock());
    writeSettingsBlock();
    EXPECT_FALSE(fs::exists(userFile)) << "nothing changed, nothing written";
    editorState.currentChar = 'R';
    settings.defaultAuthor.set("READER");
    writeSettingsBlock();
    EXPECT_EQ(readBytes(program), original);
    ASSERT_TRUE(fs::exists(userFile));
    const auto own = readBytes(userFile);
    ASSERT_EQ(own.size(), static_cast<std::size_t>(kSettingsBlockSize));
    EXPECT_TRUE(std::equal(own.end() - 129, own.end(), original.end() - 129)) << "end mark and SAUCE kept";
    EXPECT_EQ(settingsLocation(), userFile.string());

    editorState = EditorState{};
    settings = Settings{};
    ASSERT_TRUE(readSettingsBlock());
    EXPECT_EQ(editorState.currentChar, 'R');
    EXPECT_EQ(settings.defaultAuthor.str(), "READER");

    // A whole run of the program: its quit writes the user's file, not the program.
    const RunResult run = test_files::run(program, "/NOTITLE", dir.path,
                                          "export XDG_CONFIG_HOME='" + (dir.path / "config").string() + "';");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(readBytes(program), original);
    ASSERT_TRUE(readSettingsBlock());
    EXPECT_EQ(settings.defaultAuthor.str(), "READER");

    // A damaged user's file is passed over.
    writeBytes(userFile, {'x'});
    ASSERT_TRUE(readSettingsBlock());
    EXPECT_EQ(settings.defaultAuthor.str(), "VORNMALEK");
}

// The block goes back only into the file it came from, still holding its
// block: a program file replaced meanwhile (an upgrade, another program) or
// one whose block is gone keeps every byte, and the write says why.
TEST_F(SettingsBlockTest, TheBlockGoesOnlyIntoTheFileItCameFrom) {
    const struct {
        const char* label;
        void (*change)(const fs::path& program);
        const char* reason;
    } cases[] = {
        {"replaced by another program",
         [](const fs::path& p) {
             fs::remove(p);
             writeBytes(p, std::vector<char>(8000, 'L'));
         },
         "the program file was replaced while Tessary ran"},
        {"replaced by a new version",
         [](const fs::path& p) {
             const auto bytes = readBytes(p);
             fs::remove(p);
             writeBytes(p, bytes);
         },
         "the program file was replaced while Tessary ran"},
        {"its block damaged in place",
         [](const fs::path& p) {
             auto bytes = readBytes(p);
             bytes[bytes.size() - kSettingsBlockSize] ^= 1;
             writeBytes(p, bytes);
         },
         "the program file holds no settings block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(program);
        copyProgram(dir.path);
        ASSERT_TRUE(readSettingsBlock());
        editorState.currentChar = 'W';
        // As the running program's own file stays open, its inode is not reused.
        const int running = ::open(program.c_str(), O_RDONLY);
        c.change(program);
        const auto there = readBytes(program);
        EXPECT_EQ(writeSettingsBlock(), c.reason);
        EXPECT_EQ(readBytes(program), there);
        ::close(running);
    }
}

// Nowhere to keep the settings (a read-only program, no usable per-user
// place): the end of the run says so with the reason and claims no place.
TEST_F(SettingsBlockTest, SettingsThatCannotBeKeptAnywhereAreSaidToBeLost) {
    makeReadOnly(program);
    writeBytes(dir.path / "config", {'f'});  // XDG_CONFIG_HOME names a file
    const struct {
        const char* label;
        const char* reason;
    } cases[] = {
        {"a bad XDG_CONFIG_HOME", "Not a directory"},
        {"no home", "no home directory is known"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path said = dir.path / "said.txt";
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int out = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, STDOUT_FILENO);
            if (c.reason[0] == 'N') {
                ::setenv("XDG_CONFIG_HOME", (dir.path / "config").c_str(), 1);
            } else {
                ::unsetenv("XDG_CONFIG_HOME");
                ::unsetenv("HOME");
            }
            platform::resetMachine();
            if (!readSettingsBlock()) ::_exit(20);
            editorState.currentChar = 'Q';
            orderlyExit(true);  // as after /CONFIG, which would say where the settings are
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const auto bytes = readBytes(said);
        const std::string output(bytes.begin(), bytes.end());
        EXPECT_NE(output.find("Tessary could not save its settings: "), std::string::npos) << output;
        EXPECT_NE(output.find(c.reason), std::string::npos) << output;
        EXPECT_EQ(output.find("keeps its settings"), std::string::npos) << output;
    }
}

}  // namespace
