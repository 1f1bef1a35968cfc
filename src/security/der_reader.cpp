// Element headers, base-128 numbers and object identifiers of DER data,
// read without the system decoder.
#include "security/der_reader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/pdf_exporter.h"

bool ReadBase128(const uint8_t*& cursor, uint32_t& remaining, uint32_t& value) {
  if (cursor == nullptr || remaining == 0) return false;
  uint32_t result = 0;
  const uint8_t* at = cursor;
  uint32_t left = remaining;
  for (int i = 0; i < 4; ++i) {
    if (left == 0) return false;
    const uint8_t byte = *at++;
    --left;
    result = (result << 7) | (byte & 0x7Fu);
    if ((byte & 0x80) == 0) {
      cursor = at;
      remaining = left;
      value = result;
      return true;
    }
  }
  return false;  // a fourth byte that still continues
}

bool PdfExporter::ReadDerHeader(const uint8_t* bytes, uint32_t length, uint8_t& tagByte, uint32_t& tagNumber,
                                uint32_t& headerLength, uint32_t& contentLength) {
  if (bytes == nullptr || length == 0) return false;
  tagByte = bytes[0];
  if (tagByte == 0) {
    tagNumber = 0;
    headerLength = 0;
    contentLength = 0;
    return true;
  }
  const uint8_t* cursor = bytes + 1;
  uint32_t remaining = length - 1;
  uint32_t number = tagByte & 0x1Fu;
  if (number == 0x1F && !ReadBase128(cursor, remaining, number)) return false;
  if (remaining == 0) return false;
  const uint8_t first = *cursor++;
  --remaining;
  uint32_t content = first;
  if (first == 0x80) {
    content = 0xFFFFFFFFu;
  } else if (first > 0x80) {
    const uint32_t n = first & 0x7Fu;
    if (n > 4 || n > remaining) return false;
    content = 0;
    for (uint32_t i = 0; i < n; ++i) content = (content << 8) | *cursor++;
    remaining -= n;
  }
  tagNumber = number;
  headerLength = length - remaining;
  contentLength = content;
  return true;
}

bool PdfExporter::DerOidToText(const uint8_t* bytes, uint32_t length, ByteBuffer& out, uint32_t& textLength) {
  out.Clear();
  textLength = 0;
  uint8_t tagByte;
  uint32_t tagNumber, headerLength, contentLength;
  if (!ReadDerHeader(bytes, length, tagByte, tagNumber, headerLength, contentLength)) return false;
  if (tagNumber != 6 || contentLength == 0 || contentLength == 0xFFFFFFFFu) return false;
  // The content must lie within the given bytes.
  if (uint64_t{headerLength} + contentLength > length) return false;

  const uint8_t* cursor = bytes + headerLength;
  uint32_t remaining = contentLength;
  uint32_t value;
  if (!ReadBase128(cursor, remaining, value) || value / 40 > 2) return false;
  char arc[24];
  std::string text;
  std::snprintf(arc, sizeof arc, "%u.%u", value / 40, value % 40);
  text += arc;
  // A subidentifier that does not read ends the text where it stands.
  while (remaining != 0 && ReadBase128(cursor, remaining, value)) {
    std::snprintf(arc, sizeof arc, ".%u", value);
    text += arc;
  }
  const uint64_t withZero = text.size() + 1;
  uint8_t* data = out.Reserve((withZero + 99) / 100 * 100, ByteBuffer::kZero);
  std::memcpy(data, text.c_str(), withZero);
  textLength = static_cast<uint32_t>(withZero);
  return true;
}

bool PdfExporter::DerOidEquals(const uint8_t* bytes, uint32_t length, const char* expected,
                               uint32_t expectedLength) {
  ByteBuffer text;
  uint32_t textLength;
  if (!DerOidToText(bytes, length, text, textLength)) return false;
  if (expected == nullptr) return true;
  if (expectedLength == 0 || textLength < expectedLength) return false;
  return std::memcmp(text.data(), expected, expectedLength) == 0;
}
