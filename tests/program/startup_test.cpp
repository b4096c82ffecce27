#include "program/startup.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include "art_fixture.h"
#include "console/text_helpers.h"
#include "core/page_store.h"
#include "core/settings_block.h"
#include "editing/dialog_fixture.h"
#include "loading/load_file.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/hosts/headless_host.h"
#include "platform/hosts/terminal_host.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "platform/xms.h"
#include "program/command_dispatch.h"
#include "program/crash_handler.h"
#include "program/program_files.h"
#include "program/reset_all.h"

namespace {

using namespace test_files;

const char* const kHelp =
    "\n"
    "Tessary v0.20Beta by VORNMALEK of KELPO\n"
    "Syntax TESSARY.EXE [filename(s)] [options...]   \n"
    "\n"
    "options:\n"
    " /80 /160 .. Force 80 or 160 coloumn mode\n"
    " /MAX ...... Do not limit memory allocations\n"
    " /NOXMS .... Do not allocate any XMS memory\n"
    " /NOMOUSE .. Disable all MOUSE support\n"
    " /NOVGA .... Disable VGA (MCGA) features\n"
    " /NOTITLE .. Disable vEy's title screen(s)\n"
    " /CONFIG ... Run the configuration at startup\n"
    " /UNDO:n ... Keep up to n MB of undo history (1-4096, 64)\n"
    " /WINDOW ... Show the editor in a window\n"
    " /TERMINAL . Show the editor in this terminal\n"
    " /PIXELS ... Exact pixels in the terminal, always\n"
    " /NOPIXELS . Exact pixels in the terminal, never\n"
    " /COLORS:16|256|24 Colours the terminal takes (as it says)\n"
    " /JOIN:HOST[:PORT] Draw in the session a server holds (port 7437)\n"
    " /NAME:handle ..... Your name in the session\n"
    " /PICTURE:N|NAME .. Which of the session's pictures (by number or file name)\n"
    " /PASSWORD:FILE ... The session password: the first line of FILE\n"
    " /OPERATOR:FILE ... Join as a host: the operator password, FILE's first line\n"
    "\n"
    "Syntax TESSARY.EXE /CONVERT:EXT [/OUT:DIR] [/FORCE] [/8DOT] [/NOSAUCE] [/80 /160] FILE...\n"
    " /CONVERT:EXT  Convert the files to EXT without a display: PNG, UTF8, XB,\n"
    "               or the extension of a save format (ANS, BIN, ADF, PCB, TXT ...)\n"
    " /OUT:DIR .... Write the converted files into DIR, not beside each file\n"
    " /FORCE ...... Replace converted files that exist already\n"
    " /8DOT ....... PNG with 8-dot characters instead of 9\n"
    " /NOSAUCE .... Write the files without a SAUCE record\n"
    " Exit codes: 0 all converted, 2 some failed, 3 bad command line\n"
    "\n"
    "Syntax TESSARY.EXE /LETTERS:FONT[:NAME] /CONVERT:EXT [/STYLE:S] [/ATTR:HH] [/NOSAUCE] TEXT...\n"
    " /LETTERS:FONT . Set TEXT (each a row) in block letters, the picture to standard output\n"
    " /STYLE:S ...... Outline fonts' style: SINGLE, DOUBLE, ROUNDED or BLOCKS\n"
    " /ATTR:HH ...... Block and outline fonts' colour, a hex attribute (07)\n"
    " /FONTS ........ List the block-letter fonts found\n"
    "\n"
    "Syntax TESSARY.EXE /SERVE[:PORT] [/LISTEN:ADDRESS /PASSWORD:FILE] [/OPERATOR:FILE] [/SAVE:MIN]\n"
    "                   [/BACKUP:MIN] [/KEEP:N] [/ORIGIN:URL]... FILE...\n"
    " /SERVE:PORT ....... Serve the files to artists drawing together (port 7437)\n"
    " /LISTEN:ADDRESS ... Listen there, not on 127.0.0.1 (needs /PASSWORD)\n"
    " /PASSWORD:FILE .... The session password: the first line of FILE\n"
    " /OPERATOR:FILE .... The hosts' password (kick, ban, read-only): FILE's first line\n"
    " /SAVE:MIN ......... Save every MIN minutes (5; 0 after every change)\n"
    " /BACKUP:MIN ....... Back up every MIN minutes (60; 0 after every save)\n"
    " /KEEP:N ........... Keep the last N backups of each picture (24)\n"
    " /ORIGIN:URL ....... Let pages from URL join in a browser (besides localhost)\n";

TEST(CommandLineTest, HelpEndsTheProgramWithCodeZero) {
    TempDir dir;
    const fs::path program = copyProgram(dir.path);
    const auto size = fs::file_size(program);
    for (const char* arguments : {"?", "/?", "-?", "/bogus", "A.ANS B.ANS /X", "/", "--help",
                                  "/tmp/../tmp --HELP", "--bogus"}) {
        const RunResult result = run(program, arguments, dir.path);
        EXPECT_EQ(result.exitCode, 0) << arguments;
        EXPECT_EQ(result.output, kHelp) << arguments;
    }
    EXPECT_EQ(fs::file_size(program), size) << "an intact block gets no second one";

    const RunResult version = run(program, "--version /bogus", dir.path);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "Tessary v0.20Beta by VORNMALEK of KELPO\n");

