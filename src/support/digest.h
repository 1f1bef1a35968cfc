// MD5 (RFC 1321) and SHA-1 (FIPS 180) computed by the filter itself.
#pragma once

#include <cstdint>

class DigestContext {
 public:
  enum Algorithm : uint32_t { kMd5 = 3, kSha1 = 4 };
  enum Status : uint32_t { kOk = 0, kNullArgument = 1, kLengthOverflow = 2, kFailure = 3 };

  explicit DigestContext(Algorithm algorithm = kMd5);
  DigestContext(const DigestContext&) = delete;
  DigestContext& operator=(const DigestContext&) = delete;
  ~DigestContext();  // wipes the whole record

  void Reset();
  uint32_t Update(const void* bytes, uint32_t length);
  // Writes 16 (MD5) or 20 (SHA-1) bytes.
  uint32_t Final(uint8_t* output);
  uint32_t Compute(uint8_t* output, const void* bytes, uint32_t length);

  uint32_t status() const { return status_; }
  uint32_t output_bytes() const { return outputWords_ * 4; }

 private:
  using Transform = void (*)(uint32_t* state, const uint8_t* block);

  // Feeds bytes to the block and the transform, without the checks of Update.
  void Absorb(const uint8_t* bytes, uint32_t length);

  uint8_t block_[64];
  uint32_t state_[8];
  uint64_t bitCount_;
  uint32_t pending_;
  uint32_t outputWords_;
  Transform transform_;
  uint32_t algorithm_;
  uint32_t status_;
  uint32_t finished_;
};

uint32_t Md5(uint8_t output[16], const void* bytes, uint32_t length);
uint32_t Sha1(uint8_t output[20], const void* bytes, uint32_t length);
