// Certificate chains built from the issuers a context was made with.
#include <openssl/x509v3.h>

#include <memory>
#include <mutex>
#include <vector>

#include "crypto/certificate_registry.h"
#include "platform/certificates.h"
#include "platform/kernel.h"

namespace {

constexpr size_t kMaxChainLength = 16;  // stops a loop of cross-signed issuers

// The chain and everything it points at, in one block handed out.
struct OwnedChain {
  CERT_CHAIN_CONTEXT context{};
  CERT_SIMPLE_CHAIN simple{};
  CERT_SIMPLE_CHAIN* simpleList[1] = {};
  std::vector<CERT_CHAIN_ELEMENT> elements;
  std::vector<CERT_CHAIN_ELEMENT*> elementList;
};

std::mutex& ChainLock() {
  static std::mutex lock;
  return lock;
}

std::vector<std::unique_ptr<OwnedChain>>& Chains() {
  static std::vector<std::unique_ptr<OwnedChain>> chains;
  return chains;
}

bool IsIssuer(X509* issuer, X509* subject) { return X509_check_issued(issuer, subject) == X509_V_OK; }

}  // namespace

extern "C" BOOL CertGetCertificateChain(HCERTCHAINENGINE, PCCERT_CONTEXT context, const FILETIME*, HCERTSTORE,
                                        const CERT_CHAIN_PARA* para, DWORD, void*, PCCERT_CHAIN_CONTEXT* chain) {
  zq::platform::CertificateContext* found = zq::platform::FindCertificate(context);
  if (found == nullptr || chain == nullptr || para == nullptr || para->cbSize < 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *chain = nullptr;
  auto owned = std::make_unique<OwnedChain>();
  std::vector<PCCERT_CONTEXT> path = {context};
  X509* current = found->certificate;
  bool endsInRoot = IsIssuer(current, current);
  while (!endsInRoot && path.size() < kMaxChainLength) {
    X509* next = nullptr;
    for (int i = 0; i < sk_X509_num(found->issuers); ++i) {
      X509* candidate = sk_X509_value(found->issuers, i);
      if (IsIssuer(candidate, current)) {
        next = candidate;
        break;
      }
    }
    if (next == nullptr) break;
    X509_up_ref(next);
    PCCERT_CONTEXT issuer = zq::platform::RegisterCertificate(next, nullptr, nullptr);
    if (issuer == nullptr) break;
    path.push_back(issuer);
    current = next;
    endsInRoot = IsIssuer(current, current);
  }
  owned->elements.resize(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    owned->elements[i].cbSize = sizeof(CERT_CHAIN_ELEMENT);
    owned->elements[i].pCertContext = path[i];
    owned->elementList.push_back(&owned->elements[i]);
  }
  const DWORD status = endsInRoot ? 0u : 0x01000000u;  // CERT_TRUST_IS_PARTIAL_CHAIN
  owned->simple.cbSize = sizeof(CERT_SIMPLE_CHAIN);
  owned->simple.TrustStatus.dwErrorStatus = status;
  owned->simple.cElement = static_cast<DWORD>(path.size());
  owned->simple.rgpElement = owned->elementList.data();
  owned->simpleList[0] = &owned->simple;
  owned->context.cbSize = sizeof(CERT_CHAIN_CONTEXT);
  owned->context.TrustStatus.dwErrorStatus = status;
  owned->context.cChain = 1;
  owned->context.rgpChain = owned->simpleList;
  *chain = &owned->context;
  std::lock_guard<std::mutex> guard(ChainLock());
  Chains().push_back(std::move(owned));
  return TRUE;
}

extern "C" void CertFreeCertificateChain(PCCERT_CHAIN_CONTEXT chain) {
  std::unique_ptr<OwnedChain> owned;
  {
    std::lock_guard<std::mutex> guard(ChainLock());
    std::vector<std::unique_ptr<OwnedChain>>& chains = Chains();
    for (auto it = chains.begin(); it != chains.end(); ++it) {
      if (&(*it)->context != chain) continue;
      owned = std::move(*it);
      chains.erase(it);
      break;
    }
  }
  if (!owned) return;  // not a chain we handed out
  // The first element is the caller's own context; the issuers are ours.
  for (size_t i = 1; i < owned->elements.size(); ++i) zq::platform::ReleaseCertificate(owned->elements[i].pCertContext);
}
