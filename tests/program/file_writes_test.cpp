// Every file the program writes goes through platform/file_replace: each
// writer's steps are traced (create beside, write, sync, rename, sync the
// directory), and a fault injected into each step leaves the previous file
// whole, no temporary file behind, and a writer that says it failed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include "art_fixture.h"
#include "platform/dos.h"
#include "platform/file_replace.h"
#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "platform/video.h"
#include "program/batch_convert.h"
#include "program/crash_handler.h"
#include "program/program_files.h"
#include "saving/save_dialog.h"
#include "saving/save_format.h"

namespace {

namespace fs = std::filesystem;
using platform::file_replace::Step;

constexpr const char* kStepNames[] = {"Create", "Write", "Read", "Sync", "Link", "Rename", "SyncDirectory",
                                       "SyncFileSystem"};

// The hook's state: a trace file (forked writers add to it too) and the one
// step to fail, for paths that belong to one file name.
int traceFd = -1;
Step failingStep = Step::Create;
char failingName[64] = "";

// The file a traced path belongs to: its own name, or the target a
// temporary name (".NAME.tessary-XXXXXX") stands for.
std::string ownerOf(std::string_view path) {
    std::string_view name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    const auto mark = name.find(".tessary-");
    if (!name.empty() && name[0] == '.' && mark != std::string_view::npos) name = name.substr(1, mark - 1);
    return std::string(name);
}

int traceHook(Step step, const char* path) {
    char line[600];
    const int length = std::snprintf(line, sizeof line, "%s %s\n", kStepNames[static_cast<int>(step)], path);
    if (traceFd >= 0 && length > 0 && ::write(traceFd, line, static_cast<std::size_t>(length)) != length) return EIO;
    if (failingName[0] != '\0' && step == failingStep && ownerOf(path) == failingName) return EIO;
    return 0;
}

// One writer of the program: what it writes, how to make it write, and
// whether it then said that the write failed.
struct Writer {
    const char* label;
    const char* target;        // the file written, relative to the test's directory
    const char* previous;      // what the target holds before (nullptr: a file made first by a clean run)
    std::vector<Step> trace;   // the steps expected for the target, repeats folded
    std::vector<Step> faults;  // the steps whose failure must fail the write
    std::function<bool()> write;  // true when the writer reported a failure
};

class FileWrites : public ArtFixture {
protected:
    fs::path program;

    void SetUp() override {
        ArtFixture::SetUp();
        settings.addEofChar = 0;
        program = test_files::copyProgram(dir);
        platform::dos::setOwnExecutable(program.string());
        traceFd = ::open((dir / "trace").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        platform::file_replace::setFaultHook(traceHook);
    }
    void TearDown() override {
        platform::file_replace::setFaultHook(nullptr);
        failingName[0] = '\0';
        ::close(traceFd);
        traceFd = -1;
        platform::setHost(nullptr);
        platform::dos::setOwnExecutable("");
        ArtFixture::TearDown();
    }

    // The steps traced for the file name, consecutive repeats folded.
    std::vector<Step> tracedSteps(const std::string& name) {
        std::vector<Step> steps;
        std::istringstream in(readFile(dir / "trace"));
        std::string stepName, path;
        while (in >> stepName && std::getline(in >> std::ws, path)) {
            if (ownerOf(path) != name) continue;
            for (int i = 0; i < static_cast<int>(std::size(kStepNames)); ++i)
                if (stepName == kStepNames[i] && (steps.empty() || steps.back() != static_cast<Step>(i)))
                    steps.push_back(static_cast<Step>(i));
        }
        EXPECT_EQ(::ftruncate(traceFd, 0), 0);
        return steps;
    }

    // The save dialog on a script: ANSI, no screen preparation, the name, a key after the result.
    static bool saveDialogFailed(const SaveRequest& request, const std::string& typedName) {
        std::istringstream in("key enter\nkey enter\ntext " + typedName + "\nkey enter\nkey space\n");
        platform::setHost(platform::makeHeadlessHost(platform::parseScript(in)));
        const SaveOutcome outcome = saveDialog(request);
        platform::setHost(nullptr);
        return outcome == SaveOutcome::Failed;
    }

    // The settings read, changed and written: true when the write failed.
    static bool changedSettingsFailed() {
        readSettingsBlock();
        ++editorState.currentChar;
        try {
            return !writeSettingsBlock().empty();
        } catch (const std::exception&) {
            return true;
        }
    }

    // body in a child process (it ends the process); answers its exit code.
    static int inChild(const std::function<void()>& body) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            ::alarm(60);  // a writer that blocks fails the test instead of hanging it
            body();
            ::_exit(100);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
    }

