#include "core/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// A cgroup hierarchy's mount as /proc/self/mountinfo gives it: the
// hierarchy's directory shown at the mount point.
struct CgroupMount {
  std::string root;
  std::string point;
};

bool HasToken(const std::string& list, const std::string& token) {
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');)
    if (item == token) return true;
  return false;
}

// The cgroup2 mount (v2) or the v1 mount that carries the cpu controller.
bool FindMount(const std::string& root, bool v2, CgroupMount* mount) {
  std::ifstream in(root + "/proc/self/mountinfo");
  for (std::string line; std::getline(in, line);) {
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream before(line.substr(0, dash));
    std::istringstream after(line.substr(dash + 3));
    std::string id, parent, device, hierarchyRoot, point, type, source, options;
    if (!(before >> id >> parent >> device >> hierarchyRoot >> point) || !(after >> type >> source >> options))
      continue;
    if (v2 ? type == "cgroup2" : type == "cgroup" && HasToken(options, "cpu")) {
      *mount = {hierarchyRoot, point};
      return true;
    }
  }
  return false;
}

// The process's cgroup path in that hierarchy (from /proc/self/cgroup).
bool FindCgroupPath(const std::string& root, bool v2, std::string* path) {
  std::ifstream in(root + "/proc/self/cgroup");
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    if (v2 ? line.compare(0, first, "0") == 0 && controllers.empty() : HasToken(controllers, "cpu")) {
      *path = line.substr(second + 1);
      return true;
    }
  }
  return false;
}

// The cores one cgroup directory allows, 0 for no limit there.
uint64_t DirectoryLimit(const std::string& directory, bool v2) {
  uint64_t quota = 0;
  uint64_t period = 0;
  if (v2) {
    std::ifstream in(directory + "/cpu.max");
    std::string text;
    if (!(in >> text >> period) || text == "max") return 0;
    std::istringstream(text) >> quota;
  } else {
    int64_t signedQuota = -1;
    std::ifstream(directory + "/cpu.cfs_quota_us") >> signedQuota;
    std::ifstream(directory + "/cpu.cfs_period_us") >> period;
    if (signedQuota <= 0) return 0;
    quota = static_cast<uint64_t>(signedQuota);
  }
  if (quota == 0 || period == 0) return 0;
  return std::max<uint64_t>(1, quota / period + (quota % period != 0));
}

uint64_t HierarchyLimit(const std::string& root, bool v2) {
  CgroupMount mount;
  std::string path;
  if (!FindMount(root, v2, &mount) || !FindCgroupPath(root, v2, &path)) return 0;
  // The part of the path below what the mount shows; a cgroup outside it
  // (another namespace's view) is read at the mount point itself.
  std::string below;
  if (mount.root == "/") {
    below = path;
  } else if (path.compare(0, mount.root.size(), mount.root) == 0 &&
             (path.size() == mount.root.size() || path[mount.root.size()] == '/')) {
    below = path.substr(mount.root.size());
  }
  if (below.find("/..") != std::string::npos) below.clear();
  while (!below.empty() && below.back() == '/') below.pop_back();
  uint64_t lowest = 0;
  // The cgroup and each ancestor up to the mount point: a parent's quota
  // holds its children too.
  for (;;) {
    const uint64_t limit = DirectoryLimit(root + mount.point + below, v2);
    if (limit != 0 && (lowest == 0 || limit < lowest)) lowest = limit;
    if (below.empty()) break;
    below.erase(below.rfind('/'));
  }
  return lowest;
}

unsigned AffinityCores() {
  for (size_t cpus = 1024; cpus <= (size_t{1} << 20); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) break;
    const size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    const int result = sched_getaffinity(0, size, set);
    const int count = result == 0 ? CPU_COUNT_S(size, set) : 0;
    const int error = errno;
    CPU_FREE(set);
    if (result == 0) return static_cast<unsigned>(count);
    if (error != EINVAL) break;  // EINVAL: the kernel's mask is larger
  }
  return std::thread::hardware_concurrency();
}

}  // namespace

unsigned CgroupCpuLimit(const std::string& root) {
  const uint64_t v2 = HierarchyLimit(root, true);
  const uint64_t v1 = HierarchyLimit(root, false);
  uint64_t limit = v2 != 0 && v1 != 0 ? std::min(v2, v1) : std::max(v2, v1);
  limit = std::min<uint64_t>(limit, std::numeric_limits<unsigned>::max());
  return static_cast<unsigned>(limit);
}

unsigned UsableCores() {
  unsigned cores = AffinityCores();
  const unsigned quota = CgroupCpuLimit("");
  if (quota != 0 && (cores == 0 || quota < cores)) cores = quota;
  return std::max(cores, 1u);
}
