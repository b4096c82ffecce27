/*
 * Tests the replacement of a file's contents through a temporary file beside it, and the writing
 * of a crash dump. Each test works inside the directory the fixture provides. entries() counts
 * what that directory holds, so a temporary left behind shows as one entry too many. Failures come
 * from a missing parent directory and from a file size limit set in a forked child, so the limit
 * never reaches the test process. Stale temporaries come from children that exit right after
 * creating one.
 */
#include "platform/file_replace.h"
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>
#include "temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using platform::file_replace::Result;
using platform::file_replace::replaceWith;

// Gives each test its own directory through TemporaryDirectoryTest and adds two helpers the
// assertions rely on.
class FileReplaceTest : public TemporaryDirectoryTest {
protected:
    // Copies the characters as bytes with no terminator, so bytes("new") holds exactly 3 bytes.
    static std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }
    // Counts only the top level of the directory (directory_iterator does not recurse), so files
    // inside a subdirectory are not counted.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(directory()), fs::directory_iterator()));
    }
};

TEST_F(FileReplaceTest, TheNewFileTakesTheTargetsPlaceWithTheGivenMode) {
    const std::string target = (directory() / "program").string();
    writeFile(target, "old contents");
    ASSERT_EQ(replaceWith(target, bytes("new"), 0751), Result::Replaced);
    EXPECT_EQ(readFile(target), "new");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // Masking with 07777 drops the file type bits and keeps the permission, setuid, setgid and
    // sticky bits, so the mode is compared exactly.
    EXPECT_EQ(info.st_mode & 07777, 0751u);
    EXPECT_EQ(entries(), 1u) << "no temporary file stays behind";

    // The target does not exist yet, so replaceWith must create it rather than replace it.
    ASSERT_EQ(replaceWith((directory() / "fresh").string(), bytes("made"), 0644), Result::Replaced);
    EXPECT_EQ(readFile(directory() / "fresh"), "made");
}

