#include "platform/file_replace.h"
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::file_replace {
namespace {

FaultHook faultHook = nullptr;
constexpr char kTemporaryMark[] = ".tessary-";
constexpr std::size_t kUniqueLength = 6;  // the XXXXXX of mkostemp
// The longest name a directory entry takes on the file systems Linux uses.
constexpr std::size_t kNameMax = 255;
constexpr int kMaxLinks = 40;  // as the kernel's own limit on links followed

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// "." + the name of the file target lands at + ".tessary-": what every
// temporary file of target is called before its unique part. A name too long
// for that keeps its start and gets its hash, so the temporary name fits any
// name the file system takes and still names one target.
std::string temporaryPrefix(const std::string& landing) {
    std::string name = nameOf(landing);
    const std::size_t fixed = 1 + (sizeof kTemporaryMark - 1) + kUniqueLength;
    if (name.size() + fixed > kNameMax) {
        std::uint32_t hash = 2166136261u;  // FNV-1a
        for (const char c : name) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
        char hex[10];
        for (int i = 0; i < 8; ++i) hex[i] = "0123456789abcdef"[(hash >> (28 - 4 * i)) & 15];
        hex[8] = '~';
        hex[9] = '\0';
        name.resize(kNameMax - fixed - 9);
        name += hex;
    }
    return "." + name + kTemporaryMark;
}

// A step of a write, with the fault a test injects into it.
bool stepAllowed(Step step, const std::string& path) {
    return injectedFault(step, path.c_str()) == 0;
}

// The directory entry of landing on the disk (the hook sees landing).
void syncDirectoryOf(const std::string& landing) {
    if (!stepAllowed(Step::SyncDirectory, landing)) return;
    const std::string directory = directoryOf(landing);
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    while (::fsync(fd) != 0 && errno == EINTR) {}
    ::close(fd);
}

// All of contents written to fd (a short count from the disk is ENOSPC).
// False, errno set, on failure.
bool putAll(int fd, std::span<const std::uint8_t> contents) {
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

// The bytes of in from offset 0, count of them (or all to its end when count
// is kToTheEnd), written to out a block at a time: a copy of any size holds
// one block in memory. A file shorter than count is EIO. False, errno set, on
// failure. (The caller asks the hook for the write step.)
constexpr std::uint64_t kToTheEnd = ~std::uint64_t{0};
bool copyInto(int out, int in, std::uint64_t count) {
    std::uint8_t buffer[65536];
    std::uint64_t done = 0;
    while (done < count) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, count - done));
        const ssize_t got = ::pread(in, buffer, want, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) {
            if (count == kToTheEnd) return true;
            errno = EIO;
            return false;
        }
        if (!putAll(out, std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(got)))) return false;
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

// A new file in place of target, its contents written by write(fd,
// temporary): create beside, write, sync, close, rename, sync the directory
// (replaceWith and replaceWithCopy).
template <typename Write>
Result replaceWriting(const std::string& target, mode_t mode, Write write) {
    std::string temporary;
    const int fd = createBeside(target, mode, temporary);
    if (fd < 0) return Result::NotCreated;
    bool ok = write(fd, temporary) && sync(fd, temporary);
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

}  // namespace

void setFaultHook(FaultHook hook) { faultHook = hook; }

int injectedFault(Step step, const char* path) {
    const int error = faultHook ? faultHook(step, path) : 0;
    if (error != 0) errno = error;
    return error;
}

std::string landingPath(const std::string& target) {
    std::string path = target;
    for (int links = 0; links < kMaxLinks; ++links) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string next(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), next.data(), next.size());
        if (length < 0 || static_cast<std::size_t>(length) >= next.size()) return path;
        next.resize(static_cast<std::size_t>(length));
        if (next.empty()) return path;
        path = next.front() == '/' ? next : directoryOf(path) + "/" + next;
    }
    return path;  // a loop of links: the rename then fails as the open would
}

bool writeAll(int fd, std::span<const std::uint8_t> contents, const std::string& path) {
    return stepAllowed(Step::Write, path) && putAll(fd, contents);
}

void removeStaleTemporaries(const std::string& target) {
    const std::string landing = landingPath(target);
    const std::string directory = directoryOf(landing);
    const std::string prefix = temporaryPrefix(landing);
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + kUniqueLength && name.compare(0, prefix.size(), prefix) == 0)
            ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