    // A forced display that cannot start is reported instead of falling back.
    const RunResult noTerminal = run(program, "/terminal", dir.path);
    EXPECT_EQ(noTerminal.exitCode, 10);
    EXPECT_EQ(noTerminal.output,
              "Tessary needs a terminal for /TERMINAL: standard input and output must be one.\n");
}

TEST(CommandLineTest, TheUndoBudgetInMegabytes) {
    const struct {
        const char* option;
        int megabytes;
    } cases[] = {{"/undo:1", 1}, {"-UNDO:4096", 4096}, {"/Undo:0200", 200}};
    for (const auto& c : cases) {
        parseCommandLine({c.option});
        EXPECT_EQ(commandLine.undoMegabytes, c.megabytes) << c.option;
    }
}

TEST(CommandLineTest, OptionsInAnyCaseAndNineNames) {
    parseCommandLine({"-max", "/NoVga", "-noxms", "/nomouse", "/NOTITLE", "/config", "/160",
                      "one.ans", "/80", "-Terminal", "two", "3", "4", "5", "6", "7", "8", "nine",
                      "ten", std::string(70, 'x'), "caf\x82"});
    EXPECT_EQ(commandLine.optionColumns, 80);
    EXPECT_TRUE(commandLine.unlimitedMemory);
    EXPECT_FALSE(commandLine.vgaAllowed);
    EXPECT_FALSE(commandLine.xmsAllowed);
    EXPECT_FALSE(commandLine.mouseAllowed);
    EXPECT_FALSE(commandLine.titleAllowed);
    EXPECT_FALSE(commandLine.skipConfiguration);
    EXPECT_EQ(commandLine.hostChoice, platform::HostChoice::Terminal);
    EXPECT_EQ(commandLine.undoMegabytes, 64);
    const char* names[] = {"one.ans", "two", "3", "4", "5", "6", "7", "8", "nine"};
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(commandLine.fileNames[i], names[i - 1]);

    parseCommandLine({std::string(300, 'x'), "caf\x82", "/window"});
    EXPECT_EQ(commandLine.fileNames[1], std::string(255, 'x')) << "as long as a loaded name may be";
    EXPECT_EQ(commandLine.fileNames[2], "caf\x82") << "names are kept as typed: on Linux case tells files apart";
    EXPECT_EQ(commandLine.hostChoice, platform::HostChoice::Window);
    EXPECT_EQ(commandLine.optionColumns, 0);
    EXPECT_TRUE(commandLine.vgaAllowed);

    commandLine = CommandLineOptions{};
}

// A session to join: host and port (7437 unless given) as typed, the handle.
TEST(CommandLineTest, JoinTakesHostPortAndHandle) {
    struct Case {
        std::vector<std::string> parameters;
        const char* host;
        unsigned short port;
        const char* handle;
    };
    const Case cases[] = {
        {{"/JOIN:Art.Example.org"}, "Art.Example.org", 7437, ""},
        {{"-join:127.0.0.1:8000", "/name:Ann"}, "127.0.0.1", 8000, "Ann"},
        {{"/JOIN:localhost:65535"}, "localhost", 65535, ""},
    };
    for (const Case& c : cases) {
        parseCommandLine(c.parameters);
        EXPECT_EQ(commandLine.joinHost, c.host) << c.parameters[0];
        EXPECT_EQ(commandLine.joinPort, c.port) << c.parameters[0];
        EXPECT_EQ(commandLine.joinHandle, c.handle) << c.parameters[0];
    }
    commandLine = CommandLineOptions{};
}

