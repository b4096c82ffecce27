#pragma once
#include <sys/types.h>
#include <cstddef>
#include <string>

// A place in a file where the disk fails under reads (a bad sector), for the
// tests of what a failed read does. A read through a platform::dos handle of
// that file that reaches the place gets the bytes before it (the system's
// read comes back short there), and a read that starts inside it fails with
// the given error: one short read, then a failing one. Reads past the place
// are the disk's own. The file is known by its device and inode, whatever
// name opened it; the conversion's threads meet the place too.
namespace platform::failing_reads {

// The failing place is this long.
inline constexpr off_t kFailingBytes = 512;
// Makes the kFailingBytes from byte offset of the file at path the failing
// place (one at a time: it replaces the place set before). False, and no
// place, when path names no file.
bool failAt(const std::string& path, off_t offset, int error);
// No failing place: the reads are the disk's own (platform::resetMachine
// does this).
void reset();

// Before each read system call on fd: 0 when it may go on, wanted lowered to
// stop before the failing place where it would reach it; the error to fail
// with when fd stands inside the place.
int limitRead(int fd, std::size_t& wanted);

}  // namespace platform::failing_reads
