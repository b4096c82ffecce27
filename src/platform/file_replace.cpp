#include "platform/file_replace.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace platform::file_replace {
namespace {

RenameHook renameHook = nullptr;
constexpr char kTemporaryMark[] = ".tessary-";
constexpr std::size_t kUniqueLength = 6;  // the XXXXXX of mkostemp

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "." + target's name + ".tessary-": what every temporary file of target is called before its unique part.
std::string temporaryPrefix(const std::string& target) { return "." + nameOf(target) + kTemporaryMark; }

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void syncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    while (::fsync(fd) != 0 && errno == EINTR) {}
    ::close(fd);
}

bool writeAll(int fd, std::span<const std::uint8_t> contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t put = ::write(fd, contents.data() + done, contents.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

void removeStaleTemporaries(const std::string& target) {
    const std::string directory = directoryOf(target);
    const std::string prefix = temporaryPrefix(target);
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + kUniqueLength && name.compare(0, prefix.size(), prefix) == 0)
            ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

void setRenameHook(RenameHook hook) { renameHook = hook; }

int createBeside(const std::string& target, mode_t mode, std::string& temporaryOut) {
    removeStaleTemporaries(target);
    std::string pattern = directoryOf(target) + "/" + temporaryPrefix(target) + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fchmod(fd, mode & 07777) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        errno = error;
        return -1;
    }
    temporaryOut = pattern;
    return fd;
}

bool sync(int fd) {
    for (;;) {
        if (::fsync(fd) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool renameInto(const std::string& temporary, const std::string& target) {
    if (renameHook) renameHook(target);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return false;
    syncDirectory(directoryOf(target));
    return true;
}

bool duplicateInto(const std::string& source, const std::string& target) {
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0) return false;
    std::string temporary;
    int fd = createBeside(target, info.st_mode, temporary);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(temporary.c_str());
    bool ok = ::link(source.c_str(), temporary.c_str()) == 0;
    if (!ok) {
        // No second name possible here: a copy, synced like any new file.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
        const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && in >= 0;
        std::uint8_t buffer[65536];
        while (ok) {
            const ssize_t got = ::read(in, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            ok = writeAll(fd, std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(got)));
        }
        ok = ok && sync(fd);
        if (in >= 0) ::close(in);
        if (fd >= 0 && ::close(fd) != 0) ok = false;
    }
    if (ok && renameInto(temporary, target)) {
        // When target already was a name of source, rename does nothing and
        // leaves the temporary name: it goes here.
        ::unlink(temporary.c_str());
        return true;
    }
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return false;
}

Result replaceWith(const std::string& target, std::span<const std::uint8_t> contents, mode_t mode) {
    std::string temporary;
    const int fd = createBeside(target, mode, temporary);
    if (fd < 0) return Result::NotCreated;
    bool ok = writeAll(fd, contents) && sync(fd);
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && !renameInto(temporary, target)) {
        ok = false;
        error = errno;
    }
    if (ok) return Result::Replaced;
    ::unlink(temporary.c_str());
    errno = error;
    return Result::Failed;
}

}  // namespace platform::file_replace
