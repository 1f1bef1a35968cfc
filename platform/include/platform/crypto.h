// Cryptographic services: provider contexts, import of plain RC4 session
// keys, RC4 encryption and random bytes. A named key container exists only
// in this process and only while a context holds it (the user's default
// container always exists); nothing is stored on disk.
#pragma once

#include "platform/kernel.h"
#include "platform/types.h"

extern "C" {

typedef ULONG_PTR HCRYPTPROV;
typedef ULONG_PTR HCRYPTKEY;
typedef ULONG_PTR HCRYPTHASH;
typedef UINT ALG_ID;

// Provider type and the providers offered (both give RC4 keys of 40 to 128 bits).
#define PROV_RSA_FULL 1u
#define MS_DEF_PROV_A "Microsoft Base Cryptographic Provider v1.0"
#define MS_ENHANCED_PROV_A "Microsoft Enhanced Cryptographic Provider v1.0"

// CryptAcquireContext flags
#define CRYPT_NEWKEYSET 0x8u
#define CRYPT_SILENT 0x40u
#define CRYPT_VERIFYCONTEXT 0xF0000000u

// CryptImportKey flags
#define CRYPT_EXPORTABLE 0x1u
#define CRYPT_NO_SALT 0x10u

// Key blobs
#define PLAINTEXTKEYBLOB 0x8u
#define CUR_BLOB_VERSION 2u
#define CALG_RC4 0x6801u

// The blob header; a PLAINTEXTKEYBLOB is this header, a DWORD key length
// in bytes and the key bytes, nothing before or after.
typedef struct _BLOBHEADER {
  BYTE bType;
  BYTE bVersion;
  WORD reserved;
  ALG_ID aiKeyAlg;
} BLOBHEADER;

// Error values (GetLastError after a failed call)
#define NTE_BAD_UID 0x80090001u
#define NTE_BAD_KEY 0x80090003u
#define NTE_BAD_LEN 0x80090004u
#define NTE_BAD_DATA 0x80090005u
#define NTE_BAD_VER 0x80090007u
#define NTE_BAD_ALGID 0x80090008u
#define NTE_BAD_FLAGS 0x80090009u
#define NTE_BAD_TYPE 0x8009000Au
#define NTE_BAD_HASH 0x80090002u
#define NTE_EXISTS 0x8009000Fu
#define NTE_NO_MEMORY 0x8009000Eu
#define NTE_PROV_TYPE_NOT_DEF 0x80090017u
#define NTE_BAD_KEYSET 0x80090016u
#define NTE_KEYSET_NOT_DEF 0x80090019u
#define NTE_FAIL 0x80090020u

// Opens a context on a key container (null: the default one) of the named
// provider (null: the default provider of the type). Flags 0 open an
// existing container (NTE_BAD_KEYSET when there is none), CRYPT_NEWKEYSET
// creates one (NTE_EXISTS when it is there), CRYPT_VERIFYCONTEXT needs none.
BOOL CryptAcquireContextA(HCRYPTPROV* provider, const char* container, const char* providerName, DWORD type,
                          DWORD flags);
BOOL CryptAcquireContextW(HCRYPTPROV* provider, const WCHAR* container, const WCHAR* providerName, DWORD type,
                          DWORD flags);
// Flags must be 0.
BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD flags);

// Fills `length` bytes with random bytes of the system.
BOOL CryptGenRandom(HCRYPTPROV provider, DWORD length, BYTE* buffer);

// Imports a PLAINTEXTKEYBLOB of CALG_RC4 (no exchange key: `exchangeKey` 0).
// The blob's layout is checked strictly: type, version, reserved field,
// algorithm, and a length field that accounts for every byte. No salt is
// ever added. Flags: CRYPT_EXPORTABLE and CRYPT_NO_SALT.
BOOL CryptImportKey(HCRYPTPROV provider, const BYTE* blob, DWORD blobLength, HCRYPTKEY exchangeKey, DWORD flags,
                    HCRYPTKEY* key);

// RC4 over the bytes in place; *length is the byte count in and out and
// `bufferLength` the room (at least *length). A final call returns the key
// to the start of its key stream. No hash, flags 0.
BOOL CryptEncrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* length,
                  DWORD bufferLength);
BOOL CryptDestroyKey(HCRYPTKEY key);

}  // extern "C"
