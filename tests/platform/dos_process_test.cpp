/*
 * Tests running external programs, the choice of shell, where writeText sends output, and the
 * environment and own-executable lookups. SetUp installs a RecordingHost that logs suspend and
 * resume, so each run can be checked to hand the display over and take it back exactly once, even
 * when the program is missing. ScopedVariable changes one environment variable for a block and
 * restores it in its destructor.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/video.h"
#include "temporary_directory.h"

namespace dos = platform::dos;
namespace fs = std::filesystem;

namespace {

// Records how the display is handed over.
class RecordingHost : public platform::Host {
public:
    // Holds a reference to the fixture's log; TearDown removes the host before the fixture and its
    // log are destroyed.
    explicit RecordingHost(std::string& log) : log_(log) {}
    void present() override {}
    void poll(int) override {}
    void suspend() override { log_ += "suspend "; }
    void resume() override { log_ += "resume "; }

private:
    std::string& log_;
};

// Sets an environment variable for one test and restores it afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // The old value is saved before the change so the destructor can restore it, or unset the
        // variable if none existed; a null value unsets it for the scope. name_ keeps the pointer,
        // so name must outlive the object.
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (previous_) ::setenv(name_, previous_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

class DosProcess : public TemporaryDirectoryTest {
protected:
    void SetUp() override {
        TemporaryDirectoryTest::SetUp();
        // count.sh exits with its argument count, showing how run split the argument string;
        // Tools/exit7 is made executable so it can be run directly by its DOS path.
        writeFile("count.sh", "#!/bin/sh\nexit $#\n");
        writeFile("Tools/exit7", "#!/bin/sh\nexit 7\n");
        fs::permissions("Tools/exit7", fs::perms::owner_all);
        platform::setHost(std::make_unique<RecordingHost>(log));
    }
    void TearDown() override {
        platform::setHost(nullptr);
        TemporaryDirectoryTest::TearDown();
    }
    std::string log;
};

TEST_F(DosProcess, RunsProgramsWithoutAShell) {
    struct Case { const char* program; const char* arguments; int exitCode; };
    // Arguments split on runs of spaces and tabs ("a  b\tc" gives 3). ";touch pwned" and "$(touch
    // pwned)" each become two plain words, so nothing runs touch, and the check after the loop
    // finds no file pwned. A missing program returns -1 and still suspends and resumes.
    const Case cases[] = {
        {"sh", "count.sh a  b\tc", 3},
        {"sh", "count.sh", 0},
        {"sh", "count.sh ;touch pwned", 2},     // no shell sees the argument string
        {"sh", "count.sh $(touch pwned)", 2},
        {"TOOLS\\EXIT7", "", 7},
        {"no-such-program-anywhere", "", -1},
        {"C:\\NOWHERE\\X.EXE", "", -1},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(dos::run(c.program, c.arguments), c.exitCode) << c.program << " " << c.arguments;
        EXPECT_EQ(log, "suspend resume ") << c.program;
    }
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(DosProcess, TheShellComesFromComspecThenShell) {
    std::string exit7 = (directory() / "Tools/exit7").string();
    std::string count = (directory() / "count.sh").string();
    {
        // An empty program runs the shell, taken from COMSPEC before SHELL.
        ScopedVariable comspec("COMSPEC", exit7.c_str());
        ScopedVariable shell("SHELL", "/bin/false");
        EXPECT_EQ(dos::run("", ""), 7);
    }
    {
        ScopedVariable comspec("COMSPEC", nullptr);
        ScopedVariable shell("SHELL", exit7.c_str());
        EXPECT_EQ(dos::run("", ""), 7);
    }
    {
        ScopedVariable comspec("COMSPEC", "C:\\COMMAND.COM");
        EXPECT_EQ(dos::run("", ""), -1);
    }
    {
        // Set but empty counts as not set.
        ScopedVariable comspec("COMSPEC", "");
        ScopedVariable shell("SHELL", exit7.c_str());
        EXPECT_EQ(dos::shellProgram(), exit7);
        EXPECT_EQ(dos::run("", ""), 7);
    }
    ScopedVariable comspec("COMSPEC", nullptr);
    ScopedVariable shell("SHELL", "");
    EXPECT_EQ(dos::shellProgram(), "/bin/sh");
    // The argument string goes to /bin/sh, which runs the script with no arguments, so the exit
    // code is 0.
    EXPECT_EQ(dos::run("", count), 0);  // /bin/sh running the script
}

TEST_F(DosProcess, WriteTextGoesToTheScreenWhileAHostIsActive) {
    // cellAt takes the column before the row; "\n" moves to column 0 of the next row, so after "C"
    // the cursor is at column 1, row 1.
    platform::video::reset();
    dos::writeText("AB\nC");
    EXPECT_EQ(platform::video::cellAt(0, 0).ch, 'A');
    EXPECT_EQ(platform::video::cellAt(1, 0).ch, 'B');
    EXPECT_EQ(platform::video::cellAt(0, 1).ch, 'C');
    EXPECT_EQ(platform::video::cursorColumn(), 1);
    EXPECT_EQ(platform::video::cursorRow(), 1);

    // With no host, the text goes to stdout, and row 2 stays blank to show none of it reached the
    // screen.
    platform::setHost(nullptr);
    testing::internal::CaptureStdout();
    dos::writeText("plain\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain\n");
    EXPECT_EQ(platform::video::cellAt(0, 2).ch, ' ');
}

TEST(DosEnvironment, VariablesAndOwnExecutable) {
    {
        ScopedVariable variable("TESSARY_TEST_VARIABLE", "value");
        EXPECT_EQ(dos::environment("TESSARY_TEST_VARIABLE"), "value");
    }
    // An unset variable gives nullopt rather than an empty string.
    EXPECT_EQ(dos::environment("TESSARY_TEST_VARIABLE"), std::nullopt);

    // By default the test binary itself; setOwnExecutable overrides it, and an empty string
    // restores the default.
    EXPECT_EQ(fs::path(dos::ownExecutable()).filename(), "tessary_tests");
    dos::setOwnExecutable("/elsewhere/TESSARY.EXE");
    EXPECT_EQ(dos::ownExecutable(), "/elsewhere/TESSARY.EXE");
    dos::setOwnExecutable("");
    EXPECT_EQ(fs::path(dos::ownExecutable()).filename(), "tessary_tests");
}

}  // namespace
