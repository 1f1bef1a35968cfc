// Small DER readers that need no system service.
#pragma once

#include <cstdint>

// Reads one base-128 number of at most four bytes and advances the cursor
// and the remaining length past it.
bool ReadBase128(const uint8_t*& cursor, uint32_t& remaining, uint32_t& value);
