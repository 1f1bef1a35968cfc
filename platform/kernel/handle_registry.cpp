#include "kernel/handle_registry.h"

#include <atomic>

namespace zq::platform {

uintptr_t NewHandleValue(HandleKind kind) {
  static std::atomic<uintptr_t> counter{0};
  const uintptr_t serial = counter.fetch_add(1, std::memory_order_relaxed) + 1;
  return (serial << 4) | static_cast<uintptr_t>(kind);
}

}  // namespace zq::platform
