// Zeroes a secret (a key, a digest, a password's bytes) on every way out of
// a scope, exceptions included.
#pragma once

#include <cstddef>

#include "support/host_memory.h"

class WipeGuard {
 public:
  WipeGuard(void* bytes, size_t n) : bytes_(bytes), n_(n) {}
  WipeGuard(const WipeGuard&) = delete;
  WipeGuard& operator=(const WipeGuard&) = delete;
  ~WipeGuard() { SecureZero(bytes_, n_); }

 private:
  void* bytes_;
  size_t n_;
};
