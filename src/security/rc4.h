// The filter's own RC4, used when no cryptographic provider can be had. It
// gives the same bytes as the provider's.
#pragma once

#include <cstddef>
#include <cstdint>

struct Rc4State {
  uint32_t i = 0;
  uint32_t j = 0;
  uint8_t s[256];
};

namespace Rc4 {

// The key schedule; a key of length 0 leaves the identity permutation.
void SetKey(Rc4State& state, const uint8_t* key, size_t length);
// XORs the bytes with the key stream, in place.
void Crypt(Rc4State& state, uint8_t* bytes, size_t n);

}  // namespace Rc4
