// The entries each system library offers. An entry whose service is not
// built is not offered: its lookup fails as for a missing one.
#include "kernel/libraries.h"
#include "platform/certificates.h"
#include "platform/crypto.h"
#include "platform/inet.h"
#include "platform/spooler.h"

namespace zq::platform {

namespace {

template <class Function>
LibraryEntry Entry(const char* name, Function* function) {
  return {name, reinterpret_cast<FARPROC>(function)};
}

const LibraryEntry kAdvapi32[] = {
    Entry("CryptAcquireContextA", &CryptAcquireContextA),
    Entry("CryptAcquireContextW", &CryptAcquireContextW),
    Entry("CryptDestroyKey", &CryptDestroyKey),
    Entry("CryptEncrypt", &CryptEncrypt),
    Entry("CryptGenRandom", &CryptGenRandom),
    Entry("CryptImportKey", &CryptImportKey),
    Entry("CryptReleaseContext", &CryptReleaseContext),
};

const LibraryEntry kCrypt32[] = {
    Entry("CertFreeCertificateChain", &CertFreeCertificateChain),
    Entry("CertFreeCertificateContext", &CertFreeCertificateContext),
    Entry("CertGetCertificateChain", &CertGetCertificateChain),
    Entry("CertGetEnhancedKeyUsage", &CertGetEnhancedKeyUsage),
    Entry("CertGetNameStringW", &CertGetNameStringW),
    Entry("CryptDecodeObject", &CryptDecodeObject),
    Entry("CryptMsgClose", &CryptMsgClose),
    Entry("CryptMsgGetParam", &CryptMsgGetParam),
    Entry("CryptMsgOpenToDecode", &CryptMsgOpenToDecode),
    Entry("CryptMsgUpdate", &CryptMsgUpdate),
    Entry("CryptSignMessage", &CryptSignMessage),
    Entry("CryptVerifyMessageSignature", &CryptVerifyMessageSignature),
};

const LibraryEntry kWininet[] = {
    Entry("HttpOpenRequestW", &HttpOpenRequestW),
    Entry("HttpQueryInfoA", &HttpQueryInfoA),
    Entry("HttpSendRequestA", &HttpSendRequestA),
    Entry("InternetCloseHandle", &InternetCloseHandle),
    Entry("InternetConnectW", &InternetConnectW),
    Entry("InternetOpenA", &InternetOpenA),
    Entry("InternetQueryDataAvailable", &InternetQueryDataAvailable),
    Entry("InternetQueryOptionA", &InternetQueryOptionA),
    Entry("InternetReadFile", &InternetReadFile),
    Entry("InternetSetOptionA", &InternetSetOptionA),
};

const LibraryEntry kWinspool[] = {
    Entry("EnumPrintersA", &EnumPrintersA),
};

const SystemLibrary kLibraries[] = {
    {"advapi32.dll", kAdvapi32},
    {"crypt32.dll", kCrypt32},
    {"wininet.dll", kWininet},
    {"winspool.drv", kWinspool},
};

}  // namespace

std::span<const SystemLibrary> SystemLibraries() { return kLibraries; }

}  // namespace zq::platform
