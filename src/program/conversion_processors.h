#pragma once
#include <string>

// How many processors a conversion's workers may keep busy: the processors
// the process may run on (its affinity mask, as `taskset` sets it), fewer
// where its cgroup's CPU quota gives less time (cgroup v2 cpu.max "QUOTA
// PERIOD", v1 cpu.cfs_quota_us and cpu.cfs_period_us under the cpu
// hierarchy; the quota of the cgroup or of one above it that gives least,
// rounded up to whole processors). At least 1. cgroupRoot is where the
// cgroup hierarchies are mounted.
int usableProcessors(const std::string& cgroupRoot = "/sys/fs/cgroup");
