#include "program/conversion_memory.h"
#include <sys/resource.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include "program/process_cgroups.h"

namespace {

// A limit of getrlimit, kNone when there is none.
std::uint64_t resourceLimit(int resource) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return MemoryLimits::kNone;
    return limit.rlim_cur;
}

// The first line of a cgroup file as a number of bytes: kNone for "max", for
// a file that cannot be read or a line that is no number.
std::uint64_t cgroupValue(const std::string& path) {
    const std::string line = cgroupLine(path);
    if (line.empty() || line == "max") return MemoryLimits::kNone;
    std::uint64_t value = 0;
    for (const char c : line) {
        if (c < '0' || c > '9') return MemoryLimits::kNone;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// The room a limit leaves: what is not used yet.
std::uint64_t roomUnder(std::uint64_t limit, std::uint64_t used) {
    if (limit == MemoryLimits::kNone) return MemoryLimits::kNone;
    return limit > used ? limit - used : 0;
}

// The cgroups given (a process's and those above it): the one that leaves
// the least room, when it leaves less than limits has, goes to limits. Its
// limit and use are in the files named max and used; "max" (or no file) is
// none.
void boundByCgroups(MemoryLimits& limits, const std::vector<std::string>& directories, const char* max,
                    const char* used) {
    for (const std::string& directory : directories) {
        const std::uint64_t limit = cgroupValue(directory + max);
        const std::uint64_t current = cgroupValue(directory + used);
        const std::uint64_t use = current == MemoryLimits::kNone ? 0 : current;
        if (roomUnder(limit, use) < roomUnder(limits.cgroup, limits.cgroupUsed)) {
            limits.cgroup = limit;
            limits.cgroupUsed = use;
        }
    }
}

}  // namespace

MemoryLimits readMemoryLimits(const std::string& cgroupRoot) {
    MemoryLimits limits;
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) limits.machine = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    limits.addressSpace = resourceLimit(RLIMIT_AS);
    limits.data = resourceLimit(RLIMIT_DATA);
    // /proc/self/statm: size, resident, shared, text, library, data (+ stack), dirty; in pages.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0, shared = 0, text = 0, library = 0, data = 0;
    if (pageSize > 0 && statm >> size >> resident >> shared >> text >> library >> data) {
        limits.addressSpaceUsed = size * static_cast<std::uint64_t>(pageSize);
        limits.dataUsed = data * static_cast<std::uint64_t>(pageSize);
    }
    // cgroup v2: memory.max; v1: memory.limit_in_bytes under the memory hierarchy.
    const ProcessCgroups cgroups = processCgroups(cgroupRoot, "memory");
    boundByCgroups(limits, cgroups.v2, "memory.max", "memory.current");
    boundByCgroups(limits, cgroups.v1, "memory.limit_in_bytes", "memory.usage_in_bytes");
    return limits;
}

MemoryRoom memoryRoom(const MemoryLimits& limits) {
    MemoryRoom room{limits.machine, "the machine's memory"};
    const auto bound = [&room](std::uint64_t limit, std::uint64_t used, const char* name) {
        const std::uint64_t left = roomUnder(limit, used);
        if (left != MemoryLimits::kNone && (left < room.bytes || room.bytes == 0)) room = {left, name};
    };
    bound(limits.addressSpace, limits.addressSpaceUsed, "the address-space limit (ulimit -v)");
    bound(limits.data, limits.dataUsed, "the data limit (ulimit -d)");
    bound(limits.cgroup, limits.cgroupUsed, "the memory limit of its cgroup");
    return room;
}
