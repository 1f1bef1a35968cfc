#include "host/cli/signer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/cli/options.h"
#include "host/file_reason.h"
#include "platform/crypto.h"
#include "platform/kernel.h"

namespace zq::cli {
namespace {

// The file's own reason (no such file, no permission) before the platform
// is asked to read it.
void ExpectReadable(const std::string& path, const std::string& option) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw CliError(option + " " + path + ": " + zq::host::FileReason(errno), kExitFailed);
  struct stat status {};
  const bool directory = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  ::close(fd);
  if (directory) throw CliError(option + " " + path + ": " + zq::host::FileReason(EISDIR), kExitFailed);
}

}  // namespace

CertificateContext LoadSigner(const std::string& certificate, const std::string& key, const std::string& certOption,
                              const std::string& keyOption) {
  ExpectReadable(certificate, certOption);
  ExpectReadable(key, keyOption);
  CertificateContext context(ZqCreateCertificateContext(certificate.c_str(), key.c_str()));
  if (context) return context;
  const std::string keyText = keyOption + " " + key;
  switch (GetLastError()) {
    case ERROR_INVALID_DATA:
      throw CliError(certOption + " " + certificate + ": holds no PEM or DER certificate", kExitFailed);
    case ERROR_INVALID_PASSWORD:
      throw CliError(keyText + ": the key is encrypted; give it unencrypted (openssl pkey -in " + key +
                         " -out plain-key.pem)",
                     kExitFailed);
    case NTE_BAD_KEY:
      throw CliError(keyText + ": holds no PEM or DER private key", kExitFailed);
    case CRYPT_E_NO_KEY_PROPERTY:
      throw CliError(keyText + ": the key does not belong to the certificate " + certificate, kExitFailed);
    default:
      throw CliError(certOption + " " + certificate + ": cannot be read", kExitFailed);
  }
}

}  // namespace zq::cli
