// HTTP time limits a test may lower, so that a slow server costs it little.
#include <atomic>

#include "platform/testing.h"
#include "testing/hooks.h"

namespace {

std::atomic<UINT> connectLimit{0};
std::atomic<UINT> totalLimit{0};

}  // namespace

extern "C" void ZqTestSetInternetTimeouts(UINT connectMs, UINT totalMs) {
  connectLimit.store(connectMs, std::memory_order_relaxed);
  totalLimit.store(totalMs, std::memory_order_relaxed);
}

namespace zq::platform {

void InternetTimeouts(long* connectMs, long* totalMs) {
  const UINT connect = connectLimit.load(std::memory_order_relaxed);
  const UINT total = totalLimit.load(std::memory_order_relaxed);
  *connectMs = static_cast<long>(connect != 0 ? connect : kDefaultConnectMs);
  *totalMs = static_cast<long>(total != 0 ? total : kDefaultTotalMs);
}

}  // namespace zq::platform
