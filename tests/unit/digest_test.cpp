#include "support/digest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Hex(const uint8_t* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 15]);
  }
  return text;
}

// Deterministic filler for the block-boundary lengths.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

std::vector<uint8_t> Text(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

struct Vector {
  const char* name;
  std::vector<uint8_t> message;
  const char* md5;
  const char* sha1;
};

// The published vectors, and lengths around the padding boundary (one or two
// final blocks), with digests computed independently.
const std::vector<Vector>& Vectors() {
  static const std::vector<Vector> vectors = {
      {"empty", {}, "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", Text("abc"), "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"two_block_text", Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
       "8215ef0796a20bcaaae116d3876c664a", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"long_text",
       Text("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopq"
            "rstnopqrstu"),
       "03dd8807a93175fb062dfb55dc7d359c", "a49b2446a02c645bf419f995b67091253a04a259"},
      {"pattern55", Pattern(55), "52c0e574e1198de5fe3f8f11440dcb1b", "ddf57317ef34bfee3b6df83d359098930eb278bc"},
      {"pattern56", Pattern(56), "46c9907fc908ee68b1e7b8e71286a518", "a0d492bb0fc889d0eca3bc137066ab6f4f74f369"},
      {"pattern63", Pattern(63), "a62f6d59e837867693f042f5b8f5a236", "c55856749bef509bdfe6bfebfc7bf4e793e82132"},
      {"pattern64", Pattern(64), "7160b8fb5e9e4023d549c3971fbaeead", "bede92be29c3874e1b54ddc77988d606fc857a8e"},
      {"pattern65", Pattern(65), "70bd662e7aefbda85a0f7244167b7897", "b05a80522b053d6dc7e0a517d0e70212c7dad11f"},
      {"pattern1000", Pattern(1000), "10046f077f2082ac19676b8079f1cb1a", "4231a8a50a10fa9758db8ec71fdef855b751048a"},
      {"million_a", std::vector<uint8_t>(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
       "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  return vectors;
}

std::string OneShot(DigestContext::Algorithm algorithm, const std::vector<uint8_t>& message) {
  uint8_t out[20];
  const uint32_t length = static_cast<uint32_t>(message.size());
  const uint32_t status = algorithm == DigestContext::kMd5 ? Md5(out, message.data(), length)
                                                           : Sha1(out, message.data(), length);
  EXPECT_EQ(status, 0u);
  return Hex(out, algorithm == DigestContext::kMd5 ? 16 : 20);
}

// Feeds the message in pieces of `piece` bytes.
std::string Pieces(DigestContext::Algorithm algorithm, const std::vector<uint8_t>& message, size_t piece) {
  DigestContext context(algorithm);
  for (size_t at = 0; at < message.size(); at += piece) {
    const size_t n = std::min(piece, message.size() - at);
    EXPECT_EQ(context.Update(message.data() + at, static_cast<uint32_t>(n)), 0u);
  }
  uint8_t out[20];
  EXPECT_EQ(context.Final(out), 0u);
  return Hex(out, context.output_bytes());
}

TEST(Digest, PublishedAndBoundaryVectors) {
  for (const Vector& v : Vectors()) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(OneShot(DigestContext::kMd5, v.message), v.md5);
    EXPECT_EQ(OneShot(DigestContext::kSha1, v.message), v.sha1);
  }
}

TEST(Digest, PiecewiseUpdatesMatchOneUpdate) {
  for (const Vector& v : Vectors()) {
    if (v.message.size() > 100000) continue;  // the one-byte feed of a megabyte adds nothing
    for (size_t piece : {size_t{1}, size_t{63}, size_t{64}}) {
      SCOPED_TRACE(std::string(v.name) + " in pieces of " + std::to_string(piece));
      EXPECT_EQ(Pieces(DigestContext::kMd5, v.message, piece), v.md5);
      EXPECT_EQ(Pieces(DigestContext::kSha1, v.message, piece), v.sha1);
    }
  }
}

TEST(Digest, UnalignedInputAndMixedPieces) {
  // Whole blocks are compressed from the caller's bytes: an odd address must
  // not matter, nor pieces that end inside a block and then span several.
  const Vector& v = Vectors()[9];  // 1000 bytes
  std::vector<uint8_t> shifted(v.message.size() + 1);
  std::memcpy(shifted.data() + 1, v.message.data(), v.message.size());
  for (DigestContext::Algorithm algorithm : {DigestContext::kMd5, DigestContext::kSha1}) {
    DigestContext context(algorithm);
    const uint8_t* p = shifted.data() + 1;
    const uint32_t cuts[] = {5, 200, 64, 1, 130, 600};
    for (uint32_t n : cuts) {
      ASSERT_EQ(context.Update(p, n), 0u);
      p += n;
    }
    uint8_t out[20];
    ASSERT_EQ(context.Final(out), 0u);
    EXPECT_EQ(Hex(out, context.output_bytes()), algorithm == DigestContext::kMd5 ? v.md5 : v.sha1);
  }
}

TEST(Digest, ComputeOnAHeldContextAndOutputSizes) {
  DigestContext md5;  // the exporter's own context is MD5
  EXPECT_EQ(md5.output_bytes(), 16u);
  uint8_t out[20];
  EXPECT_EQ(md5.Compute(out, "abc", 3), 0u);
  EXPECT_EQ(Hex(out, 16), "900150983cd24fb0d6963f7d28e17f72");
  // A second compute starts over, whatever the context held.
  md5.Update("xyz", 3);
  EXPECT_EQ(md5.Compute(out, "", 0), 0u);
  EXPECT_EQ(Hex(out, 16), "d41d8cd98f00b204e9800998ecf8427e");

  DigestContext sha1(DigestContext::kSha1);
  EXPECT_EQ(sha1.output_bytes(), 20u);
  EXPECT_EQ(sha1.Compute(out, "abc", 3), 0u);
  EXPECT_EQ(Hex(out, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Digest, NullOutputAnswersStatusOneAndWritesNothing) {
  DigestContext context;
  ASSERT_EQ(context.Update("abc", 3), 0u);
  EXPECT_EQ(context.Final(nullptr), DigestContext::kNullArgument);
  // The status sticks until a reset: nothing more is consumed or written.
  uint8_t out[16];
  std::memset(out, 0xEE, sizeof out);
  EXPECT_EQ(context.Update("abc", 3), DigestContext::kNullArgument);
  EXPECT_EQ(context.Final(out), DigestContext::kNullArgument);
  for (uint8_t b : out) EXPECT_EQ(b, 0xEE);

  context.Reset();
  EXPECT_EQ(context.status(), 0u);
  EXPECT_EQ(context.Update("abc", 3), 0u);
  EXPECT_EQ(context.Final(out), 0u);
  EXPECT_EQ(Hex(out, 16), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Digest, NullInputOnlyMattersWithALength) {
  uint8_t out[20];
  std::memset(out, 0xEE, sizeof out);
  EXPECT_EQ(Sha1(out, nullptr, 4), DigestContext::kNullArgument);
  for (uint8_t b : out) EXPECT_EQ(b, 0xEE);
  EXPECT_EQ(Md5(out, nullptr, 0), 0u);
  EXPECT_EQ(Hex(out, 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Digest, UpdatesAfterFinal) {
  uint8_t out[20];
  for (DigestContext::Algorithm algorithm : {DigestContext::kMd5, DigestContext::kSha1}) {
    const bool md5 = algorithm == DigestContext::kMd5;
    DigestContext context(algorithm);
    ASSERT_EQ(context.Update("abc", 3), 0u);
    ASSERT_EQ(context.Final(out), 0u);

    // Zero bytes change nothing; the next final starts a new, empty message.
    EXPECT_EQ(context.Update("abc", 0), 0u);
    ASSERT_EQ(context.Final(out), 0u);
    EXPECT_EQ(Hex(out, context.output_bytes()),
              md5 ? "d41d8cd98f00b204e9800998ecf8427e" : "da39a3ee5e6b4b0d3255bfef95601890afd80709");

    // One byte after a final begins a new message of its own.
    ASSERT_EQ(context.Update("abc", 3), 0u);
    ASSERT_EQ(context.Final(out), 0u);
    ASSERT_EQ(context.Update("a", 1), 0u);
    ASSERT_EQ(context.Update("bc", 2), 0u);
    ASSERT_EQ(context.Final(out), 0u);
    EXPECT_EQ(Hex(out, context.output_bytes()),
              md5 ? "900150983cd24fb0d6963f7d28e17f72" : "a9993e364706816aba3e25717850c26c9cd0d89d");
  }
}

}  // namespace
