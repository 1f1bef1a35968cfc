// The cores a pool may count on: the affinity mask of the process and the
// CPU quota of its cgroup, read from cgroup trees laid out as the kernel
// shows them.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/compression_pool.h"
#include "core/usable_cores.h"

namespace {

namespace fs = std::filesystem;

// In a mountinfo line the fourth field is the part of the file system that is mounted, the fifth
// is the mount point, and the type follows the lone dash.
const char* const kV2Mount = "30 25 0:27 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
// Version 1 mounts controllers separately, so the CPU hierarchy has to be told apart from the
// tmpfs and memory lines.
const char* const kV1Mounts =
    "36 27 0:32 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"
    "37 36 0:33 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
    "40 36 0:36 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";

struct CgroupCase {
  const char* name;
  std::string mountinfo;
  std::string cgroup;  // /proc/self/cgroup
  std::vector<std::pair<std::string, std::string>> files;  // path under the root, content
  // Whole cores; 0 means that no limit was found.
  unsigned expected;
};

class CgroupLimits : public ::testing::TestWithParam<CgroupCase> {};

TEST_P(CgroupLimits, QuotaInWholeCores) {
  const CgroupCase& c = GetParam();
  const fs::path root = fs::path(ZQ_TEST_OUTPUT_DIR) / (std::string("cgroup-") + c.name);
  // Files left by an interrupted run could otherwise supply a limit that the case does not define.
  fs::remove_all(root);
  fs::create_directories(root / "proc/self");
  // The temporary stream closes at the end of the statement, so the content is on disk before
  // CgroupCpuLimit reads it.
  std::ofstream(root / "proc/self/mountinfo") << c.mountinfo;
  std::ofstream(root / "proc/self/cgroup") << c.cgroup;
  for (const auto& [path, content] : c.files) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << content;
  }
  EXPECT_EQ(CgroupCpuLimit(root.string()), c.expected);
  fs::remove_all(root);
}

// The limit is quota divided by period, rounded up, and the lowest along the path from the root
// counts: 50000/100000 is half a core and gives 1, even under a parent that allows 8. In the
// container case the mount's own root is taken off the cgroup path, so cpu.max is found right at
// the mount point.
const CgroupCase kCases[] = {
    {"V2Unlimited", kV2Mount, "0::/user.slice\n", {{"sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"}}, 0},
    {"V2FourCores", kV2Mount, "0::/job\n", {{"sys/fs/cgroup/job/cpu.max", "400000 100000\n"}}, 4},
    {"V2PartOfACoreRoundsUp", kV2Mount, "0::/job\n", {{"sys/fs/cgroup/job/cpu.max", "150000 100000\n"}}, 2},
    {"V2ParentHoldsTheChild", kV2Mount, "0::/a/b\n",
     {{"sys/fs/cgroup/a/cpu.max", "200000 100000\n"}, {"sys/fs/cgroup/a/b/cpu.max", "max 100000\n"}}, 2},
    {"V2ChildBelowTheParent", kV2Mount, "0::/a/b\n",
     {{"sys/fs/cgroup/a/cpu.max", "800000 100000\n"}, {"sys/fs/cgroup/a/b/cpu.max", "50000 100000\n"}}, 1},
    // In a container the mount shows the container's own cgroup as its root.
    {"V2ContainerView", "30 25 0:27 /docker/abc /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n", "0::/docker/abc\n",
     {{"sys/fs/cgroup/cpu.max", "300000 100000\n"}}, 3},
    {"V1Quota", kV1Mounts, "4:memory:/\n2:cpu,cpuacct:/batch\n",
     {{"sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_quota_us", "250000\n"},
      {"sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_period_us", "100000\n"}}, 3},
    {"V1NoQuota", kV1Mounts, "2:cpu,cpuacct:/\n",
     {{"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
      {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}}, 0},
    {"NoCgroupFiles", "", "", {}, 0},
    {"ZeroPeriodIsNoLimit", kV2Mount, "0::/job\n", {{"sys/fs/cgroup/job/cpu.max", "100000 0\n"}}, 0},
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
INSTANTIATE_TEST_SUITE_P(Table, CgroupLimits, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Restores the thread's affinity mask and ZQ_PDF_THREADS.
class PinnedToOneCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sched_getaffinity(0, sizeof saved_, &saved_), 0);
    // Core 0 may be outside the allowed set, and pinning to a forbidden core fails, so the first
    // permitted one is looked up.
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &saved_)) ++first;
    ASSERT_LT(first, CPU_SETSIZE);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  }
  // Later tests share this process and would otherwise keep running on one core.
  void TearDown() override {
    sched_setaffinity(0, sizeof saved_, &saved_);
    unsetenv("ZQ_PDF_THREADS");
  }
  cpu_set_t saved_;
};

// Zero asks for as many workers as there are usable cores, which the pinning makes 1 on any
// machine. The explicit 3 is not lowered to that number.
TEST_F(PinnedToOneCore, ThreadsZeroStartsOneWorker) {
  EXPECT_EQ(UsableCores(), 1u);
  setenv("ZQ_PDF_THREADS", "0", 1);
  EXPECT_EQ(CompressionThreadsFromEnvironment(), 1u);
  setenv("ZQ_PDF_THREADS", "3", 1);  // a number asked for is given as it is
  EXPECT_EQ(CompressionThreadsFromEnvironment(), 3u);
}

}  // namespace
