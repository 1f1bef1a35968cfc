#include "support/error.h"

#include <new>

namespace {

// The out-of-memory exception with the text the host's runtime would give it.
class BadAllocation : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "bad allocation"; }
};

}  // namespace

void RaiseError(int32_t code) { throw vk::exception(code); }

void ThrowBadAlloc() { throw BadAllocation(); }
