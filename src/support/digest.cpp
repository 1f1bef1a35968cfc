#include "support/digest.h"

#include <bit>
#include <cstring>

#include "support/host_memory.h"

namespace {

constexpr uint32_t Rotl(uint32_t x, unsigned n) { return (x << n) | (x >> (32u - n)); }

uint32_t LoadLe32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

uint32_t LoadBe32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  return v;
}

// ---- MD5 (RFC 1321) ----------------------------------------------------------

constexpr uint32_t kMd5Sine[64] = {
    0xd76aa478u, 0xe8c7b756u, 0x242070dbu, 0xc1bdceeeu, 0xf57c0fafu, 0x4787c62au, 0xa8304613u, 0xfd469501u,
    0x698098d8u, 0x8b44f7afu, 0xffff5bb1u, 0x895cd7beu, 0x6b901122u, 0xfd987193u, 0xa679438eu, 0x49b40821u,
    0xf61e2562u, 0xc040b340u, 0x265e5a51u, 0xe9b6c7aau, 0xd62f105du, 0x02441453u, 0xd8a1e681u, 0xe7d3fbc8u,
    0x21e1cde6u, 0xc33707d6u, 0xf4d50d87u, 0x455a14edu, 0xa9e3e905u, 0xfcefa3f8u, 0x676f02d9u, 0x8d2a4c8au,
    0xfffa3942u, 0x8771f681u, 0x6d9d6122u, 0xfde5380cu, 0xa4beea44u, 0x4bdecfa9u, 0xf6bb4b60u, 0xbebfbc70u,
    0x289b7ec6u, 0xeaa127fau, 0xd4ef3085u, 0x04881d05u, 0xd9d4d039u, 0xe6db99e5u, 0x1fa27cf8u, 0xc4ac5665u,
    0xf4292244u, 0x432aff97u, 0xab9423a7u, 0xfc93a039u, 0x655b59c3u, 0x8f0ccc92u, 0xffeff47du, 0x85845dd1u,
    0x6fa87e4fu, 0xfe2ce6e0u, 0xa3014314u, 0x4e0811a1u, 0xf7537e82u, 0xbd3af235u, 0x2ad7d2bbu, 0xeb86d391u,
};

constexpr unsigned kMd5Shift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void Md5Transform(uint32_t* state, const uint8_t* block) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLe32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  // One step: a = b + ((a + f(b,c,d) + x[k] + t[i]) <<< s), then rotate roles.
  auto step = [&](uint32_t f, int i, int k, unsigned s) {
    const uint32_t t = a + f + x[k] + kMd5Sine[i];
    a = d;
    d = c;
    c = b;
    b = b + Rotl(t, s);
  };
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) step((b & c) | (~b & d), i, i, kMd5Shift[0][i & 3]);
#pragma GCC unroll 16
  for (int i = 16; i < 32; ++i) step((b & d) | (c & ~d), i, (5 * i + 1) & 15, kMd5Shift[1][i & 3]);
#pragma GCC unroll 16
  for (int i = 32; i < 48; ++i) step(b ^ c ^ d, i, (3 * i + 5) & 15, kMd5Shift[2][i & 3]);
#pragma GCC unroll 16
  for (int i = 48; i < 64; ++i) step(c ^ (b | ~d), i, (7 * i) & 15, kMd5Shift[3][i & 3]);

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  SecureZero(x, sizeof x);
}

// ---- SHA-1 (FIPS 180-4) ------------------------------------------------------

void Sha1Transform(uint32_t* state, const uint8_t* block) {
  // The schedule is kept as a rolling window of 16 words.
  uint32_t w[16];
  for (int i = 0; i < 16; ++i) w[i] = LoadBe32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

  auto schedule = [&](int t) -> uint32_t {
    if (t < 16) return w[t];
    const uint32_t v = Rotl(w[(t - 3) & 15] ^ w[(t - 8) & 15] ^ w[(t - 14) & 15] ^ w[t & 15], 1);
    w[t & 15] = v;
    return v;
  };
  auto step = [&](uint32_t f, uint32_t k, int t) {
    const uint32_t temp = Rotl(a, 5) + f + e + k + schedule(t);
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = temp;
  };
#pragma GCC unroll 20
  for (int t = 0; t < 20; ++t) step((b & c) | (~b & d), 0x5a827999u, t);
#pragma GCC unroll 20
  for (int t = 20; t < 40; ++t) step(b ^ c ^ d, 0x6ed9eba1u, t);
#pragma GCC unroll 20
  for (int t = 40; t < 60; ++t) step((b & c) | (b & d) | (c & d), 0x8f1bbcdcu, t);
#pragma GCC unroll 20
  for (int t = 60; t < 80; ++t) step(b ^ c ^ d, 0xca62c1d6u, t);

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  SecureZero(w, sizeof w);
}

}  // namespace

