#include "security/rc4.h"

#include <utility>

namespace Rc4 {

void SetKey(Rc4State& state, const uint8_t* key, size_t length) {
  state.i = 0;
  state.j = 0;
  for (uint32_t k = 0; k < 256; ++k) state.s[k] = static_cast<uint8_t>(k);
  if (length == 0) return;
  uint8_t j = 0;
  for (uint32_t k = 0; k < 256; ++k) {
    j = static_cast<uint8_t>(j + state.s[k] + key[k % length]);
    std::swap(state.s[k], state.s[j]);
  }
}

void Crypt(Rc4State& state, uint8_t* bytes, size_t n) {
  uint8_t i = static_cast<uint8_t>(state.i);
  uint8_t j = static_cast<uint8_t>(state.j);
  uint8_t* s = state.s;
  for (size_t k = 0; k < n; ++k) {
    ++i;
    j = static_cast<uint8_t>(j + s[i]);
    std::swap(s[i], s[j]);
    bytes[k] ^= s[static_cast<uint8_t>(s[i] + s[j])];
  }
  state.i = i;
  state.j = j;
}

}  // namespace Rc4