    std::vector<std::string> temporaries() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.path().filename().string().find(".tessary-") != std::string::npos)
                found.push_back(entry.path().string());
        return found;
    }

    std::vector<Writer> writers() {
        const std::vector<Step> whole = {Step::Create, Step::Write, Step::Sync, Step::Rename, Step::SyncDirectory};
        const std::vector<Step> faults = {Step::Create, Step::Write, Step::Sync, Step::Rename};
        canvasCell(1, 1) = Cell{'N', 7};
        return {
            {"editor save", "PIC.ANS", "old picture", whole, faults,
             [] {
                 settings.fileExistsAction = 0;
                 return saveDialogFailed(prepareWholePageSave(), "PIC");
             }},
            {"block save", "BLOCK.ANS", "old block", whole, faults,
             [] {
                 settings.fileExistsAction = 0;
                 return saveDialogFailed(blockSaveRequest({1, 1, 10, 3}), "BLOCK");
             }},
            {"backup", "PIC.BAK", "older picture", {Step::Create, Step::Link, Step::Rename, Step::SyncDirectory},
             {Step::Create, Step::Rename},
             [this] {
                 settings.fileExistsAction = 1;
                 writeFile("PIC.ANS", "old picture");
                 return saveDialogFailed(prepareWholePageSave(), "PIC");
             }},
            {"settings in the program", "tessary", nullptr, whole, faults, changedSettingsFailed},
            {"settings in the user's file", "settings", nullptr, whole, faults,
             [this] {
                 test_files::makeReadOnly(program);
                 const test_files::ConfigHome home(dir / "config");
                 return changedSettingsFailed();
             }},
            // One of a batch: synced with the others at the batch's end (below).
            {"conversion output", "pic.bin", "old output", {Step::Create, Step::Write, Step::Rename},
             {Step::Create, Step::Write, Step::Rename},
             [this] {
                 writeFile("pic.ans", "\x1b[1;33mHello");
                 return inChild([] { runConversion({"/CONVERT:BIN", "/FORCE", "pic.ans"}); }) != 0;
             }},
            {"crash dump", "FAILSCRN.BIN", "an older dump", whole, faults,
             [this] {
                 const int code = inChild([] {
                     const int out = ::open("crash-message", O_WRONLY | O_CREAT | O_TRUNC, 0600);
                     ::dup2(out, STDOUT_FILENO);
                     crashHandler();
                 });
                 EXPECT_EQ(code, 1);
                 return readFile(dir / "crash-message").find("i could not save") != std::string::npos;
             }},
        };
    }
};

TEST_F(FileWrites, EveryWriterGoesThroughTheSyncedRename) {
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.label);
        if (writer.previous) writeFile(writer.target, writer.previous);
        tracedSteps(writer.target);
        EXPECT_FALSE(writer.write());
        EXPECT_EQ(tracedSteps(fs::path(writer.target).filename()), writer.trace);
        EXPECT_TRUE(temporaries().empty());
    }
}

TEST_F(FileWrites, AFaultInAnyStepLeavesThePreviousFileAndNoTemporary) {
    for (const Writer& writer : writers()) {
        for (const Step step : writer.faults) {
            SCOPED_TRACE(std::string(writer.label) + ", failing " + kStepNames[static_cast<int>(step)]);
            fs::path target = dir / writer.target;
            if (writer.previous) {
                writeFile(writer.target, writer.previous);
            } else {
                ASSERT_FALSE(writer.write()) << "the clean write that makes the file";
                if (!fs::exists(target)) target = dir / "config" / "tessary" / "settings";
            }
            const std::string before = readFile(target);
            std::strcpy(failingName, fs::path(writer.target).filename().c_str());
            failingStep = step;
            EXPECT_TRUE(writer.write()) << "the writer says the write failed";
            failingName[0] = '\0';
            EXPECT_EQ(readFile(target), before);
            EXPECT_TRUE(temporaries().empty());
            fs::permissions(program, fs::perms::owner_write, fs::perm_options::add);
        }
    }
}

// A batch renames each output into place unsynced, then syncs the file
// system of its output directories once, before it ends; when that sync
// fails, the run says so and ends as a run with failures.
TEST_F(FileWrites, ABatchIsSyncedOnceAtItsEnd) {
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "two");
    for (const char* name : {"one/a.ans", "one/b.ans", "two/c.ans"}) writeFile(name, "\x1b[1;33mHello");
    EXPECT_EQ(inChild([] { runConversion({"/CONVERT:BIN", "one/a.ans", "one/b.ans", "two/c.ans"}); }), 0);
    std::string trace = readFile(dir / "trace");
    EXPECT_EQ(trace.find("Sync "), std::string::npos) << trace;
    EXPECT_EQ(trace.find("SyncDirectory "), std::string::npos) << trace;
    const std::size_t synced = trace.find("SyncFileSystem ");
    ASSERT_NE(synced, std::string::npos) << trace;
    EXPECT_EQ(trace.find("SyncFileSystem ", synced + 1), std::string::npos) << "one file system, one sync: " << trace;
    EXPECT_GT(synced, trace.rfind("Rename ")) << trace;
    for (const char* name : {"one/a.bin", "one/b.bin", "two/c.bin"}) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(temporaries().empty());

    std::strcpy(failingName, "one");
    failingStep = Step::SyncFileSystem;
    EXPECT_EQ(inChild([] { runConversion({"/CONVERT:BIN", "/FORCE", "one/a.ans"}); }), 2);
    failingName[0] = '\0';
}

}  // namespace
