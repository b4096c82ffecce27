/*
 * Makes reads of one chosen file fail at one byte offset, for tests. failAt records the file's
 * device, inode, offset and error, so any path naming that file matches. limitRead, given a
 * descriptor about to be read, either shrinks the wanted count so the read stops at the offset or
 * returns the error when the current position lies within kFailingBytes of it. reset disarms.
 */
#include "platform/failing_reads.h"
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <mutex>

namespace platform::failing_reads {
namespace {

// The one failing place. Set and removed by a test while no load runs; read
// by every thread that loads, so it is guarded all the same.
class FailingPlace {
public:
    // When stat fails the place is still overwritten but left unarmed, and false is returned.
    bool set(const std::string& path, off_t offset, int error) {
        struct stat info {};
        const bool found = ::stat(path.c_str(), &info) == 0;
        const std::lock_guard lock(mutex_);
        device_ = info.st_dev;
        inode_ = info.st_ino;
        offset_ = offset;
        error_ = error;
        armed_.store(found);
        return found;
    }
    void clear() { armed_.store(false); }

    // Returns 0 to read normally, possibly shortened. With offset 100, position 40 and wanted 200,
    // wanted becomes 60.
    int limit(int fd, std::size_t& wanted) const {
        if (!armed_.load()) return 0;
        struct stat info {};
        if (::fstat(fd, &info) != 0) return 0;
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        const std::lock_guard lock(mutex_);
        if (info.st_dev != device_ || info.st_ino != inode_ || at < 0) return 0;
        if (at >= offset_ + kFailingBytes) return 0;
        if (at >= offset_) return error_;
        wanted = std::min(wanted, static_cast<std::size_t>(offset_ - at));
        return 0;
    }

private:
    mutable std::mutex mutex_;
    // Checked before any stat or lock, so reads cost little while nothing is armed.
    std::atomic<bool> armed_{false};
    dev_t device_ = 0;
    ino_t inode_ = 0;
    off_t offset_ = 0;
    int error_ = 0;
};

FailingPlace failingPlace;

}  // namespace

bool failAt(const std::string& path, off_t offset, int error) { return failingPlace.set(path, offset, error); }

void reset() { failingPlace.clear(); }

int limitRead(int fd, std::size_t& wanted) { return failingPlace.limit(fd, wanted); }

}  // namespace platform::failing_reads
