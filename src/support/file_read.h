// Reading exact byte counts from a file handle.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Reads `count` bytes (in pieces the system call accepts). A count of 0
// succeeds at once; the invalid handle or a null buffer fails. A short read
// succeeds only when `bytesRead` is given (it receives the bytes read). On
// failure a non-zero `errorCode` is raised, else the answer is false.
bool ReadFileExact(HANDLE file, void* buffer, uint64_t count, int32_t errorCode, uint64_t* bytesRead = nullptr);
