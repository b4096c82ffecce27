#pragma once
#include <sys/types.h>
#include <cstdint>
#include <span>
#include <string>

// Writing a file beside its target, then renaming it over the target: the
// target is always either the whole old file or the whole new one, after a
// crash or a power loss too, because the data is synced before the rename and
// the directory after it. The save dialog (through platform::dos) and the
// settings block both write this way. Paths are host paths.
namespace platform::file_replace {

// A new empty file in target's directory under a hidden temporary name that
// names the target (".NAME.tessary-XXXXXX"), open read/write with permission
// bits mode; its path goes to temporaryOut. Temporary files of the same
// target that an earlier, interrupted write left behind are removed first.
// -1 (errno set) when it cannot be made.
int createBeside(const std::string& target, mode_t mode, std::string& temporaryOut);

// Removes the temporary files of target that interrupted writes left in its
// directory (createBeside does so before it makes one; whoever saw a writer
// die can do it at once).
void removeStaleTemporaries(const std::string& target);

// The file's data and size on the disk (fsync). False, errno set, on failure.
bool sync(int fd);

// temporary takes target's place in one step, then the directory entry is
// synced. False (errno set) when the rename failed; the directory sync is
// best effort, as the new file is in place whether or not it succeeds.
bool renameInto(const std::string& temporary, const std::string& target);

// target becomes a second name of source (a hard link) in one step, replacing
// what target held; where links cannot be made (a file system without them,
// the link limit), a synced copy of source takes its place instead. source
// keeps its name throughout. False (errno set) on failure; target is then as
// it was.
bool duplicateInto(const std::string& source, const std::string& target);

// Fault injection for tests: called with the target before each rename into
// place (renameInto, duplicateInto); a hook that ends the process there shows
// what an interrupted write leaves. nullptr: none (the default).
using RenameHook = void (*)(const std::string& target);
void setRenameHook(RenameHook hook);

enum class Result { Replaced, NotCreated, Failed };

// All of it for contents held in memory: create beside, write, sync, close,
// rename. NotCreated when the temporary file could not be made; Failed when a
// later step failed: then the temporary file is gone, target is untouched and
// errno tells why.
Result replaceWith(const std::string& target, std::span<const std::uint8_t> contents, mode_t mode);

}  // namespace platform::file_replace
