/*
 * Gives DOS-style file, directory, process and environment calls on a POSIX host. hostPath turns a
 * DOS path into a host path: a name that exists as written is kept, and otherwise each component
 * is matched without regard to case. Handles are host file descriptors listed in this thread's
 * openHandles. Each failure sets this thread's DOS and host error codes, which lastError and
 * lastHostError report. findFirst reads a whole directory into the one search state that findNext
 * then hands out. run spawns a program with the display suspended, then restores signals and
 * display.
 */
#include "platform/dos.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/failing_reads.h"
#include "platform/file_replace.h"
#include "platform/host.h"
#include "platform/video.h"

extern char** environ;

namespace platform::dos {
namespace {

// Per thread, as errno is: a conversion's threads each open, write and close
// their own files.
thread_local int lastErrorCode = 0;
// The raw errno behind lastErrorCode, where one was known.
thread_local int lastHostErrorCode = 0;
// Open handles and the host paths they were opened by.
thread_local std::map<int, std::string> openHandles;
// When set, ownExecutable returns it instead of reading /proc.
std::optional<std::string> executableOverride;
// When set, hostPath returns every path unchanged.
bool namesAsGiven = false;

// One search for the process, not per thread: findFirst replaces it, and nextResult hands out its
// results in order and clears it after the last.
struct Search {
    std::vector<FindData> results;
    std::size_t next = 0;
};
Search search;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Only ASCII letters fold; other bytes compare as they are.
char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    return true;
}

bool hasDriveLetter(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool entryExists(const std::string& path) {
    struct stat st;
    // lstat, so a dangling symbolic link still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a directory counts as a directory.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string joinPath(const std::string& directory, std::string_view name) {
    // An empty directory means the current one, so the bare name is returned.
    if (directory.empty()) return std::string(name);
    if (directory.back() == '/') return directory + std::string(name);
    return directory + "/" + std::string(name);
}

// The entries of a directory in byte order, "." and ".." left out.
std::vector<std::string> directoryNames(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The directory a host path lies in ("." for a bare name).
std::string parentOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    auto slash = trimmed.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return trimmed.substr(0, slash);
}

int dosErrorFor(int error, const std::string& hostPathForError = {}) {
    switch (error) {
    case ENOENT:
        // A missing entry is FileNotFound when its parent directory exists, else PathNotFound;
        // with no host path it is always PathNotFound.
        if (!hostPathForError.empty() && isDirectory(parentOf(hostPathForError)))
            return FileNotFound;
        return PathNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return PathNotFound;
    case EMFILE: case ENFILE: return TooManyOpenFiles;
    case EACCES: case EPERM: case EISDIR: case EROFS: case ETXTBSY: case EEXIST:
    case ENOTEMPTY: case EBUSY: return AccessDenied;
    case EBADF: return InvalidHandle;
    case ENOMEM: return OutOfMemory;
    case EXDEV: return NotSameDevice;
    case ENOSPC: case EFBIG: case EDQUOT: return DiskFull;
    case EINVAL: return InvalidFunction;
    default: return GeneralFailure;
    }
}

void fail(int error, const std::string& hostPathForError = {}) {
    lastErrorCode = dosErrorFor(error, hostPathForError);
    lastHostErrorCode = error;
}

bool knownHandle(int handle) {
    // Only descriptors opened through this file and not yet closed are accepted; any other
    // descriptor is refused with InvalidHandle.
    if (openHandles.count(handle)) return true;
    lastErrorCode = InvalidHandle;
    lastHostErrorCode = EBADF;
    return false;
}

// Hidden: a name starting with "." other than "." and "..".
bool hiddenName(std::string_view name) { return !name.empty() && name[0] == '.' && name != "." && name != ".."; }

std::string_view lastComponent(std::string_view hostPath) {
    while (hostPath.size() > 1 && hostPath.back() == '/') hostPath.remove_suffix(1);
    auto slash = hostPath.rfind('/');
    return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

// Read-only when nobody may write the entry by its permission bits (the
// POSIX form of a read-only file) or when this user may not write it.
std::uint8_t attributesOf(const struct stat& st, std::string_view name, int directoryFd, const char* accessPath) {
    std::uint8_t result = 0;
    // Regular files get Archive; other entry types that are not directories get neither.
    if (S_ISDIR(st.st_mode)) result = Directory;
    else if (S_ISREG(st.st_mode)) result = Archive;
    // faccessat uses the effective ids (AT_EACCESS) and resolves accessPath against directoryFd.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::faccessat(directoryFd, accessPath, W_OK, AT_EACCESS) != 0)
        result |= ReadOnly;
    if (hiddenName(name)) result |= Hidden;
    return result;
}

void packDateTime(std::time_t when, std::uint16_t& date, std::uint16_t& time) {
    std::tm local{};
    // A time before 1980, or one that cannot be converted, becomes the earliest DOS date.
    if (!::localtime_r(&when, &local) || local.tm_year < 80) {
        date = (1 << 5) | 1;  // 1980-01-01, the earliest DOS date
        time = 0;
        return;
    }
    // After 2107 (year field 127), the last moment DOS can hold: 2107-12-31 23:59:58.
    if (local.tm_year > 80 + 127) {
        date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
        time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // Seconds are kept in two-second steps: 13:45:31 packs as hour 13, minute 45, field 15.
    time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

// The directory part of a search mask and its last component, the pattern.
void splitMask(std::string_view mask, std::string& directory, std::string& pattern) {
    std::size_t cut = 0;
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (isSeparator(mask[i]) || (i == 1 && hasDriveLetter(mask))) cut = i + 1;
    directory = std::string(mask.substr(0, cut));
    pattern = std::string(mask.substr(cut));
}

bool sameFile(const std::string& a, const char* b) {
    struct stat sa, sb;
    // Same device and inode: the same file, even under different names.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool nextResult(FindData& found) {
    if (search.next >= search.results.size()) {
        // Exhausted: the search is cleared and NoMoreFiles is set; lastHostErrorCode is left as it
        // was.
        search = {};
        lastErrorCode = NoMoreFiles;
        return false;
    }
    found = search.results[search.next++];
    return true;
}

// Runs body with SIGXFSZ ignored, so that passing a file-size limit shows as
// a short write instead of ending the program.
template <typename Body>
auto withFileSizeSignalIgnored(Body body) {
    struct sigaction ignore{}, previous{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previous);
    auto result = body();
    ::sigaction(SIGXFSZ, &previous, nullptr);
    return result;
}

// Splits at spaces and tabs only; quotes have no meaning, so "a b" gives two words.
std::vector<std::string> splitArguments(std::string_view arguments) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < arguments.size()) {
        while (i < arguments.size() && (arguments[i] == ' ' || arguments[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < arguments.size() && arguments[i] != ' ' && arguments[i] != '\t') ++i;
        if (i > start) words.emplace_back(arguments.substr(start, i - start));
    }
    return words;
}

// The end of the path's part from start that exists in directory with "\"
// in its name, the longest first (up to the next "/"); end when none does.
std::size_t partWithBackslashes(const std::string& directory, std::string_view path, std::size_t start,
                                std::size_t end) {
    const std::size_t limit = std::min(path.find('/', end), path.size());
    // Tries the longest candidate first, then back to each earlier backslash, skipping candidates
    // that end in one. In "a\b\c/d" from 0, with end 1, it tries "a\b\c", then "a\b", else returns
    // 1, which leaves "a".
    for (std::size_t longer = limit; longer > end; longer = path.rfind('\\', longer - 1)) {
        if (path[longer - 1] != '\\' && entryExists(joinPath(directory, path.substr(start, longer - start))))
            return longer;
    }
    return end;
}

}  // namespace

void takeNamesAsGiven(bool asGiven) { namesAsGiven = asGiven; }

std::string hostPath(std::string_view path) {
    // A name that exists as it is written is that file: "back\slash.ans"
    // on Linux, and "a.ans" beside "A.ANS".
    if (namesAsGiven || (!path.empty() && entryExists(std::string(path)))) return std::string(path);
    // The drive letter is dropped: every drive is the host tree.
    bool drive = hasDriveLetter(path);
    if (drive) path.remove_prefix(2);
    bool absolute = !path.empty() && isSeparator(path.front());
    bool trailingSeparator = !path.empty() && isSeparator(path.back());

    std::string result = absolute ? "/" : "";
    bool searching = true;  // false once a component was not found
    bool anyComponent = false;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && isSeparator(path[i])) ++i;
        std::size_t start = i;
        while (i < path.size() && !isSeparator(path[i])) ++i;
        // Only separators were left.
        if (i == start) break;
        // A component followed by '\' may be a host name that itself contains backslashes; the
        // longest one that exists is taken.
        if (searching && i < path.size() && path[i] == '\\') i = partWithBackslashes(result, path, start, i);
        std::string_view part = path.substr(start, i - start);
        anyComponent = true;
        std::string candidate = joinPath(result, part);
        // Not found as written: the directory is searched for a name that differs only in case.
        // After a component with no match, searching stays off and later components are joined as
        // written.
        if (searching && part != "." && part != ".." && !entryExists(candidate)) {
            std::string directory = result.empty() ? "." : result;
            searching = false;
            for (const std::string& name : directoryNames(directory)) {
                // The first match in byte order wins: with both "README" and "ReadMe" present,
                // "readme" gives "README".
                if (sameIgnoringCase(name, part)) {
                    candidate = joinPath(result, name);
                    searching = true;
                    break;
                }
            }
        }
        result = std::move(candidate);
    }
    // No components: "\" gives "/", "C:" gives "." and an empty path stays empty.
    if (!anyComponent) return absolute ? "/" : (drive ? "." : "");
    if (trailingSeparator) result += '/';
    return result;
}

int open(std::string_view path, Access access) {
    std::string host = hostPath(path);
    // O_NONBLOCK keeps the open of a FIFO from blocking; it is cleared again once the file is
    // known to be regular.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    flags |= access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
    int fd = ::open(host.c_str(), flags);
    if (fd < 0) {
        fail(errno, host);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);  // directories and devices are no files to DOS programs
        // Only the DOS code is set here; lastHostErrorCode keeps its earlier value.
        lastErrorCode = AccessDenied;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    openHandles[fd] = host;
    return fd;
}

int create(std::string_view path) {
    std::string host = hostPath(path);
    // An existing file is truncated; 0644 is reduced by the umask.
    int fd = ::open(host.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        fail(errno, host);
        return -1;
    }
    openHandles[fd] = host;
    return fd;
}

int createTemporary(std::string_view beside, std::string& hostPathOut) {
    std::string host = hostPath(beside);
    // The umask can only be read by setting it, so it is set to 0 and put straight back.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // Permission bits as create() would have made them.
    int fd = file_replace::createBeside(host, 0644 & ~mask, hostPathOut);
    if (fd < 0) {
        fail(errno, host);
        return -1;
    }
    openHandles[fd] = hostPathOut;
    return fd;
}

int read(int handle, void* buffer, int count) {
    if (!knownHandle(handle)) return -1;
    if (count < 0) {
        lastErrorCode = InvalidFunction;
        return -1;
    }
    auto* bytes = static_cast<char*>(buffer);
    // A fault injected for this handle's path fails the whole read before any byte is read.
    if (const int error = file_replace::injectedFault(file_replace::Step::Read, openHandles[handle].c_str())) {
        fail(error);
        return -1;
    }
    int done = 0;
    while (done < count) {
        std::size_t wanted = static_cast<std::size_t>(count - done);
        const int injected = failing_reads::limitRead(handle, wanted);
        // An injected error code is handled as if read had failed with it.
        if (injected != 0) errno = injected;
        const ssize_t n = injected != 0 ? -1 : ::read(handle, bytes + done, wanted);
        if (n > 0) {
            done += static_cast<int>(n);
        } else if (n == 0) {
            // End of file: the bytes so far are returned, possibly fewer than count.
            break;
        } else if (errno != EINTR) {
            // A read that fails part-way fails: its bytes so far, a short
            // count, would pass for the end of the file.
            fail(errno);
            return -1;
        }
    }
    return done;
}

int write(int handle, const void* buffer, int count) {
    if (!knownHandle(handle)) return -1;
    if (count < 0) {
        lastErrorCode = InvalidFunction;
        return -1;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    if (const int error = file_replace::injectedFault(file_replace::Step::Write, openHandles[handle].c_str())) {
        fail(error);
        return -1;
    }
    return withFileSizeSignalIgnored([&] {
        int done = 0;
        while (done < count) {
            ssize_t n = ::write(handle, bytes + done, static_cast<std::size_t>(count - done));
            if (n > 0) {
                done += static_cast<int>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // A write of zero bytes counts as a full disk.
            int error = n == 0 ? ENOSPC : errno;
            fail(error);
            // A full disk or a size limit gives the short count; other
            // errors too once something was written.
            if (done == 0 && error != ENOSPC && error != EFBIG && error != EDQUOT) return -1;
            break;
        }
        return done;
    });
}

long seek(int handle, long offset, Origin origin) {
    if (!knownHandle(handle)) return -1;
    int whence = origin == FromStart ? SEEK_SET : origin == FromCurrent ? SEEK_CUR : SEEK_END;
    off_t position = ::lseek(handle, static_cast<off_t>(offset), whence);
    if (position < 0) {
        fail(errno);
        return -1;
    }
    return static_cast<long>(position);
}

long size(int handle) {
    if (!knownHandle(handle)) return -1;
    struct stat st;
    if (::fstat(handle, &st) != 0) {
        fail(errno);
        return -1;
    }
    return static_cast<long>(st.st_size);
}

bool commit(int handle) {
    if (!knownHandle(handle)) return false;
    // On failure, errno from the sync is what gets reported.
    if (!file_replace::sync(handle, openHandles[handle])) {
        fail(errno);
        return false;
    }
    return true;
}

bool close(int handle) {
    if (!knownHandle(handle)) return false;
    // Erased before close, so the handle leaves the table even when close fails.
    openHandles.erase(handle);
    // EINTR from close counts as closed.
    if (::close(handle) != 0 && errno != EINTR) {
        fail(errno);
        return false;
    }
    return true;
}

// Process-wide and lasting, unlike the per-write ignoring in write.
void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

int lastError() { return lastErrorCode; }

int lastHostError() { return lastHostErrorCode; }

bool remove(std::string_view path) {
    std::string host = hostPath(path);
    if (::unlink(host.c_str()) != 0) {
        fail(errno, host);
        return false;
    }
    return true;
}

bool rename(std::string_view from, std::string_view to) {
    std::string source = hostPath(from);
    std::string target = hostPath(to);
#ifdef RENAME_NOREPLACE
    // RENAME_NOREPLACE makes the no-overwrite check and the rename one step.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    int error = errno;
#else
    int error = ENOSYS;  // a C library without renameat2 (the browser build's)
#endif
    // EINVAL means the file system refuses the flag. The fallback checks and then renames as two
    // separate steps.
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace flag: check, then rename.
        if (entryExists(target)) {
            lastErrorCode = AccessDenied;
            return false;
        }
        if (::rename(source.c_str(), target.c_str()) == 0) return true;
        error = errno;
    }
    // When the source is missing, the error names the source, so its DOS code is file or path not
    // found; otherwise it names the target.
    if (error == ENOENT && !entryExists(source)) fail(error, source);
    else fail(error, target);
    return false;
}

bool duplicate(std::string_view from, std::string_view to) {
    const std::string source = hostPath(from), target = hostPath(to);
    if (file_replace::duplicateInto(source, target)) return true;
    fail(errno, target);
    return false;
}

bool replace(std::string_view from, std::string_view to, bool synced) {
    std::string source = hostPath(from);
    std::string target = hostPath(to);
    struct stat st;
    // An existing regular target's permission bits are copied onto the source first, so the
    // replacement keeps them.
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(source.c_str(), st.st_mode & 07777);
    if (!file_replace::renameInto(source, target,
                                  synced ? file_replace::Durability::Now : file_replace::Durability::Later)) {
        int error = errno;
        // The error names the target while the source still exists, and the source once it is
        // gone.
        fail(error, entryExists(source) ? target : source);
        return false;
    }
    return true;
}

std::optional<std::uint8_t> attributes(std::string_view path) {
    std::string host = hostPath(path);
    struct stat st;
    if (host.empty() || ::stat(host.c_str(), &st) != 0) {
        fail(host.empty() ? ENOENT : errno, host);
        return std::nullopt;
    }
    // Attributes are computed from the followed stat, but faccessat checks the path itself.
    return attributesOf(st, lastComponent(host), AT_FDCWD, host.c_str());
}

bool maskMatches(std::string_view mask, std::string_view name) {
    // A mask ending in "." (and not only dots) asks for names without an extension.
    if (!mask.empty() && mask.back() == '.' && mask.find_first_not_of('.') != std::string_view::npos) {
        if (name.find('.') != std::string_view::npos) return false;
        while (!mask.empty() && mask.back() == '.') mask.remove_suffix(1);
    }
    const std::size_t m = mask.size(), n = name.size();
    // matches[p * (n + 1) + q]: mask from p matches name from q (filled backwards).
    std::vector<char> matches((m + 1) * (n + 1), 0);
    auto at = [&](std::size_t p, std::size_t q) -> char& { return matches[p * (n + 1) + q]; };
    // The empty rest of a mask matches only the empty rest of a name.
    for (std::size_t q = 0; q <= n; ++q) at(m, q) = q == n;
    for (std::size_t p = m; p-- > 0;) {
        std::size_t runEnd = p;  // the end of a run of "?" starting at p
        while (runEnd < m && mask[runEnd] == '?') ++runEnd;
        bool onlyWildcardsAfter = mask.find_first_not_of("*?", p + 1) == std::string_view::npos;
        for (std::size_t q = n + 1; q-- > 0;) {
            bool atEnd = q == n;
            bool result = false;
            switch (mask[p]) {
            case '*':
                // '*' matches nothing or one more character, dots included.
                result = at(p + 1, q) || (!atEnd && at(p, q + 1));
                break;
            case '?':
                if (atEnd || name[q] == '.') result = at(runEnd, q);
                else result = at(p + 1, q + 1);
                break;
            case '.':
                // A '.' also matches the name's end when only wildcards follow it, so "*.*"
                // matches "README".
                result = (!atEnd && name[q] == '.' && at(p + 1, q + 1)) || (atEnd && onlyWildcardsAfter);
                break;
            default:
                // ASCII letters compare without regard to case.
                result = !atEnd && foldCase(mask[p]) == foldCase(name[q]) && at(p + 1, q + 1);
            }
            at(p, q) = result;
        }
    }
    return at(0, 0);
}

bool findFirst(std::string_view mask, std::uint8_t attributeMask, FindData& found, Order order) {
    // Any search in progress is dropped.
    search = {};
    std::string directoryPart, pattern;
    splitMask(mask, directoryPart, pattern);
    // A mask without a directory part searches the current directory.
    std::string directory = directoryPart.empty() ? "." : hostPath(directoryPart);
    if (directory.empty()) directory = ".";
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) {
        lastErrorCode = PathNotFound;
        return false;
    }
    // "." and ".." are left out only at the host root.
    bool root = sameFile(directory, "/");
    const std::uint8_t filtered = Hidden | System | Directory;
    int fd = ::dirfd(dir);
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (root && (name == "." || name == "..")) continue;
        // An empty pattern, as from a mask ending in a separator, finds nothing.
        if (pattern.empty() || !maskMatches(pattern, name)) continue;
        struct stat st;
        // fstatat follows links, so a dangling link fails and is skipped.
        if (::fstatat(fd, entry->d_name, &st, 0) != 0) continue;  // e.g. a dangling link
        FindData data;
        data.attributes = attributesOf(st, name, fd, entry->d_name);
        // Hidden, system and directory entries are listed only when attributeMask names them;
        // read-only and archive entries are always listed.
        if ((data.attributes & filtered & ~attributeMask) != 0) continue;
        // Sizes are capped at UINT32_MAX; an entry that is not a regular file reports 0.
        data.size = S_ISREG(st.st_mode)
                        ? static_cast<std::uint32_t>(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(st.st_size), UINT32_MAX))
                        : 0;
        packDateTime(st.st_mtime, data.date, data.time);
        data.name = std::string(name);
        search.results.push_back(std::move(data));
    }
    ::closedir(dir);
    // Otherwise the results keep readdir's order.
    if (order == Order::ByName)
        std::sort(search.results.begin(), search.results.end(),
                  [](const FindData& a, const FindData& b) { return a.name < b.name; });
    return nextResult(found);
}