// Options keep their DOS forms; an argument that starts with "/" and is no
// option is a file name when it holds another "/" or names something there.
TEST(CommandLineTest, AbsolutePathsAreFileNamesAndOptionsStayOptions) {
    TempDir dir;
    const std::string art = (dir.path / "Logo.ans").string();
    writeBytes(art, {'x'});
    struct Case {
        std::vector<std::string> parameters;
        const char* firstName;
        bool unlimitedMemory;
        int columns;
    };
    const Case cases[] = {
        {{art}, nullptr, false, 0},
        {{"/no/such/dir/ART.ANS"}, "/no/such/dir/ART.ANS", false, 0},
        {{"/tmp"}, "/tmp", false, 0},
        {{"/MAX"}, "", true, 0},
        {{"/max", art}, nullptr, true, 0},
        {{"-160"}, "", false, 160},
        {{"/80", "logo.ans"}, "logo.ans", false, 80},
    };
    for (const Case& c : cases) {
        parseCommandLine(c.parameters);
        const std::string expected = c.firstName ? c.firstName : art;
        EXPECT_EQ(commandLine.fileNames[1], expected) << c.parameters[0];
        EXPECT_EQ(commandLine.unlimitedMemory, c.unlimitedMemory) << c.parameters[0];
        EXPECT_EQ(commandLine.optionColumns, c.columns) << c.parameters[0];
    }
    commandLine = CommandLineOptions{};
}

// Runs the editor in this (forked) process on a copy of the program in dir,
// with standard output going to dir/out.txt. Never returns.
void prepareEditorIn(const fs::path& dir, const std::vector<std::string>& parameters,
                     std::unique_ptr<platform::Host> host) {
    ::chdir(dir.c_str());
    const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    platform::dos::setOwnExecutable((dir / "tessary").string());
    parseCommandLine(parameters);
    platform::setHost(std::move(host));
}

[[noreturn]] void runEditorIn(const fs::path& dir, const std::vector<std::string>& parameters,
                              std::unique_ptr<platform::Host> host) {
    prepareEditorIn(dir, parameters, std::move(host));
    runEditor();
}

struct FatalStartCase {
    platform::video::Adapter adapter;
    std::size_t heapBytes;
    std::vector<std::string> parameters;
    bool withoutBlock;
    int exitCode;
    const char* output;
};

[[noreturn]] void startWith(const fs::path& dir, const FatalStartCase& c) {
    platform::video::setAdapter(c.adapter);
    platform::heap::reset(c.heapBytes);
    runEditorIn(dir, c.parameters, platform::makeHeadlessHost({}));
}

TEST(StartupTest, FatalConditionsEndWithTheirCodeAndMessage) {
    using platform::video::Adapter;
    const char* const noMemory =
        "this program requires about 530kb of base memory.\n"
        "try with the /MAX parameter. might work if you're lucky.\n";
    const FatalStartCase cases[] = {
        {Adapter::None, 560000, {}, false, 10, "this version of Tessary requires a CGA video card.\n"},
        {Adapter::Vga, 328999, {}, false, 11, noMemory},
        {Adapter::Vga, 328999, {}, true, 11, noMemory},   // memory is checked before the block
        {Adapter::Vga, 40999, {"/max"}, false, 11,
         "you dont have enough memory to run this program.\n"
         "you are probably shelling. exit some appls and try again.\n"},
        {Adapter::Cga, 560000, {}, true, 12,
         "it seems like this copy of Tessary has been modified.\n"
         "please replace it with another copy. it world probably\n"
         "be a good idea to check your drive for evil viruses, too.\n"},
    };
    for (const FatalStartCase& c : cases) {
        SCOPED_TRACE(c.output);
        TempDir dir;
        const fs::path program = copyProgram(dir.path);
        if (c.withoutBlock) fs::resize_file(program, fs::file_size(program) - kSettingsBlockSize);
        EXPECT_EXIT(startWith(dir.path, c), ::testing::ExitedWithCode(c.exitCode), "");
        const auto out = readBytes(dir.path / "out.txt");
        EXPECT_EQ(std::string(out.begin(), out.end()), c.output);
    }
}

std::unique_ptr<platform::Host> scripted(const char* script) {
    std::istringstream in(script);
    return platform::makeHeadlessHost(platform::parseScript(in));
}