TEST_F(FileReplaceTest, AFailureLeavesTheTargetAndNoTemporaryFile) {
    // A parent directory that does not exist gives NotCreated, which is a result distinct from
    // Failed.
    EXPECT_EQ(replaceWith((directory() / "missing" / "file").string(), bytes("x"), 0644), Result::NotCreated);

    // A write cut short by the file size limit, in a child so the limit stays there.
    const std::string target = (directory() / "art").string();
    writeFile(target, "the previous picture");
    // The limit must be set in a child process, because setrlimit would otherwise constrain every
    // later test in this process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child, so replaceWith gets the chance to clean up and report.
        std::signal(SIGXFSZ, SIG_IGN);
        // Sets the soft and hard limits to 4 bytes; the 20-byte new picture cannot fit.
        const rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // _Exit skips atexit handlers and gtest's state in the child; exit status 0 means the
        // result was Failed.
        std::_Exit(replaceWith(target, bytes("a longer new picture"), 0644) == Result::Failed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The failed write leaves the old contents of the target in place.
    EXPECT_EQ(readFile(target), "the previous picture");
    // Only the target remains, so the cut-short temporary was removed.
    EXPECT_EQ(entries(), 1u);
}

// A writer that dies leaves its temporary file; removing the stale
// temporaries of its target takes that one and nothing else.
TEST_F(FileReplaceTest, StaleTemporariesOfATargetAreRemoved) {
    const std::string target = (directory() / "art.bin").string();
    const std::string other = (directory() / "other.bin").string();
    writeFile(target, "the previous picture");
    // Runs one child per name, and each child leaves one temporary beside that name.
    for (const std::string& name : {target, other}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string temporary;
            // The child exits while its temporary is still open; the descriptor closes at exit,
            // but the file stays.
            std::_Exit(platform::file_replace::createBeside(name, 0644, temporary) >= 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The directory holds art.bin and the two temporaries; other.bin itself was never written.
    EXPECT_EQ(entries(), 3u) << "two temporary files stayed behind";
    // Removes the temporary of art.bin only, and leaves art.bin and the other temporary.
    platform::file_replace::removeStaleTemporaries(target);
    EXPECT_EQ(entries(), 2u);
    EXPECT_EQ(readFile(target), "the previous picture");
    platform::file_replace::removeStaleTemporaries(other);
    EXPECT_EQ(entries(), 1u);
}

// Names up to the file system's limit: the temporary name beside them fits
// too, and is still found as theirs when stale.
TEST_F(FileReplaceTest, NamesOfAnyLegalLengthAreReplaced) {
    for (const std::size_t length : {5u, 200u, 239u, 240u, 247u, 250u, 255u}) {
        SCOPED_TRACE(length);
        // The name is length characters long, counting ".ans"; for example, 5 gives "n.ans".
        const std::string name = std::string(length - 4, 'n') + ".ans";
        const std::string target = (directory() / name).string();
        writeFile(target, "old");
        ASSERT_EQ(replaceWith(target, bytes("new"), 0644), Result::Replaced);
        EXPECT_EQ(readFile(target), "new");
        std::string temporary;
        const int fd = platform::file_replace::createBeside(target, 0644, temporary);
        ASSERT_GE(fd, 0);
        ::close(fd);
        // Even beside a 255-character target, the temporary's own name stays within 255
        // characters.
        EXPECT_LE(fs::path(temporary).filename().string().size(), 255u);
        platform::file_replace::removeStaleTemporaries(target);
        // The temporary just made is recognised as belonging to target and removed, so only target
        // is left.
        EXPECT_EQ(entries(), 1u);
        // Removing the target lets the next length start from an empty directory.
        fs::remove(target);
    }
}

// A write through a symbolic link lands in the file it names, beside that
// file; the link stays a link. A dangling link makes the file it names.
TEST_F(FileReplaceTest, ALinkIsWrittenThroughNotReplaced) {
    fs::create_directory(directory() / "real");
    writeFile(directory() / "real" / "art.ans", "old");
    // A relative link target resolves against the link's own directory, here directory().
    fs::create_symlink("real/art.ans", directory() / "link.ans");
    // This is a link to a link, so the write must follow both links to reach real/art.ans.
    fs::create_symlink("link.ans", directory() / "chain.ans");
    fs::create_symlink("real/new.ans", directory() / "dangling.ans");
    for (const char* name : {"link.ans", "chain.ans"}) {
        ASSERT_EQ(replaceWith((directory() / name).string(), bytes(name), 0644), Result::Replaced);
        EXPECT_TRUE(fs::is_symlink(directory() / name));
        EXPECT_EQ(readFile(directory() / "real" / "art.ans"), name);
    }
    ASSERT_EQ(replaceWith((directory() / "dangling.ans").string(), bytes("made"), 0644), Result::Replaced);
    EXPECT_TRUE(fs::is_symlink(directory() / "dangling.ans"));
    EXPECT_EQ(readFile(directory() / "real" / "new.ans"), "made");
    // The top level holds real and the three links, with no temporary among them.
    EXPECT_EQ(entries(), 4u);
    // real holds only art.ans and new.ans, so no temporary stays beside the file that was written
    // through a link.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory() / "real"), fs::directory_iterator()), 2);
}

// The crash dump is a new regular file, whatever holds its name: a FIFO
// (which would block), a second name of another file, a link to one, or a
// directory (no dump then).
TEST_F(FileReplaceTest, TheDumpIsANewFileWhateverHoldsItsName) {
    // Each case prepares what holds the dump's name and says whether writeDumpFile should succeed.
    struct Case {
        const char* label;
        void (*prepare)(const fs::path& dir);
        bool written;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}, true},
        {"an older dump", [](const fs::path& d) { writeFile(d / "FAILSCRN.BIN", "older"); }, true},
        {"a FIFO", [](const fs::path& d) { ::mkfifo((d / "FAILSCRN.BIN").c_str(), 0644); }, true},
        {"a hard link", [](const fs::path& d) { fs::create_hard_link(d / "other", d / "FAILSCRN.BIN"); }, true},
        {"a symbolic link", [](const fs::path& d) { fs::create_symlink("other", d / "FAILSCRN.BIN"); }, true},
        {"a directory", [](const fs::path& d) { fs::create_directory(d / "FAILSCRN.BIN"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // remove_all clears the previous case, including the directory that the last case makes.
        for (const auto& entry : fs::directory_iterator(directory())) fs::remove_all(entry.path());
        // "other" is the file that the hard link and the symbolic link cases reach; it must
        // survive each case unchanged.
        writeFile(directory() / "other", "another file");
        c.prepare(directory());
        // The name is bare and the length is 4, so the test expects the dump to land in
        // directory() with exactly the bytes "dump".
        EXPECT_EQ(platform::file_replace::writeDumpFile("FAILSCRN.BIN", "dump", 4), c.written);
        EXPECT_EQ(readFile(directory() / "other"), "another file");
        if (c.written) {
            // symlink_status does not follow a link, so this checks that the name itself is now a
            // regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(directory() / "FAILSCRN.BIN")));
            EXPECT_EQ(readFile(directory() / "FAILSCRN.BIN"), "dump");
        }
        // The directory holds "other" and FAILSCRN.BIN, whether FAILSCRN.BIN is the dump or the
        // directory that blocked it.
        EXPECT_EQ(entries(), 2u) << "no temporary file stays behind";
    }
}

}  // namespace
