// String literals with their escapes and per-object encryption, and PDF
// text strings (PDFDocEncoding when every character fits, else UTF-16).
#include <cstring>
#include <vector>

#include "core/pdf_exporter.h"
#include "support/host_memory.h"
#include "support/text_encoding.h"

namespace {

// Bytes of the literal before escaping: the 8-bit text, or the byte-order
// mark and the UTF-16 units high byte first. Empty when nothing is written.
std::vector<uint8_t> LiteralBytes(const void* bytes, size_t count, uint32_t mode) {
  std::vector<uint8_t> out;
  if (!(mode & StringMode::kUtf16)) {
    auto* text = static_cast<const uint8_t*>(bytes);
    const size_t n = count != 0 ? count : std::strlen(static_cast<const char*>(bytes));
    out.assign(text, text + n);
    return out;
  }
  auto* units = static_cast<const uint8_t*>(bytes);
  auto unit = [units](size_t i) { return static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8)); };
  if (unit(0) == 0 && count <= 3) return out;
  size_t n = 0;
  if (count < 2) {
    while (unit(n) != 0) ++n;
  } else {
    n = count / 2;
  }
  out.reserve(2 + 2 * n);
  out.push_back(0xFE);
  out.push_back(0xFF);
  for (size_t i = 0; i < n; ++i) {
    const char16_t u = unit(i);
    out.push_back(static_cast<uint8_t>(u >> 8));
    out.push_back(static_cast<uint8_t>(u & 0xFF));
  }
  return out;
}

}  // namespace

size_t PdfExporter::EncodeStringLiteral(const void* bytes, size_t count, uint32_t mode) {
  const std::vector<uint8_t> raw = LiteralBytes(bytes, count, mode);
  // Every byte takes at most two after escaping.
  const uint64_t needed = 2 * uint64_t{raw.size()} + 1;
  if (workBuffer_.size() < needed) workBuffer_.Reserve(needed + 4000, ByteBuffer::kDiscard);
  uint8_t* out = workBuffer_.data();
  size_t length = 0;
  for (uint8_t byte : raw) {
    switch (byte) {
      case '\n':
        out[length++] = '\\';
        out[length++] = 'n';
        break;
      case '\r':
        out[length++] = '\\';
        out[length++] = 'r';
        break;
      case '(':
      case ')':
      case '\\':
        out[length++] = '\\';
        out[length++] = byte;
        break;
      default:
        out[length++] = byte;
    }
  }
  return length;
}

void PdfExporter::WriteStringLiteral(const void* bytes, size_t count, uint32_t mode) {
  WriteRaw("(");
  if (!(flags_ & ExporterFlags::kEncrypt) || (mode & StringMode::kNeverEncrypt)) {
    Write(workBuffer_.data(), EncodeStringLiteral(bytes, count, mode));
  } else {
    // Encrypt the plain bytes with the object's key, then escape the result.
    // An empty text stays empty (and must not be measured as a C string).
    std::vector<uint8_t> raw = LiteralBytes(bytes, count, mode);
    if (!raw.empty()) {
      EncryptObjectData(currentObject_, raw.data(), raw.size());
      Write(workBuffer_.data(), EncodeStringLiteral(raw.data(), raw.size(), 0));
    }
  }
  WriteRaw(")");
}

void PdfExporter::WriteTextString(const std::u16string& text, uint32_t mode) {
  const std::u16string terminated(text.c_str());  // the text ends at its first zero unit
  if (!(mode & StringMode::kUtf16)) {
    std::string encoded;
    if (ToPdfDocEncoding(terminated, encoded, 0)) {
      WriteStringLiteral(encoded.data(), encoded.size(), mode);
      return;
    }
  }
  WriteStringLiteral(terminated.c_str(), 0, mode | StringMode::kUtf16);
}

void PdfExporter::WriteTextStringNewline(const std::u16string& text, uint32_t mode) {
  WriteTextString(text, mode);
  WriteNewline();
}

void PdfExporter::WriteTextStringLine(const std::u16string& text, uint32_t mode) {
  WriteTextString(text, mode | StringMode::kUtf16);
  WriteNewline();
}

void PdfExporter::WriteAnsiString(const std::u16string& text, uint32_t mode) {
  const std::string bytes = WideToWinAnsi(text);
  WriteStringLiteral(bytes.data(), bytes.size(), mode & ~StringMode::kUtf16);
}
