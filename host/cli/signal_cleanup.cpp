#include "host/cli/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace zq::cli {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

char g_path[PATH_MAX];
std::atomic<bool> g_armed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void RemoveAndRaise(int signal) {
  if (g_armed.exchange(false)) ::unlink(g_path);
  // SA_RESETHAND gave the signal its default action back; it is blocked
  // until this handler returns, and then ends the process.
  ::raise(signal);
}

void InstallOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = RemoveAndRaise;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kSignals) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;  // e.g. under nohup
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

bool RemoveOnSignal(const char* path) {
  InstallOnce();
  g_armed.store(false);
  const size_t length = std::strlen(path);
  if (length >= sizeof g_path) return false;
  std::memcpy(g_path, path, length + 1);
  g_armed.store(true);
  return true;
}

void KeepOnSignal() { g_armed.store(false); }

}  // namespace zq::cli
