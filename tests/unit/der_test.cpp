// The DER readers: element headers, base-128 numbers, object identifiers,
// and integers and sequences through the system decoder.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/certificates.h"
#include "security/der_reader.h"
#include "tests/unit/exporter_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The readers take 32-bit lengths, so the narrowing from size_t is done in one place.
uint32_t Size(const Bytes& b) { return static_cast<uint32_t>(b.size()); }

// The header length covers the tag and length bytes. In TwoLengthBytes, 0x82 announces two more
// bytes, 0x01 0x00, which gives 1 + 1 + 2 = 4 header bytes and 256 of content.
TEST(DerHeader, ReadsTagsAndLengths) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool ok;
    uint8_t tagByte;
    // With the low five tag bits all set, as in 0xBF, the number follows in base 128: 0x81 0x00 is
    // 128. A zero tag is accepted with both lengths 0, and 0xFFFFFFFF as content length marks the
    // indefinite form.
    uint32_t tagNumber, headerLength, contentLength;
  } cases[] = {
      {"ShortForm", {0x04, 0x03, 1, 2, 3}, true, 0x04, 4, 2, 3},
      // The content need not be there: callers check it against their bytes.
      {"TwoLengthBytes", {0x30, 0x82, 0x01, 0x00}, true, 0x30, 16, 4, 256},
      {"FourLengthBytes", {0x30, 0x84, 0x01, 0x02, 0x03, 0x04}, true, 0x30, 16, 6, 0x01020304},
      {"Indefinite", {0x30, 0x80}, true, 0x30, 16, 2, 0xFFFFFFFFu},
      {"HighTagNumber", {0xBF, 0x81, 0x00, 0x05}, true, 0xBF, 128, 4, 5},
      {"ZeroTag", {0x00, 0x55}, true, 0x00, 0, 0, 0},
      {"FiveLengthBytes", {0x30, 0x85, 1, 2, 3, 4, 5}, false, 0, 0, 0, 0},
      {"LengthBytesCut", {0x30, 0x82, 0x01}, false, 0, 0, 0, 0},
      {"NoLengthByte", {0x30}, false, 0, 0, 0, 0},
      {"HighTagCut", {0x1F, 0x81}, false, 0, 0, 0, 0},
      {"Empty", {}, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The starting values occur nowhere among the expected ones, so an output that the reader
    // forgot to set fails its comparison.
    uint8_t tagByte = 0xEE;
    uint32_t tagNumber = 7, headerLength = 7, contentLength = 7;
    // The empty row passes a null pointer with length 0, which the reader must refuse.
    const bool ok = PdfExporter::ReadDerHeader(c.bytes.empty() ? nullptr : c.bytes.data(), Size(c.bytes), tagByte,
                                               tagNumber, headerLength, contentLength);
    ASSERT_EQ(ok, c.ok);
    if (!ok) continue;
    EXPECT_EQ(tagByte, c.tagByte);
    EXPECT_EQ(tagNumber, c.tagNumber);
    EXPECT_EQ(headerLength, c.headerLength);
    EXPECT_EQ(contentLength, c.contentLength);
  }
}

// Each byte carries seven bits, and its top bit says that another follows: 0x81 0x00 is 1 * 128 +
// 0 = 128. Four bytes give at most 28 bits, hence 0x0FFFFFFF as the largest value; a number that
// continues beyond them is refused.
TEST(DerHeader, Base128Numbers) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool ok;
    uint32_t value, consumed;
  } cases[] = {
      {"OneByte", {0x7F, 0x01}, true, 127, 1},
      {"TwoBytes", {0x81, 0x00}, true, 128, 2},
      {"FourBytes", {0xFF, 0xFF, 0xFF, 0x7F}, true, 0x0FFFFFFF, 4},
      {"FourthStillContinues", {0x81, 0x81, 0x81, 0x81, 0x01}, false, 0, 0},
      {"RunsOut", {0x81, 0x82}, false, 0, 0},
      {"Empty", {}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reader moves the cursor and lowers the remaining count together, by the bytes it used.
    // After a refusal the cursor must still be at the start.
    const uint8_t* cursor = c.bytes.data();
    uint32_t remaining = Size(c.bytes), value = 0;
    ASSERT_EQ(ReadBase128(cursor, remaining, value), c.ok);
    if (!c.ok) {
      EXPECT_EQ(cursor, c.bytes.data());  // nothing consumed
      continue;
    }
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(cursor - c.bytes.data(), c.consumed);
    EXPECT_EQ(remaining, Size(c.bytes) - c.consumed);
  }
}

