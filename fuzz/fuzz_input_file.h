#pragma once
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "platform/dos.h"

// The fuzz input as a file the loader can open: one temporary file, rewritten
// for every input and opened for reading.
inline int openFuzzInput(const std::uint8_t* data, std::size_t size, std::string& fileName) {
    static std::string name = [] {
        char pattern[] = "/tmp/tessary-fuzz-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0) std::abort();
        ::close(fd);
        return std::string(pattern);
    }();
    fileName = name;
    const int out = platform::dos::create(name);
    if (out < 0 || platform::dos::write(out, data, static_cast<int>(size)) != static_cast<int>(size)) std::abort();
    platform::dos::close(out);
    return platform::dos::open(name, platform::dos::Access::Read);
}
