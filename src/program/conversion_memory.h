#pragma once
#include <cstdint>
#include <string>

// What a conversion may take of memory: the least room any limit on the
// process leaves. Not the machine's memory alone: a shell's `ulimit -v`
// (address space), `ulimit -d` (data) or a container's cgroup bound it
// first, and a budget past them would let a picture read for minutes before
// its memory runs out.
struct MemoryLimits {
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    std::uint64_t machine = 0;                     // the machine's memory (0: unknown)
    std::uint64_t addressSpace = kNone;            // RLIMIT_AS
    std::uint64_t addressSpaceUsed = 0;            // the process's address space now
    std::uint64_t data = kNone;                    // RLIMIT_DATA
    std::uint64_t dataUsed = 0;                    // its data and stack now
    std::uint64_t cgroup = kNone;                  // the limit of its cgroup, or one above, that leaves least room
    std::uint64_t cgroupUsed = 0;                  // what that cgroup uses now
};

// The limits as the system gives them to this process. cgroupRoot is where
// the cgroup hierarchies are mounted (v2 there, memory.max and
// memory.current; v1 under its "memory", memory.limit_in_bytes and
// memory.usage_in_bytes); the process's own cgroups are read from
// /proc/self/cgroup.
MemoryLimits readMemoryLimits(const std::string& cgroupRoot = "/sys/fs/cgroup");

// The room the limits leave, and which limit it is, in words for the user:
// "the machine's memory", "the address-space limit (ulimit -v)", "the data
// limit (ulimit -d)" or "the memory limit of its cgroup".
struct MemoryRoom {
    std::uint64_t bytes = 0;
    std::string limit;
};
MemoryRoom memoryRoom(const MemoryLimits& limits);