// The first content byte packs two arcs as 40 * first + second: 0x2B is 43, giving 1.3, and 0x60
// is 96, giving 2.16. Later arcs are base-128 numbers, so 0x86 0x48 is 6 * 128 + 72 = 840.
TEST(DerObjectIdentifier, Text) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* text;  // null: refused
  } cases[] = {
      {"Sha256", {0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01}, "2.16.840.1.101.3.4.2.1"},
      {"Sha1", {0x06, 0x05, 0x2B, 0x0E, 0x03, 0x02, 0x1A}, "1.3.14.3.2.26"},
      {"OneArc", {0x06, 0x01, 0x00}, "0.0"},
      // A subidentifier cut by the content's end ends the text.
      {"CutSubidentifier", {0x06, 0x03, 0x2B, 0x06, 0x81}, "1.3.6"},
      {"FirstArcAboveTwo", {0x06, 0x01, 0x78}, nullptr},
      {"ContentPastTheBytes", {0x06, 0x0A, 0x2B, 0x06}, nullptr},
      {"NotAnIdentifier", {0x04, 0x01, 0x2B}, nullptr},
      {"EmptyContent", {0x06, 0x00}, nullptr},
      {"Indefinite", {0x06, 0x80, 0x2B, 0x00, 0x00}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteBuffer text;
    // Starts at a value no row expects, so that a refusal is seen to reset it to 0.
    uint32_t length = 99;
    const bool ok = PdfExporter::DerOidToText(c.bytes.data(), Size(c.bytes), text, length);
    ASSERT_EQ(ok, c.text != nullptr);
    if (!ok) {
      EXPECT_EQ(length, 0u);
      EXPECT_EQ(text.size(), 0u);
      continue;
    }
    // The length includes the terminating zero: 13 characters of 1.3.14.3.2.26 give 14. The buffer
    // itself may be larger, so only the length marks where the text ends.
    EXPECT_EQ(length, std::strlen(c.text) + 1);
    ASSERT_GE(text.size(), length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()), length), std::string(c.text, length));
  }
}

