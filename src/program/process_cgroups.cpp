/*
 * Finds the cgroup directories of the running process by reading /proc/self/cgroup. The unified v2
 * entry and the entry of the one v1 hierarchy that lists the given controller are each expanded,
 * from the process's own cgroup up to the hierarchy's top, under the given mount root. cgroupLine
 * then reads single-line values from files in those directories.
 */
#include "program/process_cgroups.h"
#include <fstream>

namespace {

// The directory of path under base and those of its parents, up to base.
std::vector<std::string> upFrom(const std::string& base, std::string path) {
    std::vector<std::string> directories;
    for (;;) {
        // The root path "/" adds no text, so the top of the hierarchy is base plus a single "/".
        directories.push_back(base + (path == "/" ? "" : path) + "/");
        if (path.empty() || path == "/") return directories;
        const auto slash = path.rfind('/');
        // For base B and path "/a/b", the loop yields "B/a/b/", then "B/a/", then "B/", and stops.
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
}

}  // namespace

ProcessCgroups processCgroups(const std::string& root, const std::string& v1Controller) {
    // "0::/PATH" in cgroup v2, "N:CONTROLLERS:/PATH" in v1 (controllers
    // separated by commas, as "cpu,cpuacct").
    ProcessCgroups cgroups;
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("0::")) {
            // A later matching line replaces an earlier one, in v2 as in v1.
            cgroups.v2 = upFrom(root, line.substr(3));
            continue;
        }
        const auto first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        // Commas around both sides make the match exact: ",cpu,cpuacct," contains ",cpu,", but
        // ",cpuacct," does not.
        const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
        if (controllers.find("," + v1Controller + ",") != std::string::npos)
            cgroups.v1 = upFrom(root + "/" + v1Controller, line.substr(second + 1));
    }
    return cgroups;
}

std::string cgroupLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    // Empty both when the file cannot be opened and when it has no line to read.
    if (!in || !std::getline(in, line)) return {};
    return line;
}