bool findNext(FindData& found) { return nextResult(found); }

char currentDrive() { return 'C'; }

std::string currentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    while (!::getcwd(buffer.data(), buffer.size())) {
        // Any failure other than a buffer too small gives "\".
        if (errno != ERANGE) return "\\";
        buffer.resize(buffer.size() * 2);
    }
    std::string result = buffer.data();
    // The host path with backslashes for slashes, without a drive letter.
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

bool changeDirectory(std::string_view path) {
    std::string host = hostPath(path);
    if (host.empty() || ::chdir(host.c_str()) != 0) {
        // ENOENT and ENOTDIR become PathNotFound rather than FileNotFound; a path that resolves to
        // empty does too.
        lastErrorCode = host.empty() || errno == ENOENT || errno == ENOTDIR ? PathNotFound : dosErrorFor(errno);
        return false;
    }
    return true;
}

int run(std::string_view program, std::string_view arguments) {
    std::string path = program.empty() ? shellProgram() : std::string(program);
    // A bare name is looked up on PATH; anything with a directory is a DOS path.
    bool searchPath = path.find_first_of("/\\") == std::string::npos && !hasDriveLetter(path);
    if (!searchPath) path = hostPath(path);

    std::vector<std::string> words = splitArguments(arguments);
    std::vector<char*> argv;
    argv.push_back(path.data());
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    // In the child these signals return to their defaults and its signal mask is emptied, whatever
    // this process set for itself.
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD}) sigaddset(&defaults, sig);
    sigemptyset(&empty);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setsigmask(&attributes, &empty);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    Host* display = host();
    // Suspended before the child starts and resumed after it ends, or after a failed spawn.
    if (display) display->suspend();
    // Flushes every stdio stream, so buffered output is written before the child's.
    std::fflush(nullptr);
    // Like system(): Ctrl+C and Ctrl+\ belong to the child meanwhile.
    struct sigaction ignore{}, previousInterrupt{}, previousQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &previousInterrupt);
    ::sigaction(SIGQUIT, &ignore, &previousQuit);

    pid_t child = 0;
    // posix_spawnp searches PATH; posix_spawn takes the path as it is.
    int started = searchPath ? ::posix_spawnp(&child, path.c_str(), nullptr, &attributes, argv.data(), environ)
                             : ::posix_spawn(&child, path.c_str(), nullptr, &attributes, argv.data(), environ);
    int result = -1;
    if (started == 0) {
        int status = 0;
        pid_t waited;
        // A wait interrupted by a signal is retried.
        do waited = ::waitpid(child, &status, 0);
        while (waited < 0 && errno == EINTR);
        if (waited == child) {
            // The exit status, or 128 plus the signal number for a killed child; -1 when the child
            // was never started or the wait failed.
            if (WIFEXITED(status)) result = WEXITSTATUS(status);
            else if (WIFSIGNALED(status)) result = 128 + WTERMSIG(status);
        }
    } else {
        // posix_spawn returns its error number instead of setting errno.
        fail(started, path);
    }

    ::sigaction(SIGINT, &previousInterrupt, nullptr);
    ::sigaction(SIGQUIT, &previousQuit, nullptr);
    ::posix_spawnattr_destroy(&attributes);
    if (display) display->resume();
    return result;
}

std::string shellProgram() {
    // COMSPEC is tried before SHELL; an empty value is skipped.
    for (const char* name : {"COMSPEC", "SHELL"})
        if (std::optional<std::string> value = environment(name); value && !value->empty()) return *value;
    return "/bin/sh";
}

std::optional<std::string> environment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

Date today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void writeText(std::string_view text) {
    if (host()) {
        char previous = 0;
        for (char c : text) {
            // Under the display host, a lone LF becomes CR LF on the text screen; an existing CR
            // LF is left alone.
            if (c == '\n' && previous != '\r') video::teletype('\r');
            video::teletype(static_cast<std::uint8_t>(c));
            previous = c;
        }
        return;
    }
    // Without a display host, text goes straight to stdout and is flushed at once.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string ownExecutable() {
    if (executableOverride) return *executableOverride;
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // readlink writes no terminator and cuts long targets silently, so a result that fills the
        // buffer is retried with double the size.
        if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

void setOwnExecutable(std::string path) {
    // An empty path clears the override.
    if (path.empty()) executableOverride.reset();
    else executableOverride = std::move(path);
}

}  // namespace platform::dos
