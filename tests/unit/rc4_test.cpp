/*
 * Checks RC4 against known cipher texts, its key set-up and its use over several calls. SetKey has
 * to come first, since it fills the state; Crypt then changes the data in place and moves the
 * state on. A state therefore serves one stream, and decrypting needs a new one set up with the
 * same key.
 */
#include "security/rc4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The data is taken by value, so the caller's vector stays as it was. The fresh state on every
// call lets the same function decrypt.
std::vector<uint8_t> Encrypt(const std::vector<uint8_t>& key, std::vector<uint8_t> data) {
  Rc4State state;
  Rc4::SetKey(state, key.data(), key.size());
  Rc4::Crypt(state, data.data(), data.size());
  return data;
}

struct KnownAnswer {
  const char* label;
  std::vector<uint8_t> key;
  std::vector<uint8_t> plain;
  std::vector<uint8_t> cipher;
};

TEST(Rc4, KnownAnswers) {
  const KnownAnswer cases[] = {
      {"text key", Bytes("Key"), Bytes("Plaintext"), {0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}},
      {"text key 2", Bytes("Secret"), Bytes("Attack at dawn"),
       {0x45, 0xA0, 0x1F, 0x64, 0x5F, 0xC3, 0x5B, 0x38, 0x35, 0x52, 0x54, 0x4B, 0x9B, 0xF5}},
      // Key streams of a 40-bit and a 128-bit key (zero plain text).
      {"40-bit key stream",
       {1, 2, 3, 4, 5},
       std::vector<uint8_t>(16, 0),
       {0xB2, 0x39, 0x63, 0x05, 0xF0, 0x3D, 0xC0, 0x27, 0xCC, 0xC3, 0x52, 0x4A, 0x0A, 0x11, 0x18, 0xA8}},
      {"128-bit key stream",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       std::vector<uint8_t>(16, 0),
       {0x9A, 0xC7, 0xCC, 0x9A, 0x60, 0x9D, 0x1E, 0xF7, 0xB2, 0x93, 0x28, 0x99, 0xCD, 0xE4, 0x1B, 0x97}},
  };
  for (const KnownAnswer& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Encrypt(c.key, c.plain), c.cipher);
    EXPECT_EQ(Encrypt(c.key, c.cipher), c.plain);
  }
}

TEST(Rc4, AnEmptyKeyLeavesTheIdentityPermutation) {
  Rc4State state;
  // Non-zero indices show that SetKey resets them even when there is no key to mix in.
  state.i = 7;
  state.j = 9;
  Rc4::SetKey(state, nullptr, 0);
  EXPECT_EQ(state.i, 0u);
  EXPECT_EQ(state.j, 0u);
  for (int k = 0; k < 256; ++k) ASSERT_EQ(state.s[k], k);
}

TEST(Rc4, PiecesContinueTheKeyStream) {
  const std::vector<uint8_t> key = Bytes("a key of some length");
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> whole = Encrypt(key, data);

  Rc4State state;
  Rc4::SetKey(state, key.data(), key.size());
  // The pieces are 1, 3, 7 and so on up to 255 bytes, 502 in all; the next would be 511, and min
  // cuts it to the 498 left. Uneven sizes would expose a state that restarts or skips between
  // calls.
  for (size_t at = 0, piece = 1; at < data.size(); at += piece, piece = piece * 2 + 1)
    Rc4::Crypt(state, data.data() + at, std::min(piece, data.size() - at));
  EXPECT_EQ(data, whole);
}

}  // namespace