TEST(StartupTest, ScriptedSessionEndsInAnOrderlyExitThatSavesTheSettings) {
    struct Case {
        std::vector<std::string> parameters;
        const char* script;
        std::uint8_t savedChar;   // EditorState.currentChar written at exit
        const char* file = nullptr;  // a picture in the current directory
    };
    const Case cases[] = {
        {{"/NOTITLE"}, "text A\n", 'A'},
        {{}, "text A\n", 32},                    // the title screen takes the first key
        {{}, "text AB\n", 'B'},
        {{"/NOTITLE", "/NOMOUSE", "/NOXMS", "/160"}, "text xyz\n", 'z'},
        {{"/NOTITLE", "/MAX"}, "key 0x4800\nmouse 3 3\ntext Q\n", 'Q'},
        {{"MISSING.ANS"}, "text m\n", 32},       // a dropped name leaves the title screen on
        {{"NONE*.XYZ"}, "text m\n", 32},         // so does a wildcard that matches nothing
        {{"pic"}, "text m\n", 'm', "pic.ans"},  // found as PIC.*: no title screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TempDir dir;
        const fs::path program = copyProgram(dir.path);
        const auto size = fs::file_size(program);
        if (c.file) writeBytes(dir.path / c.file, {'h', 'i'});
        EXPECT_EXIT(runEditorIn(dir.path, c.parameters, scripted(c.script)),
                    ::testing::ExitedWithCode(0), "");
        ASSERT_EQ(fs::file_size(program), size);
        platform::dos::setOwnExecutable(program.string());
        ASSERT_TRUE(readSettingsBlock());
        EXPECT_EQ(editorState.currentChar, c.savedChar);
        EXPECT_EQ(readBytes(dir.path / "out.txt").size(), 0u);
    }
    platform::dos::setOwnExecutable("");
    editorState = EditorState{};
    settings = Settings{};
}

// Change the colour, then quit (Alt+X, Y) in a pseudo-terminal while the
// settings block cannot be written: a file-size limit below the program's size. The program ends
// with code 0, says why in one line, puts every terminal mode back and
// leaves no temporary file.
TEST(ShutdownTest, SettingsThatCannotBeWrittenStillEndInAnOrderlyExit) {
    TempDir dir;
    const fs::path program = copyProgram(dir.path);
    const auto before = readBytes(program);
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    // What this process still holds unwritten (the test runner's own lines
    // when its output is a pipe) would otherwise be written by the child too,
    // into the line the test reads.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(master);
        ::signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it
        rlimit limit{4096, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(20);
        installEditingHandlers();
        runEditorIn(dir.path, {"/NOTITLE", "/NOMOUSE"}, platform::makeTerminalHost(slave, slave));
    }
    ::close(slave);
    std::string screen;
    int status = 0;
    bool changed = false, asked = false, answered = false, ended = false;
    std::size_t labelsBefore = 0;
    auto count = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (waited > 20000) break;
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            char buf[8192];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) screen.append(buf, static_cast<std::size_t>(n));
            else ::usleep(20000);  // the program closed the terminal: it is ending
        }
        // Keys once the editor shows its status bar: it waits for its first
        // key then (start-up drops the keys typed before). A colour change
        // first, as only changed settings are written; Alt+X once the bar
        // shows the new colour.
        const std::size_t shown = screen.find("\x1b[?1049h");
        if (!changed && shown != std::string::npos && screen.find("::(", shown) != std::string::npos) {
            ASSERT_EQ(::write(master, "\x1b[1;5C", 6), 6);
            changed = true;
            labelsBefore = count(screen, " Color ");
        }
        if (changed && !asked && count(screen, " Color ") > labelsBefore) {
            ASSERT_EQ(::write(master, "\x1bx", 2), 2);
            asked = true;
        }
        if (!answered && screen.find("Really Quit") != std::string::npos) {
            ASSERT_EQ(::write(master, "y", 1), 1);
            answered = true;
        }
        if (::waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "still running; the screen ends in " << testing::PrintToString(screen.substr(screen.size() - std::min<std::size_t>(screen.size(), 200)));
    for (pollfd p{master, POLLIN, 0}; ::poll(&p, 1, 100) > 0;) {  // what it wrote last
        char buf[8192];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        screen.append(buf, static_cast<std::size_t>(n));
    }
    ::close(master);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The last modes sent switch everything off again.
    const std::size_t leave = screen.rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos);
    EXPECT_GT(leave, screen.rfind("\x1b[?1049h"));
    for (const char* mode : {"\x1b[?1003l", "\x1b[?1006l", "\x1b[?2004l", "\x1b>", "\x1b[?25h"})
        EXPECT_GT(screen.rfind(mode), screen.rfind("\x1b[?1049h")) << testing::PrintToString(mode);
    const auto out = readBytes(dir.path / "out.txt");
    const std::string said(out.begin(), out.end());
    EXPECT_TRUE(said.starts_with("Tessary could not save its settings: ")) << said;
    EXPECT_TRUE(said.ends_with(": File too large.\n")) << said;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path)) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"out.txt", "tessary"}));
    EXPECT_EQ(readBytes(program), before);
}

