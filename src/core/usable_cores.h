// How many cores this process may actually run on: a process pinned with an
// affinity mask, or held to a CPU quota by its cgroup, runs slower with more
// busy threads than that.
#pragma once

#include <string>

// The cores of the affinity mask, lowered to the cgroup CPU quota where one
// is set; at least 1.
unsigned UsableCores();

// The cgroup CPU quota of this process in whole cores (rounded up, at least
// 1), 0 when none is set; the lowest over the process's cgroup and its
// ancestors, cgroup v2 (cpu.max) or v1 (cpu.cfs_quota_us). `root` is put
// before /proc and the mount points read (empty for the running system).
unsigned CgroupCpuLimit(const std::string& root);
