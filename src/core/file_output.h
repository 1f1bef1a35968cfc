// Writing whole byte ranges to the output file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// Writes all n bytes (in chunks the system call accepts). On failure raises
// `errorCode` when it is non-zero, else answers false.
bool WriteAllToFile(HANDLE file, const void* bytes, uint64_t n, int32_t errorCode);