int createBeside(const std::string& target, mode_t mode, std::string& temporaryOut) {
    removeStaleTemporaries(target);
    const std::string landing = landingPath(target);
    std::string pattern = directoryOf(landing) + "/" + temporaryPrefix(landing) + "XXXXXX";
    if (!stepAllowed(Step::Create, landing)) return -1;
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

bool sync(int fd, const std::string& path) {
    if (!stepAllowed(Step::Sync, path)) return false;
    for (;;) {
        if (::fsync(fd) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool renameInto(const std::string& temporary, const std::string& target, Durability durability) {
    const std::string landing = landingPath(target);
    if (!stepAllowed(Step::Rename, landing)) return false;
    if (::rename(temporary.c_str(), landing.c_str()) != 0) return false;
    if (durability == Durability::Now) syncDirectoryOf(landing);
    return true;
}

std::string landingDirectory(const std::string& target) { return directoryOf(landingPath(target)); }

bool syncFileSystemsOf(const std::vector<std::string>& directories) {
    std::vector<dev_t> synced;
    for (const std::string& directory : directories) {
        const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat info {};
        bool ok = ::fstat(fd, &info) == 0;
        if (ok && std::find(synced.begin(), synced.end(), info.st_dev) == synced.end()) {
#ifdef __EMSCRIPTEN__
            ok = stepAllowed(Step::SyncFileSystem, directory);  // the browser page's files live in memory
#else
            ok = stepAllowed(Step::SyncFileSystem, directory) && ::syncfs(fd) == 0;
#endif
            synced.push_back(info.st_dev);
        }
        const int error = errno;
        ::close(fd);
        if (!ok) {
            errno = error;
            return false;
        }
    }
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
    // The link is to the file source names, so a backup through a symbolic
    // link holds the picture, not a second link to what is replaced next.
    bool ok = stepAllowed(Step::Link, temporary) &&
              ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!ok) {
        // No second name possible here: a copy, synced like any new file.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
        const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && in >= 0 && stepAllowed(Step::Write, temporary) && copyInto(fd, in, kToTheEnd) &&
             sync(fd, temporary);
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
    return replaceWriting(target, mode,
                          [&](int fd, const std::string& temporary) { return writeAll(fd, contents, temporary); });
}

Result replaceWithCopy(const std::string& target, int source, std::uint64_t keep, std::span<const std::uint8_t> tail,
                       mode_t mode) {
    return replaceWriting(target, mode, [&](int fd, const std::string& temporary) {
        return stepAllowed(Step::Write, temporary) && copyInto(fd, source, keep) && putAll(fd, tail);
    });
}

bool writeDumpFile(const char* name, const void* contents, std::size_t size) {
    // ".NAME.tessary-NNNNNN", built in place: no allocation in a signal handler.
    char temporary[kNameMax + 1];
    const std::size_t nameLength = ::strlen(name);
    const std::size_t markLength = sizeof kTemporaryMark - 1;
    if (1 + nameLength + markLength + kUniqueLength > kNameMax) return false;
    temporary[0] = '.';
    ::memcpy(temporary + 1, name, nameLength);
    ::memcpy(temporary + 1 + nameLength, kTemporaryMark, markLength);
    char* unique = temporary + 1 + nameLength + markLength;
    unique[kUniqueLength] = '\0';
    if (injectedFault(Step::Create, name) != 0) return false;
    int fd = -1;
    unsigned number = static_cast<unsigned>(::getpid());
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt, number += 7919) {
        unsigned digits = number;
        for (std::size_t i = kUniqueLength; i-- > 0; digits /= 10) unique[i] = static_cast<char>('0' + digits % 10);
        fd = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
              injectedFault(Step::Write, temporary) == 0;
    const auto* bytes = static_cast<const char*>(contents);
    std::size_t done = 0;
    while (ok && done < size) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) ok = false;
        else done += static_cast<std::size_t>(put);
    }
    ok = ok && injectedFault(Step::Sync, temporary) == 0;
    while (ok && ::fsync(fd) != 0) {
        if (errno != EINTR) ok = false;
    }
    if (::close(fd) != 0) ok = false;
    ok = ok && injectedFault(Step::Rename, name) == 0 && ::rename(temporary, name) == 0;
    if (!ok) {
        ::unlink(temporary);
        return false;
    }
    if (injectedFault(Step::SyncDirectory, name) == 0) {
        const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (directory >= 0) {
            while (::fsync(directory) != 0 && errno == EINTR) {}
            ::close(directory);
        }
    }
    return true;
}

}  // namespace platform::file_replace
