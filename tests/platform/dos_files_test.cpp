/*
 * Exercises the DOS-style file layer over a temporary directory: DOS paths mapped to host paths
 * with case-insensitive lookup, attribute bytes, handle-based reads, writes and seeks, error codes
 * from lastError, rename, replace and remove, and the current drive and directory. Tests write
 * their fixture files with host names, then call dos functions with DOS names in another case.
 * Relative host paths work because the working directory starts as the test directory, as
 * CurrentDirectoryInDosForm checks. lastError is read right after the call whose failure it should
 * describe, so the order of the checks matters.
 */
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "platform/dos.h"
#include "temporary_directory.h"

namespace dos = platform::dos;
namespace fs = std::filesystem;

namespace {

class DosFiles : public TemporaryDirectoryTest {
protected:
    // The test directory in DOS form with a drive letter, e.g. "C:\tmp\tessary-1a2b3c".
    std::string dosDirectory() const {
        // directory() is absolute, so the result always starts "C:\"; CurrentDirectoryInDosForm
        // drops the drive with substr(2).
        std::string path = "C:" + directory().string();
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }
};

TEST_F(DosFiles, PathsFindNamesWhateverTheirCase) {
    writeFile("Art/New/pic.ans");
    writeFile("DUP.TXT");
    writeFile("dup.txt");
    writeFile("Art/back\\slash.ans");
    struct Case { std::string dos, host; };
    // Drive prefixes and either separator resolve the same way; doubled separators collapse but
    // "." is kept. From the first component that does not exist, the typed spelling stays (GONE,
    // NEW.ANS). A backslash stays inside a name only when such an entry exists. For Dup.Txt,
    // DUP.TXT wins because 'D' (0x44) sorts before 'd' (0x64). A leading "\" or "C:\" maps to the
    // host root, and a bare "C:" maps to ".".
    const Case cases[] = {
        {"ART\\NEW\\PIC.ANS", "Art/New/pic.ans"},
        {"art/new/Pic.Ans", "Art/New/pic.ans"},
        {"c:ART\\new/PIC.ANS", "Art/New/pic.ans"},
        {"ART\\\\NEW\\.\\PIC.ANS", "Art/New/./pic.ans"},
        {"ART\\NEW\\NEW.ANS", "Art/New/NEW.ANS"},      // a file yet to be created keeps its name
        {"ART\\GONE\\PIC.ANS", "Art/GONE/PIC.ANS"},
        {"ART\\", "Art/"},
        {"art\\back\\slash.ans", "Art/back\\slash.ans"},  // a "\" inside a name that has it
        {"art\\back\\other.ans", "Art/back/other.ans"},
        {"dup.txt", "dup.txt"},                         // an exact name wins
        {"Dup.Txt", "DUP.TXT"},                         // else the first in byte order
        {"C:", "."},
        {"", ""},
        {"\\", "/"},
        {"C:\\", "/"},
        {"\\ART", "/ART"},
        {dosDirectory() + "\\art\\NEW\\pic.ANS", directory().string() + "/Art/New/pic.ans"},
        {dosDirectory() + "/ART/", directory().string() + "/Art/"},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::hostPath(c.dos), c.host) << c.dos;
}

TEST_F(DosFiles, AttributesFollowTypeNameAndPermissions) {
    writeFile("art.ans");
    writeFile(".hidden");
    writeFile("locked.ans");
    // Only read bits remain, which attributes must report as ReadOnly.
    fs::permissions("locked.ans", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directories("Art/.stash");
    struct Case { const char* path; std::optional<std::uint8_t> attributes; int error; };
    // Files carry Archive and directories carry only Directory; a leading dot adds Hidden to
    // either kind. A missing last component gives FileNotFound, a missing parent gives
    // PathNotFound, and an empty path gives PathNotFound.
    const Case cases[] = {
        {"ART.ANS", dos::Archive, 0},
        {".HIDDEN", dos::Archive | dos::Hidden, 0},
        {"locked.ans", dos::Archive | dos::ReadOnly, 0},
        {"art", dos::Directory, 0},
        {"ART\\.", dos::Directory, 0},
        {"ART\\.STASH", dos::Directory | dos::Hidden, 0},
        {"C:\\", dos::Directory, 0},
        {"MISSING.ANS", std::nullopt, dos::FileNotFound},
        {"NOWHERE\\ART.ANS", std::nullopt, dos::PathNotFound},
        {"", std::nullopt, dos::PathNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos::attributes(c.path), c.attributes) << c.path;
        // lastError is checked only on rows that expect a failure.
        if (c.error) {
            EXPECT_EQ(dos::lastError(), c.error) << c.path;
        }
    }
}

TEST_F(DosFiles, HandlesReadWriteSeekAndSize) {
    int handle = dos::create("NEW.BIN");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(dos::write(handle, "0123456789", 10), 10);
    EXPECT_EQ(dos::size(handle), 10);
    // seek returns the new absolute position: 4, then 4 - 2 = 2; reading three bytes gives "234"
    // and leaves 5; FromEnd with -1 gives 10 - 1 = 9, so one byte is left to read.
    EXPECT_EQ(dos::seek(handle, 4, dos::FromStart), 4);
    EXPECT_EQ(dos::seek(handle, -2, dos::FromCurrent), 2);
    char buffer[16] = {};
    EXPECT_EQ(dos::read(handle, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(dos::seek(handle, -1, dos::FromEnd), 9);
    EXPECT_EQ(dos::read(handle, buffer, 16), 1);  // the end cuts the count
    EXPECT_EQ(dos::read(handle, buffer, 16), 0);
    EXPECT_TRUE(dos::close(handle));
    EXPECT_EQ(readFile("NEW.BIN"), "0123456789");

    // Opening for writing keeps the contents; creating truncates them.
    handle = dos::open("new.bin", dos::Access::Write);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(dos::write(handle, "ab", 2), 2);
    EXPECT_EQ(dos::read(handle, buffer, 1), -1);  // not open for reading
    EXPECT_TRUE(dos::close(handle));
    EXPECT_EQ(readFile("NEW.BIN"), "ab23456789");
    handle = dos::create("new.bin");
    EXPECT_EQ(dos::size(handle), 0);
    EXPECT_TRUE(dos::close(handle));

    // A closed or foreign handle is refused.
    for (int stale : {handle, 1, -1}) {
        EXPECT_EQ(dos::read(stale, buffer, 1), -1);
        EXPECT_EQ(dos::lastError(), dos::InvalidHandle);
        EXPECT_FALSE(dos::close(stale));
    }
}

TEST_F(DosFiles, OpenAndCreateReportDosErrors) {
    fs::create_directory("art");
    struct Case { const char* path; int error; };
    // A directory cannot be opened or created as a file. create has no FileNotFound case because
    // it makes the file itself.
    const Case openCases[] = {
        {"MISSING.ANS", dos::FileNotFound},
        {"NOWHERE\\MISSING.ANS", dos::PathNotFound},
        {"ART", dos::AccessDenied},              // a directory is no file
    };
    for (const Case& c : openCases) {
        EXPECT_EQ(dos::open(c.path, dos::Access::Read), -1) << c.path;
        EXPECT_EQ(dos::lastError(), c.error) << c.path;
    }
    const Case createCases[] = {
        {"NOWHERE\\NEW.ANS", dos::PathNotFound},
        {"ART", dos::AccessDenied},
    };
    for (const Case& c : createCases) {
        EXPECT_EQ(dos::create(c.path), -1) << c.path;
        EXPECT_EQ(dos::lastError(), c.error) << c.path;
    }
}

TEST_F(DosFiles, CreatedFilesHonourTheUmask) {
    // Umask 027 clears group write and all bits for others, leaving owner read-write and group
    // read. The old mask is put back before the ASSERT, which could return early and leave the
    // mask changed for later tests.
    mode_t previous = ::umask(027);
    int handle = dos::create("new.ans");
    ::umask(previous);
    ASSERT_GE(handle, 0);
    dos::close(handle);
    EXPECT_EQ(fs::status("new.ans").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A file-size limit stands for a full disk: the write returns the short count,
// and the program is not killed by the signal the limit raises.
TEST_F(DosFiles, WritePastTheSizeLimitReturnsTheShortCount) {
    // The limit is set only in a forked child, so the test process keeps its own limits. Each
    // failing step ends the child with its own code from 10 to 16, which the parent reads through
    // WEXITSTATUS, and _exit skips the exit handlers the child inherited.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ kills the process, so if write did not guard against it, the parent
        // would see WIFEXITED false.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
        int handle = dos::create("big.bin");
        if (handle < 0) ::_exit(11);
        std::string data(250, 'x');
        // With a 100-byte limit, a 250-byte write stores 100 and returns 100; the next write
        // stores nothing, returns 0 and sets DiskFull.
        if (dos::write(handle, data.data(), 250) != 100) ::_exit(12);
        if (dos::write(handle, data.data(), 10) != 0) ::_exit(13);
        if (dos::lastError() != dos::DiskFull) ::_exit(14);
        struct sigaction now{};
        ::sigaction(SIGXFSZ, nullptr, &now);
        if (now.sa_handler != SIG_DFL) ::_exit(15);  // the default is back after writing
        ::_exit(dos::close(handle) ? 0 : 16);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(fs::file_size("big.bin"), 100u);
}

TEST_F(DosFiles, RenameRefusesAnExistingTargetAndReplaceOverwrites) {
    writeFile("pic.ans", "new");
    writeFile("pic.bak", "old");
    writeFile("Art/keep.ans");
    // An existing target is refused with AccessDenied, whether spelled exactly, in another case or
    // in another directory, and its contents stay "old".
    for (const char* target : {"pic.bak", "PIC.BAK", "ART\\KEEP.ANS"}) {
        EXPECT_FALSE(dos::rename("PIC.ANS", target)) << target;
        EXPECT_EQ(dos::lastError(), dos::AccessDenied) << target;
    }
    EXPECT_EQ(readFile("pic.bak"), "old");
    EXPECT_FALSE(dos::rename("MISSING.ANS", "OTHER.ANS"));
    EXPECT_EQ(dos::lastError(), dos::FileNotFound);

    // The move crosses into Art, and the target keeps the typed name PIC.BK1 because no such entry
    // existed.
    EXPECT_TRUE(dos::rename("PIC.ANS", "art\\PIC.BK1"));
    EXPECT_EQ(readFile("Art/PIC.BK1"), "new");
    EXPECT_FALSE(fs::exists("pic.ans"));

    // A temporary file beside the target replaces it and takes its permissions.
    fs::permissions("pic.bak", fs::perms::owner_read | fs::perms::owner_write);
    std::string temporary;
    // The host path of the new file comes back through temporary. It lies in the target's
    // directory and is Hidden. After replace, the target has the new contents and its old 0600
    // permissions, and the temporary name is gone.
    int handle = dos::createTemporary("PIC.BAK", temporary);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(fs::path(temporary).parent_path(), fs::path("."));
    EXPECT_EQ(dos::attributes(temporary), dos::Archive | dos::Hidden);
    EXPECT_EQ(dos::write(handle, "newest", 6), 6);
    EXPECT_TRUE(dos::close(handle));
    EXPECT_TRUE(dos::replace(temporary, "PIC.BAK"));
    EXPECT_EQ(readFile("pic.bak"), "newest");
    EXPECT_EQ(fs::status("pic.bak").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(DosFiles, RemoveDeletesFilesOnly) {
    writeFile("pic.ans");
    fs::create_directory("art");
    EXPECT_TRUE(dos::remove("PIC.ANS"));
    EXPECT_FALSE(fs::exists("pic.ans"));
    // A second remove of the same name fails with FileNotFound; a directory is refused with
    // AccessDenied and left in place.
    EXPECT_FALSE(dos::remove("PIC.ANS"));
    EXPECT_EQ(dos::lastError(), dos::FileNotFound);
    EXPECT_FALSE(dos::remove("ART"));
    EXPECT_EQ(dos::lastError(), dos::AccessDenied);
    EXPECT_TRUE(fs::is_directory("art"));
}

TEST_F(DosFiles, CurrentDirectoryInDosForm) {
    fs::create_directories("Art/New");
    // The test directory's host path in DOS form without the drive, e.g. "\tmp\x".
    std::string here = dosDirectory().substr(2);
    EXPECT_EQ(dos::currentDrive(), 'C');
    EXPECT_EQ(dos::currentDirectory(), here);

    struct Step { std::string path; std::string after; bool works; };
    // Steps run in order, each from the directory the previous step left. A failed change leaves
    // the directory unchanged. "C:" alone keeps it, "C:\" goes to the root, and "d:" is accepted
    // with the rest taken relative to the current directory: here\Art plus "..\ART\NEW" gives
    // here\Art\New.
    const Step steps[] = {
        {"ART\\new", here + "\\Art\\New", true},
        {"..", here + "\\Art", true},
        {"MISSING", here + "\\Art", false},
        {"C:", here + "\\Art", true},
        {"C:\\", "\\", true},
        {dosDirectory() + "/art", here + "\\Art", true},
        {"d:..\\ART\\NEW", here + "\\Art\\New", true},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(dos::changeDirectory(step.path), step.works) << step.path;
        if (!step.works) {
            EXPECT_EQ(dos::lastError(), dos::PathNotFound);
        }
        EXPECT_EQ(dos::currentDirectory(), step.after) << step.path;
    }
}

}  // namespace
