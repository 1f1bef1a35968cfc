// Certificate and message services: decoding of DER objects. Structure
// types are small integers passed as the pointer value, as callers expect.
#pragma once

#include <cstdint>

#include "platform/kernel.h"
#include "platform/types.h"

extern "C" {

#define X509_ASN_ENCODING 0x1u
#define PKCS_7_ASN_ENCODING 0x10000u

// Structure types offered by CryptDecodeObject; any other answers
// ERROR_FILE_NOT_FOUND, as for a type with no decoder installed.
#define X509_INTEGER (reinterpret_cast<const char*>(static_cast<uintptr_t>(27)))
#define X509_SEQUENCE_OF_ANY (reinterpret_cast<const char*>(static_cast<uintptr_t>(34)))
#define X509_OBJECT_IDENTIFIER (reinterpret_cast<const char*>(static_cast<uintptr_t>(73)))

// Error values of the decoder
#define CRYPT_E_ASN1_EOD 0x80093102u
#define CRYPT_E_ASN1_CORRUPT 0x80093103u
#define CRYPT_E_ASN1_LARGE 0x80093104u
#define CRYPT_E_ASN1_BADTAG 0x8009310Bu

typedef struct _CRYPTOAPI_BLOB {
  DWORD cbData;
  BYTE* pbData;
} CRYPT_INTEGER_BLOB, CRYPT_DER_BLOB, CRYPT_DATA_BLOB;

// X509_SEQUENCE_OF_ANY: the whole encoding of every element, in order;
// the element bytes are copied into the caller's buffer behind the array.
typedef struct _CRYPT_SEQUENCE_OF_ANY {
  DWORD cValue;
  CRYPT_DER_BLOB* rgValue;
} CRYPT_SEQUENCE_OF_ANY;

// Decodes one DER element of `structType` (X509_INTEGER into an int).
// Without `structInfo` the needed size is answered in *structInfoSize; a
// smaller buffer fails with ERROR_MORE_DATA and the needed size. Only
// definite lengths are accepted and the element must span the input.
BOOL CryptDecodeObject(DWORD encodingType, const char* structType, const BYTE* encoded, DWORD encodedSize,
                       DWORD flags, void* structInfo, DWORD* structInfoSize);

}  // extern "C"
