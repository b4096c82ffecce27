#pragma once
#include <stdexcept>
#include <string>

// A run-time error: ends the program through the crash handler (screen dump,
// message, exit code 1). Used for file errors that no user action explains
// (a failed read or seek on a file that is open) and failed allocations.
[[noreturn]] inline void runtimeError(const std::string& what) {
    throw std::runtime_error(what);
}
