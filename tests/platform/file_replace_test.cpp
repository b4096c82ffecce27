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

class FileReplaceTest : public TemporaryDirectoryTest {
protected:
    static std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }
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
    EXPECT_EQ(info.st_mode & 07777, 0751u);
    EXPECT_EQ(entries(), 1u) << "no temporary file stays behind";

    ASSERT_EQ(replaceWith((directory() / "fresh").string(), bytes("made"), 0644), Result::Replaced);
    EXPECT_EQ(readFile(directory() / "fresh"), "made");
}

TEST_F(FileReplaceTest, AFailureLeavesTheTargetAndNoTemporaryFile) {
    EXPECT_EQ(replaceWith((directory() / "missing" / "file").string(), bytes("x"), 0644), Result::NotCreated);

    // A write cut short by the file size limit, in a child so the limit stays there.
    const std::string target = (directory() / "art").string();
    writeFile(target, "the previous picture");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::_Exit(replaceWith(target, bytes("a longer new picture"), 0644) == Result::Failed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(target), "the previous picture");
    EXPECT_EQ(entries(), 1u);
}

// A writer that dies leaves its temporary file; removing the stale
// temporaries of its target takes that one and nothing else.
TEST_F(FileReplaceTest, StaleTemporariesOfATargetAreRemoved) {
    const std::string target = (directory() / "art.bin").string();
    const std::string other = (directory() / "other.bin").string();
    writeFile(target, "the previous picture");
    for (const std::string& name : {target, other}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string temporary;
            std::_Exit(platform::file_replace::createBeside(name, 0644, temporary) >= 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(entries(), 3u) << "two temporary files stayed behind";
    platform::file_replace::removeStaleTemporaries(target);
    EXPECT_EQ(entries(), 2u);
    EXPECT_EQ(readFile(target), "the previous picture");
    platform::file_replace::removeStaleTemporaries(other);
    EXPECT_EQ(entries(), 1u);
}

}  // namespace
