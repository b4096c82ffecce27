#pragma once
#include <string>
#include <vector>

// The cgroups this process is in (read from /proc/self/cgroup), as
// directories under root, where the hierarchies are mounted: each
// hierarchy's own cgroup of the process first, then those above it up to
// the hierarchy's top. v2 is the unified hierarchy at root itself; v1 the
// hierarchy of one controller, at root/CONTROLLER ("memory", "cpu").
struct ProcessCgroups {
    std::vector<std::string> v2, v1;  // each ending in "/"
};
ProcessCgroups processCgroups(const std::string& root, const std::string& v1Controller);

// The first line of a cgroup file; empty when it cannot be read.
std::string cgroupLine(const std::string& path);