// A host that fails while the editor waits for input: a run-time error.
class FailingHost : public platform::Host {
public:
    void present() override {}
    void poll(int timeoutMs) override {
        if (timeoutMs > 0) throw std::runtime_error("the display went wrong");
    }
};

TEST(CrashTest, RunTimeErrorLeavesTheScreenInFailscrnBin) {
    TempDir dir;
    copyProgram(dir.path);
    EXPECT_EXIT(runEditorIn(dir.path, {"/NOTITLE"}, std::make_unique<FailingHost>()),
                ::testing::ExitedWithCode(1), "");
    const auto dump = readBytes(dir.path / "FAILSCRN.BIN");
    ASSERT_EQ(dump.size(), 4000u);
    // The editor's screen: the status bar on row 25 starts with "::(" in dark grey.
    EXPECT_EQ(std::string(dump.begin() + 24 * 160, dump.begin() + 24 * 160 + 6), ":\x08:\x08(\x08");
    const auto out = readBytes(dir.path / "out.txt");
    EXPECT_EQ(std::string(out.begin(), out.end()), crashMessage(true));
}

// Fills a 50-row screen (row r: character '0'+r, attribute = column) and
// crashes with a fatal signal in dir.
[[noreturn]] void crashBySignalIn(const fs::path& dir) {
    ::chdir(dir.c_str());
    const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    armCrashHandler();
    platform::video::setMode(3);
    platform::video::loadFont8x8();
    for (int row = 0; row < 50; ++row)
        for (int column = 0; column < 80; ++column)
            platform::video::cellAt(column, row) =
                Cell{static_cast<std::uint8_t>('0' + row % 40), static_cast<std::uint8_t>(column)};
    std::raise(SIGSEGV);
    std::_Exit(2);
}

// The dump is the first 25 rows even in 50-row mode; fatal signals take the same path.
TEST(CrashTest, FatalSignalDumpsTwentyFiveRows) {
    TempDir dir;
    EXPECT_EXIT(crashBySignalIn(dir.path), ::testing::ExitedWithCode(1), "");
    const auto dump = readBytes(dir.path / "FAILSCRN.BIN");
    ASSERT_EQ(dump.size(), 4000u);
    EXPECT_EQ(dump[0], '0');
    EXPECT_EQ(dump[3999], 79);
    EXPECT_EQ(dump[3998], '0' + 24);
    const auto out = readBytes(dir.path / "out.txt");
    EXPECT_EQ(std::string(out.begin(), out.end()), crashMessage(true));
}

TEST(CrashTest, UnwritableDumpIsReportedHonestly) {
    TempDir dir;
    copyProgram(dir.path);
    fs::create_directory(dir.path / "FAILSCRN.BIN");   // blocks the file even for root
    EXPECT_EXIT(runEditorIn(dir.path, {"/NOTITLE"}, std::make_unique<FailingHost>()),
                ::testing::ExitedWithCode(1), "");
    const auto out = readBytes(dir.path / "out.txt");
    EXPECT_EQ(std::string(out.begin(), out.end()), crashMessage(false));
    EXPECT_TRUE(fs::is_directory(dir.path / "FAILSCRN.BIN"));
}

