#include "host/cli/signal_cleanup.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

int MakeTemporaryFile(std::string& pattern) {
  InstallOnce();
  // A path the system can create is shorter than PATH_MAX.
  if (pattern.size() >= sizeof g_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  sigset_t signals;
  sigset_t before;
  sigemptyset(&signals);
  for (int signal : kSignals) sigaddset(&signals, signal);
  pthread_sigmask(SIG_BLOCK, &signals, &before);
  g_armed.store(false);
  const int fd = ::mkstemp(pattern.data());
  const int error = errno;
  if (fd >= 0) {
    std::memcpy(g_path, pattern.c_str(), pattern.size() + 1);
    g_armed.store(true);
  }
  // A signal that came meanwhile is taken here, with the path known.
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return fd;
}

void KeepOnSignal() { g_armed.store(false); }

}  // namespace zq::cli