// The expected length counts the terminating zero as well. A null expected text asks only whether
// the identifier can be read, while a length of 0 with a text given matches nothing.
TEST(DerObjectIdentifier, Equals) {
  const Bytes sha1 = {0x06, 0x05, 0x2B, 0x0E, 0x03, 0x02, 0x1A};
  const Bytes sha256 = {0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
  const Bytes broken = {0x06, 0x01, 0x78};
  struct Case {
    const char* name;
    const Bytes* bytes;
    const char* expected;
    uint32_t expectedLength;
    bool equal;
  } cases[] = {
      {"Same", &sha1, "1.3.14.3.2.26", 14, true},
      // The terminating zero is compared: a prefix is not the identifier.
      {"Prefix", &sha1, "1.3.14.3.2.2", 13, false},
      {"Other", &sha256, "1.3.14.3.2.26", 14, false},
      {"AnyReadable", &sha256, nullptr, 0, true},
      {"AnyUnreadable", &broken, nullptr, 0, false},
      {"ZeroExpectedLength", &sha1, "1.3.14.3.2.26", 0, false},
      {"ExpectedLonger", &sha1, "1.3.14.3.2.26.1", 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PdfExporter::DerOidEquals(c.bytes->data(), Size(*c.bytes), c.expected, c.expectedLength), c.equal);
  }
}

// These decoders are members of the exporter, so each test gets a fresh fixture, and Begin runs on
// it before the first decode.
class DerDecode : public ::testing::Test {
 protected:
  PdfExporter& e() { return fixture_.exporter(); }
  void SetUp() override { fixture_.Begin(); }
  ExporterFixture fixture_;
};

// Longer contents are read as big-endian two's complement: 0xFF7F is -129, while the leading zero
// in 0x0080 keeps 128 positive. TooLarge holds 0x80000000, one more than an int32_t can take.
TEST_F(DerDecode, Integers) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool ok;
    int32_t value;
  } cases[] = {
      // One content byte is taken as it stands, without its sign.
      {"OneByte", {0x02, 0x01, 0xFF}, true, 255},
      {"TwoBytes", {0x02, 0x02, 0x00, 0x80}, true, 128},
      {"Negative", {0x02, 0x02, 0xFF, 0x7F}, true, -129},
      {"Largest", {0x02, 0x04, 0x7F, 0xFF, 0xFF, 0xFF}, true, INT_MAX},
      {"TooLarge", {0x02, 0x05, 0x00, 0x80, 0x00, 0x00, 0x00}, false, 0},
      {"Cut", {0x02, 0x02, 0x00}, false, 0},
      {"TooShort", {0x02, 0x01}, false, 0},
      {"NotAnInteger", {0x04, 0x01, 0x05}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t value = 0;
    ASSERT_EQ(e().DecodeDerInteger(c.bytes.data(), Size(c.bytes), value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST_F(DerDecode, SequenceSplitsIntoWholeElements) {
  // The content length 0x0C is the sum of three elements with their headers: 3 + 5 + 4 = 12.
  const Bytes sequence = {0x30, 0x0C, 0x02, 0x01, 0x05, 0x04, 0x03, 'a', 'b', 'c', 0x30, 0x02, 0x05, 0x00};
  ByteBuffer out;
  uint32_t size = 0;
  ASSERT_TRUE(e().DecodeDerObject(X509_SEQUENCE_OF_ANY, sequence.data(), Size(sequence), out, size));
  ASSERT_GE(out.size(), size);
  CRYPT_SEQUENCE_OF_ANY decoded;
  // Only the outer structure is copied. Its rgValue array and the blobs still point into out, so
  // out must stay alive and unchanged while decoded is in use.
  std::memcpy(&decoded, out.data(), sizeof decoded);
  ASSERT_EQ(decoded.cValue, 3u);
  // Each blob keeps its own tag and length bytes, so it can be passed on to another decode as it
  // is.
  const Bytes expected[] = {{0x02, 0x01, 0x05}, {0x04, 0x03, 'a', 'b', 'c'}, {0x30, 0x02, 0x05, 0x00}};
  for (uint32_t i = 0; i < 3; ++i) {
    const CRYPT_DER_BLOB& blob = decoded.rgValue[i];
    // The elements live in the caller's buffer, not in the input.
    EXPECT_GE(blob.pbData, out.data());
    EXPECT_LE(blob.pbData + blob.cbData, out.data() + size);
    EXPECT_EQ(Bytes(blob.pbData, blob.pbData + blob.cbData), expected[i]);
  }
}

TEST_F(DerDecode, MalformedSequencesAreRefused) {
  const Bytes cases[] = {
      {0x30, 0x08, 0x02, 0x01},                    // content past the input
      {0x30, 0x03, 0x02, 0x05, 0x01},              // element past its sequence
      {0x31, 0x03, 0x02, 0x01, 0x05},              // a set
      {0x30, 0x80, 0x02, 0x01, 0x05, 0x00, 0x00},  // indefinite length
      {0x30, 0x03, 0x02, 0x01, 0x05, 0x00},        // bytes after the sequence
  };
  for (const Bytes& bytes : cases) {
    ByteBuffer out;
    out.Reserve(8);
    // A nonzero start shows that the refusal itself sets the size to 0. The buffer has been used
    // before the call too, and must come back empty.
    uint32_t size = 5;
    EXPECT_FALSE(e().DecodeDerObject(X509_SEQUENCE_OF_ANY, bytes.data(), Size(bytes), out, size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(out.size(), 0u);
  }
}

TEST_F(DerDecode, IdentifiersFallBackToOurOwnReader) {
  const Bytes sha1 = {0x06, 0x05, 0x2B, 0x0E, 0x03, 0x02, 0x1A};
  ByteBuffer out;
  uint32_t size = 0;
  ASSERT_TRUE(e().DecodeDerObject(X509_OBJECT_IDENTIFIER, sha1.data(), Size(sha1), out, size));
  // For an identifier the output is the text itself, 13 characters and the zero, not a structure
  // with a pointer to it.
  EXPECT_EQ(size, 14u);
  EXPECT_STREQ(reinterpret_cast<const char*>(out.data()), "1.3.14.3.2.26");
}

// With a null buffer the call only reports the size needed. Otherwise size goes in as the capacity
// and comes back as the need, so the two-byte buffer fails with ERROR_MORE_DATA and size is 4
// again.
TEST(DerSystemDecoder, SizeProtocol) {
  const Bytes integer = {0x02, 0x02, 0x01, 0x00};
  DWORD size = 0;
  ASSERT_TRUE(CryptDecodeObject(X509_ASN_ENCODING, X509_INTEGER, integer.data(), Size(integer), 0, nullptr, &size));
  EXPECT_EQ(size, 4u);
  uint8_t small[2];
  size = sizeof small;
  EXPECT_FALSE(CryptDecodeObject(X509_ASN_ENCODING, X509_INTEGER, integer.data(), Size(integer), 0, small, &size));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  // A structure type without a decoder, and an encoding that is not DER.
  const auto* unknown = reinterpret_cast<const char*>(uintptr_t{99});
  EXPECT_FALSE(CryptDecodeObject(X509_ASN_ENCODING, unknown, integer.data(), Size(integer), 0, nullptr, &size));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CryptDecodeObject(0, X509_INTEGER, integer.data(), Size(integer), 0, nullptr, &size));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