DigestContext::DigestContext(Algorithm algorithm)
    : block_{},
      state_{},
      bitCount_(0),
      pending_(0),
      outputWords_(algorithm == kSha1 ? 5u : 4u),
      transform_(algorithm == kSha1 ? &Sha1Transform : &Md5Transform),
      algorithm_(algorithm == kSha1 ? kSha1 : kMd5),
      status_(kOk),
      finished_(0) {
  Reset();
}

DigestContext::~DigestContext() { SecureZero(this, sizeof *this); }

void DigestContext::Reset() {
  std::memset(block_, 0, sizeof block_);
  std::memset(state_, 0, sizeof state_);
  bitCount_ = 0;
  pending_ = 0;
  status_ = kOk;
  finished_ = 0;
  state_[0] = 0x67452301u;
  state_[1] = 0xefcdab89u;
  state_[2] = 0x98badcfeu;
  state_[3] = 0x10325476u;
  if (algorithm_ == kSha1) state_[4] = 0xc3d2e1f0u;
}

void DigestContext::Absorb(const uint8_t* bytes, uint32_t length) {
  if (pending_ != 0) {
    const uint32_t take = length < 64 - pending_ ? length : 64 - pending_;
    std::memcpy(block_ + pending_, bytes, take);
    pending_ += take;
    bytes += take;
    length -= take;
    if (pending_ < 64) return;
    transform_(state_, block_);
    pending_ = 0;
  }
  // Whole pieces are compressed straight from the caller's bytes.
  for (; length >= 64; bytes += 64, length -= 64) transform_(state_, bytes);
  if (length != 0) {
    std::memcpy(block_, bytes, length);
    pending_ = length;
  }
}

uint32_t DigestContext::Update(const void* bytes, uint32_t length) {
  if (length == 0 || status_ != kOk) return status_;
  if (bytes == nullptr) return status_ = kNullArgument;
  if (finished_) Reset();
  if (transform_ == nullptr) return status_ = kFailure;
  const uint64_t bits = static_cast<uint64_t>(length) * 8u;
  if (bitCount_ > UINT64_MAX - bits) return status_ = kLengthOverflow;
  bitCount_ += bits;
  Absorb(static_cast<const uint8_t*>(bytes), length);
  return status_;
}

uint32_t DigestContext::Final(uint8_t* output) {
  if (status_ == kOk && output == nullptr) status_ = kNullArgument;
  if (status_ != kOk) {
    finished_ = 1;
    return status_;
  }
  if (finished_) Reset();
  if (transform_ == nullptr) {
    finished_ = 1;
    return status_ = kFailure;
  }

  const uint64_t messageBits = bitCount_;
  static constexpr uint8_t kPadding[64] = {0x80};
  Absorb(kPadding, pending_ < 56 ? 56 - pending_ : 120 - pending_);
  // pending_ is 56 now: the length fills the last 8 bytes of the block.
  for (int i = 0; i < 8; ++i) {
    const unsigned shift = algorithm_ == kSha1 ? 8u * (7u - i) : 8u * i;
    block_[56 + i] = static_cast<uint8_t>(messageBits >> shift);
  }
  transform_(state_, block_);
  pending_ = 0;
  std::memset(block_, 0, sizeof block_);
  bitCount_ = 0;

  for (uint32_t i = 0; i < outputWords_; ++i) {
    const uint32_t word = state_[i];
    for (int j = 0; j < 4; ++j) {
      const unsigned shift = algorithm_ == kSha1 ? 8u * (3u - j) : 8u * j;
      output[4 * i + j] = static_cast<uint8_t>(word >> shift);
    }
  }
  finished_ = 1;
  return status_;
}

uint32_t DigestContext::Compute(uint8_t* output, const void* bytes, uint32_t length) {
  Reset();
  Update(bytes, length);
  return Final(output);
}

uint32_t Md5(uint8_t output[16], const void* bytes, uint32_t length) {
  DigestContext context(DigestContext::kMd5);
  return context.Compute(output, bytes, length);
}

uint32_t Sha1(uint8_t output[20], const void* bytes, uint32_t length) {
  DigestContext context(DigestContext::kSha1);
  return context.Compute(output, bytes, length);
}
