// The processors a conversion's workers may use: the affinity mask, bounded
// by the CPU quota of the process's cgroups (laid out in a directory here).
#include "program/conversion_processors.h"
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include "temporary_directory.h"

namespace {

namespace fs = std::filesystem;

// The directory of the process's own cgroup under root, in the v2 hierarchy
// ("0::/PATH") or the v1 hierarchy of the cpu controller.
fs::path ownCgroup(const fs::path& root, bool v2) {
    std::ifstream cgroups("/proc/self/cgroup");
    std::string line, path;
    bool found = false;
    while (std::getline(cgroups, line)) {
        const auto first = line.find(':'), second = line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
        if (v2 ? line.starts_with("0::") : controllers.find(",cpu,") != std::string::npos) {
            path = line.substr(second + 1);
            found = true;
        }
    }
    if (!found) return {};
    const fs::path base = v2 ? root : root / "cpu";
    return path == "/" || path.empty() ? base : base / path.substr(1);
}

void put(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
}

// The affinity mask as the process has it: a process limited to one
// processor (taskset -c 0) starts one worker.
TEST(ConversionProcessors, TheAffinityMaskCounts) {
    TemporaryDirectory root;  // no cgroup files: no quota
    cpu_set_t mask;
    ASSERT_EQ(::sched_getaffinity(0, sizeof mask, &mask), 0);
    EXPECT_EQ(usableProcessors(root.path.string()), CPU_COUNT(&mask));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &mask)) {
                CPU_SET(cpu, &one);
                break;
            }
        if (::sched_setaffinity(0, sizeof one, &one) != 0) ::_exit(10);
        ::_exit(usableProcessors(root.path.string()) == 1 ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A quota rounds up to whole processors, the tightest of the cgroup and
// those above it counts, "max" or -1 is none, and the affinity mask still
// bounds a larger quota.
TEST(ConversionProcessors, TheCgroupQuotaBoundsThem) {
    cpu_set_t mask;
    ASSERT_EQ(::sched_getaffinity(0, sizeof mask, &mask), 0);
    const int affinity = CPU_COUNT(&mask);
    for (const bool v2 : {true, false}) {
        SCOPED_TRACE(v2 ? "cgroup v2" : "cgroup v1");
        TemporaryDirectory root;
        const fs::path own = ownCgroup(root.path, v2);
        if (own.empty()) continue;  // the process is in no such hierarchy
        const auto quota = [&](const fs::path& cgroup, long long microseconds, long long period) {
            if (v2) {
                put(cgroup / "cpu.max", (microseconds < 0 ? std::string("max") : std::to_string(microseconds)) + " " +
                                            std::to_string(period));
            } else {
                put(cgroup / "cpu.cfs_quota_us", std::to_string(microseconds));
                put(cgroup / "cpu.cfs_period_us", std::to_string(period));
            }
        };
        quota(own, -1, 100000);
        EXPECT_EQ(usableProcessors(root.path.string()), affinity) << "no quota";
        quota(own, 50000, 100000);
        EXPECT_EQ(usableProcessors(root.path.string()), 1) << "half a processor's time";
        quota(own, 150000, 100000);
        EXPECT_EQ(usableProcessors(root.path.string()), std::min(affinity, 2)) << "one and a half";
        quota(own, 6400000, 100000);
        EXPECT_EQ(usableProcessors(root.path.string()), affinity) << "64 processors' time";
        const fs::path top = v2 ? root.path : root.path / "cpu";
        if (own != top) {
            quota(top, 100000, 100000);
            EXPECT_EQ(usableProcessors(root.path.string()), 1) << "the one above gives less";
        }
    }
}

}  // namespace
