// The filter's one exception type and the codes it carries.
#pragma once

#include <cstdint>
#include <exception>

namespace vk {

// A standard exception plus a 32-bit error code; no message of its own.
class exception : public std::exception {
 public:
  explicit exception(int32_t code) noexcept : code_(code) {}
  int32_t code() const noexcept { return code_; }

 private:
  int32_t code_;
};

// Deleter of the shared byte arrays (array new).
struct array_deleter {
  void operator()(uint8_t* bytes) const noexcept { delete[] bytes; }
};

}  // namespace vk

// Codes carried by vk::exception; a code reaches the host as the status.
enum ErrorCode : int32_t {
  kErrorNoPages = 1,
  kErrorMalformed = 2,
  kErrorNoMemory = 3,
  kErrorRead = 4,
  kErrorWrite = 5,
  kErrorInternal = 9,
  kErrorEmbedding = 13,
  kErrorSigning = 14,
  kErrorTimestamp = 15,
  kErrorSystemException = 4096,
};

[[noreturn]] void RaiseError(int32_t code);

// The standard out-of-memory exception; reported as status 3.
[[noreturn]] void ThrowBadAlloc();