// Whatever holds the name (a link to another file, a second name of one, a
// FIFO that would block the handler), the dump is a new file of its own.
TEST(CrashTest, TheDumpIsANewFileNeverWrittenThroughAnotherName) {
    const struct {
        const char* label;
        void (*prepare)(const fs::path& dir);
    } cases[] = {
        {"symbolic link", [](const fs::path& d) { fs::create_symlink(d / "victim", d / "FAILSCRN.BIN"); }},
        {"hard link", [](const fs::path& d) { fs::create_hard_link(d / "victim", d / "FAILSCRN.BIN"); }},
        {"FIFO", [](const fs::path& d) { ::mkfifo((d / "FAILSCRN.BIN").c_str(), 0644); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        copyProgram(dir.path);
        writeBytes(dir.path / "victim", {'k', 'e', 'e', 'p'});
        c.prepare(dir.path);
        EXPECT_EXIT(
            {
                ::alarm(60);  // a handler that blocks fails instead of hanging the tests
                runEditorIn(dir.path, {"/NOTITLE"}, std::make_unique<FailingHost>());
            },
            ::testing::ExitedWithCode(1), "");
        EXPECT_EQ(readBytes(dir.path / "victim"), (std::vector<char>{'k', 'e', 'e', 'p'}));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path / "FAILSCRN.BIN")));
        EXPECT_EQ(readBytes(dir.path / "FAILSCRN.BIN").size(), 4000u);
        const auto out = readBytes(dir.path / "out.txt");
        EXPECT_EQ(std::string(out.begin(), out.end()), crashMessage(true));
    }
}

}  // namespace

namespace {

// The k-th name that matches a file goes to page k; names that match nothing
// are dropped and the rest move up; names past the page count stay unloaded.
// The start-up screen as the configuration run finds it: rows 1 to 3 of the
// text memory, character and attribute of every cell.
void dumpStartupRows() {
    const int out = ::open("startup.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const ssize_t written = ::write(out, platform::video::textMemory(), 3 * 80 * sizeof(Cell));
    ::close(out);
    if (written != 3 * 80 * static_cast<ssize_t>(sizeof(Cell))) _exit(3);
}

TEST(StartupTest, BannerAndProgressTrackBeforeTheConfigurationRun) {
    TempDir dir;
    copyProgram(dir.path);
    startupConfiguration = dumpStartupRows;
    EXPECT_EXIT(runEditorIn(dir.path, {"/CONFIG"}, platform::makeHeadlessHost({})),
                ::testing::ExitedWithCode(0), "");
    startupConfiguration = nullptr;
    const auto bytes = readBytes(dir.path / "startup.bin");
    ASSERT_EQ(bytes.size(), 3 * 80 * sizeof(Cell));
    auto cell = [&](int column, int row) {
        const std::size_t at = ((row - 1) * 80 + column - 1) * 2;
        return std::pair<int, int>(static_cast<std::uint8_t>(bytes[at]), static_cast<std::uint8_t>(bytes[at + 1]));
    };
    auto text = [&](int column, int row, int length) {
        std::string out;
        for (int x = column; x < column + length; ++x) out += static_cast<char>(cell(x, row).first);
        return out;
    };
    EXPECT_EQ(text(1, 1, 80), std::string(80, ' '));
    EXPECT_EQ(text(1, 2, 39), "Tessary v0.20Beta by VORNMALEK of KELPO");
    EXPECT_EQ(text(1, 3, 20), "++%+ initializing : ");
    // Two steps come before the configuration run: the settings block and the
    // check for "CONFIG"; the other five marks of the track are still empty.
    for (int column = 21; column <= 27; ++column) {
        const std::pair<int, int> expected = column <= 22 ? std::pair(254, 15) : std::pair(250, 8);
        EXPECT_EQ(cell(column, 3), expected) << "column " << column;
    }
    EXPECT_EQ(cell(28, 3).first, ' ');
}

// The page store of the given pages over a blank canvas, as start-up makes it
// before it loads the command line's names; all of it put back when it goes.
struct CommandLinePages {
    int pages;
    bool ready;
    CommandLinePages(int count, int lines) : pages(count) {
        platform::resetMachine();
        settings = Settings{};
        settings.extAnsi.set("ANS");
        settings.xmsPages = static_cast<std::uint8_t>(count);
        resetAll();
        allocateCanvas(80, lines);
        clearCanvas();
        ready = allocatePages(count);
        xmsPagesActive = true;
        for (int page = 1; ready && page <= count; ++page) storePage(page, true);
    }
    ~CommandLinePages() {
        freePages(pages);
        freeCanvas();
        settings = Settings{};
        commandLine = CommandLineOptions{};
        platform::resetMachine();
        resetAll();
    }
    CommandLinePages(const CommandLinePages&) = delete;
    CommandLinePages& operator=(const CommandLinePages&) = delete;
};

// On Linux a name on the command line is exact: "a.ans" and "A.ANS" are two
// files; a directory is said to be one, not "not found".
TEST(StartupTest, CommandLineNamesAreExactAndADirectoryIsSaidToBeOne) {
    TempDir dir;
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path);
    writeBytes(dir.path / "a.ans", {'l'});
    writeBytes(dir.path / "A.ANS", {'U'});
    fs::create_directory(dir.path / "art");
    const CommandLinePages store(2, 100);
    ASSERT_TRUE(store.ready);
    parseCommandLine({"art", "a.ans", "A.ANS"});

    loadCommandLineFiles();

    std::string row;
    for (int x = 0; x < 80; ++x) row += static_cast<char>(platform::video::cellAt(x, layout.bottomRow - 1).ch);
    EXPECT_NE(row.find("ART not loaded (is a directory)"), std::string::npos) << row;
    EXPECT_EQ(commandLine.fileNames[1], "a.ans");
    EXPECT_EQ(commandLine.fileNames[2], "A.ANS");
    for (int page = 1; page <= 2; ++page) {
        fetchPage(page, true);
        EXPECT_EQ(canvasCell(1, 1).ch, page == 1 ? 'l' : 'U') << page;
    }
    fs::current_path(previous);
}

TEST(StartupTest, CommandLineFilesGoToPagesInOrder) {
    TempDir dir;
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path);
    // b.ans sits deep enough that its absolute name is longer than a DOS path.
    const fs::path deep = dir.path / std::string(70, 'd');
    fs::create_directory(deep);
    for (const char* name : {"a.ans", "b.ans", "c.ans", "d.ans"})
        writeBytes((name[0] == 'b' ? deep : dir.path) / name, {static_cast<char>(std::toupper(name[0])), '!'});
    const CommandLinePages store(3, 1000);
    ASSERT_TRUE(store.ready);
    const std::string absoluteB = (deep / "b.ans").string();
    parseCommandLine({"a", "missing", (dir.path / "none.ans").string(), absoluteB, "C", "D"});

