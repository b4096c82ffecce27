#pragma once
#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The one way this program writes a file: beside its target under a hidden
// temporary name, then renamed over the target. The target is always either
// the whole old file or the whole new one, after a crash or a power loss too,
// because the data is synced before the rename and the directory after it
// (a batch conversion syncs its file systems once, at its end: Durability).
// Editor and block saves and conversion outputs (through platform::dos
// handles), backups, the settings block and the crash dump all write this
// way. Paths are host paths, taken exactly as given.
//
// A target that is a symbolic link is written where the link leads (the
// temporary file beside the file it names), so the link stays a link; the
// crash dump alone replaces its name as it is (writeDumpFile).
namespace platform::file_replace {

// A new empty file in the directory of the file target names (symbolic links
// followed) under a hidden temporary name that names the target
// (".NAME.tessary-XXXXXX", the name shortened and marked with its hash when
// it is too long for that), open read/write with permission bits mode; its
// path goes to temporaryOut. Temporary files of the same target that an
// earlier, interrupted write left behind are removed first. -1 (errno set)
// when it cannot be made.
int createBeside(const std::string& target, mode_t mode, std::string& temporaryOut);

// The path a write to target lands at: target with the symbolic links of its
// last part followed (a dangling link: where it points). target itself when
// it is no link.
std::string landingPath(const std::string& target);

// Removes the temporary files of target that interrupted writes left in its
// directory (createBeside does so before it makes one; whoever saw a writer
// die can do it at once).
void removeStaleTemporaries(const std::string& target);

// Writes all of contents to fd (a short count from the disk is ENOSPC).
// False, errno set, on failure.
bool writeAll(int fd, std::span<const std::uint8_t> contents, const std::string& path);

// The file's data and size on the disk (fsync). False, errno set, on failure.
bool sync(int fd, const std::string& path = {});

// When a write is made durable: Now, the file synced before the rename and
// its directory after (every single write); Later, renamed unsynced, one of a
// batch of writes that syncFileSystemsOf puts on the disk together at its end.
// A process killed before then still leaves each name old or new, never
// partial (the rename is one step); only a power loss before then may lose a
// batch's new files.
enum class Durability { Now, Later };

// temporary takes the place of the file target names in one step, then the
// directory entry is synced (Now). False (errno set) when the rename failed;
// the directory sync is best effort, as the new file is in place whether or
// not it succeeds.
bool renameInto(const std::string& temporary, const std::string& target, Durability durability = Durability::Now);

// The directory that a write to target lands in (its links followed).
std::string landingDirectory(const std::string& target);

// Every file system that holds one of the directories put on the disk
// (syncfs), once each: the end of a batch of Later writes. False (errno
// set) when one could not be synced.
bool syncFileSystemsOf(const std::vector<std::string>& directories);

// target becomes a second name of source (a hard link to the file source
// names, links followed) in one step, replacing what target held; where links
// cannot be made (a file system without them, the link limit), a synced copy
// of source takes its place instead. source keeps its name throughout. False
// (errno set) on failure; target is then as it was.
bool duplicateInto(const std::string& source, const std::string& target);

enum class Result { Replaced, NotCreated, Failed };

// All of it for contents held in memory: create beside, write, sync, close,
// rename, sync the directory. NotCreated when the temporary file could not be
// made; Failed when a later step failed: then the temporary file is gone,
// target is untouched and errno tells why.
Result replaceWith(const std::string& target, std::span<const std::uint8_t> contents, mode_t mode);

// As replaceWith, for a file that is mostly another one: the first keep bytes
// of the file open as source (read from offset 0, whatever its position),
// copied a block at a time (never held whole), then tail. A source shorter
// than keep fails the write with EIO.
Result replaceWithCopy(const std::string& target, int source, std::uint64_t keep, std::span<const std::uint8_t> tail,
                       mode_t mode);

// The crash dump: contents under name in the current directory, written as a
// new regular file (a temporary name made with O_EXCL and O_NOFOLLOW, never
// opened through a FIFO, a device or a link), synced and renamed over name,
// which is replaced as the entry it is (a link, a FIFO or a second name of
// another file is replaced, not written through). Async-signal-safe: no
// allocation, only system calls. False when the dump could not be written.
bool writeDumpFile(const char* name, const void* contents, std::size_t size);

// Fault injection for tests. The hook is called before each step of a write
// (and before each read or write through a platform::dos handle) with the
// path concerned (the temporary file for Write, Sync and Link, the target
// for Create, Rename and SyncDirectory, the directory for SyncFileSystem); 0 lets the step go on, an errno value makes it fail with
// that error. A hook that ends the process shows what an interrupted write
// leaves. nullptr: none (the default).
enum class Step { Create, Write, Read, Sync, Link, Rename, SyncDirectory, SyncFileSystem };
using FaultHook = int (*)(Step step, const char* path);
void setFaultHook(FaultHook hook);
// The hook's answer for a step (0 without a hook); errno is set to a nonzero
// answer.
int injectedFault(Step step, const char* path);

}  // namespace platform::file_replace
