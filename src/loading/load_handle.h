#pragma once
#include <stdexcept>
#include <string>

struct LoadContext;

// Reading the file of a load (LoadContext::handle).

// A read, seek or length of the load file that failed (an I/O error, a
// file cut meanwhile): the load stops, says why, and the editor goes on.
struct LoadFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Throws LoadFileError: what failed and the system's reason ("read error:
// Input/output error").
[[noreturn]] void loadFileError(const std::string& what);

// Reads up to count bytes from the load file at its current offset; answers
// how many came (fewer at the end of the file). A failed read is a
// LoadFileError.
int readLoadBytes(const LoadContext& load, void* buffer, int count);
// Length of the load file, and moving to an offset in it; failures are
// LoadFileErrors. openFileSize is the length of any open handle, the same way.
long loadFileSize(const LoadContext& load);
long openFileSize(int handle);
void seekLoadFile(const LoadContext& load, long offset);