    loadCommandLineFiles();

    EXPECT_EQ(commandLine.fileNames[1], "a.ans") << "found as A.*";
    EXPECT_EQ(commandLine.fileNames[2], absoluteB) << "an absolute name, as typed";
    EXPECT_EQ(commandLine.fileNames[4], "D");
    EXPECT_EQ(commandLine.fileNames[5], "");
    EXPECT_EQ(currentPage, 1);
    for (int page = 1; page <= 3; ++page) {
        fetchPage(page, true);
        EXPECT_EQ(canvasCell(1, 1).ch, 'A' + page - 1) << page;
        EXPECT_EQ(canvasCell(2, 1).ch, '!') << page;
    }
    fs::current_path(previous);
}

// Characters of count cells from (x, y) of a screen or canvas of 80 columns.
std::string cellText(const std::vector<Cell>& cells, int x, int y, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>(cells.at(static_cast<std::size_t>((y - 1) * 80 + x - 1 + i)).ch);
    return text;
}

std::vector<Cell> canvasCells() {
    std::vector<Cell> cells;
    for (int line = 1; line <= canvasLines; ++line) cells.insert(cells.end(), canvas[line], canvas[line] + canvasWidth);
    return cells;
}

// Starts the editor in dir (the start-up as the program runs it), feeds keys
// one at a time until they are used up in the main loop, and writes into
// dir/session.txt what it showed and left: every directory-and-mask line the
// browser showed, whether the screen at the last key showed page 1, the final
// directory and mask, and per page its name and which corpus copy in
// dir/corpus its cells equal ("blank" or "other" else). Never returns.
[[noreturn]] void startAndReport(const fs::path& dir, const std::vector<std::string>& parameters,
                                 const std::vector<std::uint16_t>& keys) {
    auto host = std::make_unique<KeyFeeder>();
    KeyFeeder* feeder = host.get();
    feeder->keys.assign(keys.begin(), keys.end());
    prepareEditorIn(dir, parameters, std::move(host));
    try {
        initialise();
        for (;;) mainLoopPass();
    } catch (const platform::HostClosed&) {
    }
    std::ofstream report(dir / "session.txt");
    std::string shown;
    for (const auto& screen : feeder->screens)
        if (cellText(screen, 1, 25, 11) == "File Name :" && cellText(screen, 1, 20, 80) != shown)
            report << "browser " << (shown = cellText(screen, 1, 20, 80)).substr(0, shown.find_last_not_of(' ') + 1)
                   << "\n";

    std::vector<std::vector<Cell>> pages;
    std::vector<std::string> names;
    for (int page = 1; page <= 3; ++page) names.push_back(pageFile(page).fileName);
    for (int page = 1; page <= 3; ++page) {
        if (currentPage != page) {
            storePage(currentPage, true);
            fetchPage(page, true);
        }
        pages.push_back(canvasCells());
    }
    const bool pageShown = cellText(feeder->screens.back(), 1, layout.canvasTop, 80) == cellText(pages[0], 1, 1, 80);
    report << "screen " << (pageShown ? "page 1" : "other") << "\n";
    report << "directory " << fs::current_path().string() << "\nmask " << currentFileMask << "\n";

    clearCanvas();
    const std::vector<Cell> blank = canvasCells();
    std::vector<std::pair<std::string, std::vector<Cell>>> copies;
    for (const auto& entry : fs::directory_iterator(dir / "corpus")) {
        loadFile(entry.path().string());
        copies.emplace_back(entry.path().filename().string(), canvasCells());
    }
    for (int page = 1; page <= 3; ++page) {
        std::string holds = pages[page - 1] == blank ? "blank" : "other";
        for (const auto& [name, copy] : copies)
            if (copy == pages[page - 1]) holds = name;
        report << "page " << page << " " << names[page - 1] << " " << holds << "\n";
    }
    report.close();
    _exit(0);
}

