#include "program/conversion_processors.h"
#include <sched.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include "program/process_cgroups.h"

namespace {

// The processors of the affinity mask (the processors on line when it
// cannot be read).
int affinityProcessors() {
#ifdef __EMSCRIPTEN__
    return 1;  // the browser page converts nothing in threads
#else
    const long configured = std::max(1L, ::sysconf(_SC_NPROCESSORS_CONF));
    for (long size = std::max(configured, 1024L); size <= (1L << 20); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(static_cast<int>(size));
        if (!set) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(static_cast<int>(size));
        const bool read = ::sched_getaffinity(0, bytes, set) == 0;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (read) return std::max(count, 1);
        if (errno != EINVAL) break;  // EINVAL: a mask larger than the set
    }
    return static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
#endif
}

// Whole processors for quota microseconds of every period (rounded up);
// 0 when there is no quota.
int quotaProcessors(long long quota, long long period) {
    if (quota <= 0 || period <= 0) return 0;
    return static_cast<int>(std::min<long long>((quota + period - 1) / period, 1 << 20));
}

// The fewest processors any of the cgroups' quotas gives (0: none limits).
int leastQuota(const ProcessCgroups& cgroups) {
    int least = 0;
    const auto take = [&least](int processors) {
        if (processors > 0 && (least == 0 || processors < least)) least = processors;
    };
    for (const std::string& directory : cgroups.v2) {
        std::istringstream line(cgroupLine(directory + "cpu.max"));
        std::string quota;
        long long period = 0;
        if (line >> quota >> period && quota != "max") take(quotaProcessors(std::atoll(quota.c_str()), period));
    }
    for (const std::string& directory : cgroups.v1) {
        const std::string quota = cgroupLine(directory + "cpu.cfs_quota_us");
        const std::string period = cgroupLine(directory + "cpu.cfs_period_us");
        if (!quota.empty() && !period.empty()) take(quotaProcessors(std::atoll(quota.c_str()), std::atoll(period.c_str())));
    }
    return least;
}

}  // namespace

int usableProcessors(const std::string& cgroupRoot) {
    int processors = affinityProcessors();
    const int quota = leastQuota(processCgroups(cgroupRoot, "cpu"));
    if (quota > 0) processors = std::min(processors, quota);
    return std::max(processors, 1);
}
