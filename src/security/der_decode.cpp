// DER objects decoded through the system's decoder.
#include <cstring>

#include "core/pdf_exporter.h"
#include "platform/certificates.h"
#include "platform/kernel.h"

bool PdfExporter::DecodeDerInteger(const uint8_t* bytes, uint32_t length, int32_t& value) {
  if (bytes == nullptr || length < 3 || bytes[0] != 0x02) return false;
  if (bytes[1] == 1) {
    value = bytes[2];  // one content byte: taken unsigned
    return true;
  }
  uint8_t decoded[64];
  DWORD size = sizeof decoded;
  if (!systemApi_.Call<decltype(::CryptDecodeObject)>(SystemEntry::CryptDecodeObject, DWORD{X509_ASN_ENCODING},
                                                      X509_INTEGER, bytes, DWORD{length}, DWORD{0},
                                                      static_cast<void*>(decoded), &size) ||
      size != sizeof value)
    return false;
  std::memcpy(&value, decoded, sizeof value);
  return true;
}

bool PdfExporter::DecodeDerObject(const char* structType, const uint8_t* bytes, uint32_t length, ByteBuffer& out,
                                  uint32_t& size) {
  const auto decode = [&](void* into, DWORD* n) {
    return systemApi_.Call<decltype(::CryptDecodeObject)>(SystemEntry::CryptDecodeObject, DWORD{X509_ASN_ENCODING},
                                                          structType, bytes, DWORD{length}, DWORD{0}, into, n);
  };
  DWORD needed = 0;
  if (!decode(nullptr, &needed)) {
    // Systems without an identifier decoder: read it ourselves.
    if (GetLastError() == ERROR_FILE_NOT_FOUND && structType == X509_OBJECT_IDENTIFIER)
      return DerOidToText(bytes, length, out, size);
    out.Clear();
    size = 0;
    return false;
  }
  DWORD got = needed;
  uint8_t* data = needed != 0 ? out.Reserve(needed, ByteBuffer::kZero) : nullptr;
  if (needed == 0 || !decode(data, &got)) {
    out.Clear();
    size = 0;
    return false;
  }
  size = got;
  return true;
}
