// The room a conversion takes its memory budget from: the least any limit on
// the process leaves, and the name of that limit.
#include "program/conversion_memory.h"
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include "temporary_directory.h"

namespace {

namespace fs = std::filesystem;
// One mebibyte, 1 << 20 = 1048576 bytes; the shift fits easily in an int before it widens to 64
// bits.
constexpr std::uint64_t kMiB = 1 << 20;
// The value MemoryLimits uses for "no limit"; the cgroup tests below write it to their files as
// "max".
constexpr std::uint64_t kNone = MemoryLimits::kNone;

TEST(ConversionMemory, TheLeastRoomOfAnyLimitIsTakenAndNamed) {
    struct Case {
        const char* name;
        MemoryLimits limits;
        std::uint64_t bytes;
        const char* limit;
    };
    // Each braced list fills MemoryLimits in field order: machine memory, then the address-space,
    // data and cgroup limits, each followed by what is used of it. The expected room is each limit
    // less its use, and the least wins. In "the least of three", 4096-96=4000, 3000-50=2950 and
    // 8192-0=8192 are set against the machine's 16384, so the data limit gives 2950. A machine of
    // 0 counts as no limit. Use above a limit (100-120) gives 0, not a wrapped unsigned value.
    const Case cases[] = {
        {"the machine alone", {16384 * kMiB}, 16384 * kMiB, "the machine's memory"},
        {"ulimit -v, less what the process maps",
         {16384 * kMiB, 1953 * kMiB, 153 * kMiB}, 1800 * kMiB, "the address-space limit (ulimit -v)"},
        {"ulimit -d", {16384 * kMiB, kNone, 0, 900 * kMiB, 100 * kMiB}, 800 * kMiB, "the data limit (ulimit -d)"},
        {"a cgroup",
         {16384 * kMiB, kNone, 0, kNone, 0, 1024 * kMiB, 24 * kMiB}, 1000 * kMiB,
         "the memory limit of its cgroup"},
        {"the least of three",
         {16384 * kMiB, 4096 * kMiB, 96 * kMiB, 3000 * kMiB, 50 * kMiB, 8192 * kMiB, 0}, 2950 * kMiB,
         "the data limit (ulimit -d)"},
        {"a limit above the machine's memory", {2048 * kMiB, 8192 * kMiB, 10 * kMiB}, 2048 * kMiB,
         "the machine's memory"},
        {"a limit already used up", {2048 * kMiB, 100 * kMiB, 120 * kMiB}, 0, "the address-space limit (ulimit -v)"},
        {"the machine unknown", {0, 1024 * kMiB, 24 * kMiB}, 1000 * kMiB, "the address-space limit (ulimit -v)"},
    };
    for (const Case& c : cases) {
        // Tags each failure with the case's name, since all cases share one test.
        SCOPED_TRACE(c.name);
        const MemoryRoom room = memoryRoom(c.limits);
        EXPECT_EQ(room.bytes, c.bytes);
        EXPECT_EQ(room.limit, c.limit);
    }
}

// The cgroups of the process and those above them, under hierarchies laid
// out in a directory: v2 (memory.max) and, where the process is in one, v1
// (memory.limit_in_bytes); the one that leaves the least room counts; "max"
// is none.
TEST(ConversionMemory, TheCgroupLimitIsTheTightestOfItsCgroupsAndThoseAbove) {
    // Reads the test process's real cgroup paths: "0::PATH" for v2, and for v1 the text after
    // ":memory:", which is 8 characters long. Without a v2 line, the v2 path stays "/".
    std::ifstream cgroups("/proc/self/cgroup");
    std::string line, own = "/", ownV1;
    while (std::getline(cgroups, line)) {
        if (line.starts_with("0::") && line.size() > 3) own = line.substr(3);
        if (const auto at = line.find(":memory:"); at != std::string::npos) ownV1 = line.substr(at + 8);
    }
    TemporaryDirectory root;
    // Maps a cgroup path into the temporary tree. The leading slash is dropped because joining an
    // absolute path with / would replace the base. "/" and "" map to the base itself.
    const auto under = [](const fs::path& base, const std::string& path) {
        return path == "/" || path.empty() ? base : base / path.substr(1);
    };
    const fs::path leaf = under(root.path, own);
    fs::create_directories(leaf);
    const auto put = [](const fs::path& file, std::uint64_t value) {
        std::ofstream(file) << (value == kNone ? std::string("max") : std::to_string(value)) << "\n";
    };
    put(leaf / "memory.max", kNone);
    put(leaf / "memory.current", 1000);
    // "max" means no limit, whatever memory.current says.
    EXPECT_EQ(readMemoryLimits(root.path.string()).cgroup, kNone);

    put(leaf / "memory.max", 512 * kMiB);
    put(leaf / "memory.current", 12 * kMiB);
    MemoryLimits limits = readMemoryLimits(root.path.string());
    EXPECT_EQ(limits.cgroup, 512 * kMiB);
    EXPECT_EQ(limits.cgroupUsed, 12 * kMiB);
    EXPECT_EQ(memoryRoom(limits).limit, "the memory limit of its cgroup");
    // A cgroup above exists only when the process's own cgroup is not the root. Its 256-200=56 MiB
    // of room is less than the leaf's 512-12=500, so its limit is reported. Its file is then
    // removed, so the v1 checks below compete only with the leaf's 512.
    if (leaf != root.path) {
        put(root.path / "memory.max", 256 * kMiB);
        put(root.path / "memory.current", 200 * kMiB);
        EXPECT_EQ(readMemoryLimits(root.path.string()).cgroup, 256 * kMiB) << "the one above leaves less room";
        fs::remove(root.path / "memory.max");
    }
    if (!ownV1.empty()) {
        const fs::path v1 = under(root.path / "memory", ownV1);
        fs::create_directories(v1);
        put(v1 / "memory.limit_in_bytes", 9223372036854771712ull);  // v1's "no limit"
        put(v1 / "memory.usage_in_bytes", 1 * kMiB);
        // v1's "no limit" must not override the v2 limit of 512 MiB.
        EXPECT_EQ(readMemoryLimits(root.path.string()).cgroup, 512 * kMiB);
        put(v1 / "memory.limit_in_bytes", 300 * kMiB);
        limits = readMemoryLimits(root.path.string());
        // The v1 room of 300-1=299 MiB is less than v2's 500, so v1's limit and its usage are
        // taken together.
        EXPECT_EQ(limits.cgroup, 300 * kMiB);
        EXPECT_EQ(limits.cgroupUsed, 1 * kMiB);
    }
}

// The process's own limits as getrlimit and /proc give them (in a child,
// whose lowered limits go with it).
TEST(ConversionMemory, TheProcessLimitsAreRead) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory: no address-space limit fits it";
#endif
    // The use measured here, before forking, sets the child's limits above what the process
    // already uses.
    const MemoryLimits before = readMemoryLimits();
    EXPECT_GT(before.addressSpaceUsed, 0u);
    EXPECT_GT(before.dataUsed, 0u);
    // The limits are lowered only in a child, so the test process keeps its own. The child reports
    // through exit codes 10 to 12 and uses _exit so that nothing of the parent's runs again in it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The data limit leaves about 256 MiB against the address space's 512, so it should be
        // named. That holds unless a real cgroup leaves under 300 MiB.
        const rlim_t room = before.addressSpaceUsed + 512 * kMiB, data = before.dataUsed + 256 * kMiB;
        const rlimit addressSpace{room, RLIM_INFINITY}, dataLimit{data, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &addressSpace) != 0 || ::setrlimit(RLIMIT_DATA, &dataLimit) != 0) ::_exit(10);
        const MemoryLimits limits = readMemoryLimits();
        if (limits.addressSpace != room || limits.data != data) ::_exit(11);
        const bool cgroupTighter = limits.cgroup != kNone && limits.cgroup - limits.cgroupUsed < 300 * kMiB;
        if (!cgroupTighter && memoryRoom(limits).limit != "the data limit (ulimit -d)") ::_exit(12);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A signal-killed or nonzero-exit child fails here; the code tells which check failed.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
