#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// DOS services of the emulated PC over the POSIX file system. A path that
// exists exactly as written names that entry. Otherwise paths accept "\"
// and "/" as separators and an optional drive letter (naming the root); a name
// that does not exist exactly is matched case-insensitively in its directory.
// Every file written through a handle of createTemporary goes through
// platform/file_replace (commit, then replace).
namespace platform::dos {

enum Attribute : std::uint8_t {
    ReadOnly = 0x01, Hidden = 0x02, System = 0x04, VolumeLabel = 0x08,
    Directory = 0x10, Archive = 0x20,
};

enum class Access { Read, Write, ReadWrite };
enum Origin { FromStart = 0, FromCurrent = 1, FromEnd = 2 };

// File handles: non-negative on success, -1 on failure (see lastError()).
// Handles and the last error are the calling thread's own.
int open(std::string_view path, Access access);
// Creates or truncates, read/write, in place: for test fixtures only; every
// file the program writes goes through createTemporary, commit and replace.
int create(std::string_view path);
// Bytes read (fewer than count only at the end of the file), -1 on error,
// an error after part of the bytes too.
int read(int handle, void* buffer, int count);
int write(int handle, const void* buffer, int count);  // bytes written (short when the disk is full), -1 on error
long seek(int handle, long offset, Origin origin);     // new position, -1 on error
long size(int handle);
// Puts what was written through the handle on the disk (DOS "commit file").
bool commit(int handle);
bool close(int handle);
int lastError();                       // DOS error code of the last failure
int lastHostError();                   // the host's errno value of the last failure
// A write past the file-size limit (ulimit -f) fails as a full disk does
// instead of ending the program with SIGXFSZ.
void ignoreFileSizeSignal();

// DOS error codes as lastError() reports them.
enum Error : int {
    InvalidFunction = 1, FileNotFound = 2, PathNotFound = 3, TooManyOpenFiles = 4,
    AccessDenied = 5, InvalidHandle = 6, OutOfMemory = 8, NotSameDevice = 17,
    NoMoreFiles = 18, GeneralFailure = 31, DiskFull = 39,
};

bool remove(std::string_view path);
bool rename(std::string_view from, std::string_view to);  // fails when "to" exists
// Renames over an existing target in one step (the target keeps its permission
// bits), then syncs the directory: how a completely written and committed
// temporary file takes the place of the old one (platform/file_replace.h).
// synced false: no directory sync, for a batch that syncs its file systems
// at its end (file_replace::Durability::Later).
bool replace(std::string_view from, std::string_view to, bool synced = true);
// "to" becomes a second name of "from" (a hard link, or a copy where links
// cannot be made), replacing what "to" held in one step; "from" keeps its
// name throughout. How a backup is made without the file ever going missing.
bool duplicate(std::string_view from, std::string_view to);
// Creates a new empty file, read/write, beside the given path (in the same
// directory, so replace() can move it into place); hostPathOut receives its
// path. A hidden name, so a left-over temporary file stays out of listings.
int createTemporary(std::string_view beside, std::string& hostPathOut);
std::optional<std::uint8_t> attributes(std::string_view path);

struct FindData {
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;
    std::uint16_t time = 0, date = 0;  // DOS packed time and date
    std::string name;                  // as the file system has it
};
// Directory search with a DOS mask ("*.ANS", "A?T.*", "*.") and an attribute
// mask: hidden, system and directory entries are found only when asked for.
// The matches come in byte order of their names, or with AsStored in the
// order the directory holds them (as DOS gives them).
enum class Order { ByName, AsStored };
bool findFirst(std::string_view mask, std::uint8_t attributeMask, FindData& found, Order order = Order::ByName);
bool findNext(FindData& found);
// The name rules of findFirst, case-insensitive: "*" any run of characters;
// "?" one character other than ".", where a run of "?" stands at the name's
// "." or end it matches nothing ("A?.ANS" finds "A.ANS"); a "." followed by
// nothing but "*" and "?" also matches a name's end ("*.*" and "ART.*" find
// names without an extension); a mask ending in "." finds only names without one.
bool maskMatches(std::string_view mask, std::string_view name);

char currentDrive();                   // 'C'
std::string currentDirectory();        // DOS form, e.g. "\ART\NEW" ("\" at the root)
bool changeDirectory(std::string_view path);

// Runs a program (the shell when program is empty) with the display host
// handed over meanwhile. Returns its exit code, or -1 when it could not be
// started (lastError() then says why).
int run(std::string_view program, std::string_view arguments);
// The shell: COMSPEC, else SHELL, else /bin/sh (a variable set but empty
// counts as not set).
std::string shellProgram();
std::optional<std::string> environment(std::string_view name);

struct Date { int year, month, day; };
Date today();

// Standard output: teletype onto the emulated screen while a display host is
// active (a "\n" there moves to the start of the next line), else the
// process's standard output.
void writeText(std::string_view text);

// The host path a DOS path resolves to: the path itself when an entry of
// that exact name exists, else "\" taken as a separator and the case
// fallback applied to every part. A "\" inside a part that exists with the
// "\" in its name stays in it ("art\back\slash.ans": art/back\slash.ans).
std::string hostPath(std::string_view path);
// From now on every path is the host's name exactly as given: no "\"
// separators, no drive letters, no case fallback (conversions, which take
// Linux names from the command line, set this once).
void takeNamesAsGiven(bool asGiven);
// The program's own executable (/proc/self/exe unless overridden for tests).
std::string ownExecutable();
void setOwnExecutable(std::string path);  // "" ends the override

}  // namespace platform::dos
