#include "platform/file_replace.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace platform::file_replace {
namespace {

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

int createBeside(const std::string& target, mode_t mode, std::string& temporaryOut) {
    std::string pattern = directoryOf(target) + "/.tessary-XXXXXX";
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
    if (::rename(temporary.c_str(), target.c_str()) != 0) return false;
    syncDirectory(directoryOf(target));
    return true;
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