// A wildcard name on the command line opens the browser at start, in the
// name's directory and listing by its mask; Enter loads the chosen file into
// that name's page, Esc leaves the page empty. A wildcard that matches
// nothing is dropped like any name (its line waits for a key). Every name is
// read from the directory the program started in, also after a browser
// walked elsewhere; the last browser's directory stays current.
TEST(StartupTest, WildcardNamesOpenTheBrowserOnTheirPage) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    copyProgram(dir.path);
    fs::create_directory(dir.path / "corpus");
    for (const char* name : {"ELM.ANS", "FILE_ID.ANS", "INN.ANS"})
        fs::copy_file(fs::path(TESSARY_CORPUS_DIR) / name, dir.path / "corpus" / name);
    const fs::path corpus = fs::canonical(dir.path / "corpus");
    std::string dosCorpus = "C:" + corpus.string() + "/";
    std::replace(dosCorpus.begin(), dosCorpus.end(), '/', '\\');
    constexpr std::uint16_t kHome = 0x4700;

    struct Case {
        std::vector<std::string> parameters;
        std::vector<std::uint16_t> keys;
        std::string expected;  // the report, with "@" for the corpus directory in DOS form
    };
    const Case cases[] = {
        // "..", ELM.ANS, FILE_ID.ANS, INN.ANS: Down, Enter loads ELM.ANS into
        // page 1; "none*.xyz" is dropped (Esc on its line), so "corpus/f*"
        // goes to page 2, where Esc leaves the browser; "corpus/inn.ans"
        // loads from the start directory into page 3.
        {{"/NOTITLE", "/NOMOUSE", (corpus / "*.ans").string(), "none*.xyz", "corpus/f*", "corpus/inn.ans"},
         {kEsc, kDown, kEnter, kEsc, kHome},
         "browser @*.ANS\nbrowser @F*.*\nscreen page 1\ndirectory =\nmask F*.*\n"
         "page 1 ELM.ANS ELM.ANS\npage 2  blank\npage 3 INN.ANS INN.ANS\n"},
        // Without extended memory only the first name counts, on the one
        // canvas (every page number shows it).
        {{"/NOTITLE", "/NOMOUSE", "/NOXMS", "corpus/*.ANS", "corpus/elm.ans"},
         {kDown, kDown, kEnter, kHome},
         "browser @*.ANS\nscreen page 1\ndirectory =\nmask *.ANS\n"
         "page 1 FILE_ID.ANS FILE_ID.ANS\npage 2  FILE_ID.ANS\npage 3  FILE_ID.ANS\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters.back());
        EXPECT_EXIT(startAndReport(dir.path, c.parameters, c.keys), ::testing::ExitedWithCode(0), "");
        std::string expected = c.expected;
        for (auto at = expected.find('@'); at != std::string::npos; at = expected.find('@'))
            expected.replace(at, 1, dosCorpus);
        expected.replace(expected.find("directory =") + 10, 1, corpus.string());
        const auto report = readBytes(dir.path / "session.txt");
        EXPECT_EQ(std::string(report.begin(), report.end()), expected);
    }
}

}  // namespace
