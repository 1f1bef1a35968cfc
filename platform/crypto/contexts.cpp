// Provider contexts and their key containers. A container holds no keys
// here (session keys are imported, never stored), so it is only a name: a
// named container lives while a context holds it and is never written
// anywhere; the user's default container (no name) always exists.
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "crypto/providers.h"
#include "kernel/handle_registry.h"
#include "platform/crypto.h"
#include "platform/kernel.h"
#include "platform/testing.h"

namespace zq::platform {

namespace {

struct ProviderContext {
  std::string container;
  bool namedContainer = false;  // counted in the container table
};

struct ProviderState {
  HandleRegistry<ProviderContext> contexts{HandleKind::CryptProvider};
  // Container name → number of open contexts on it (guarded by the
  // registry's lock).
  std::map<std::string, size_t> containers;
};

// Never destroyed: contexts may be released from other libraries' unload code.
ProviderState& State() {
  static auto* state = new ProviderState;
  return *state;
}

// Container names longer than this are refused, as the system refuses them.
constexpr size_t kMaxContainerName = 260;

bool IsOfferedProvider(const char* name) {
  return name == nullptr || std::strcmp(name, MS_DEF_PROV_A) == 0 || std::strcmp(name, MS_ENHANCED_PROV_A) == 0;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

BOOL Acquire(HCRYPTPROV* provider, const char* container, const char* providerName, DWORD type, DWORD flags,
             const char* callName) {
  if (provider == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *provider = 0;
  if (type != PROV_RSA_FULL) return Fail(NTE_PROV_TYPE_NOT_DEF);
  if (!IsOfferedProvider(providerName)) return Fail(NTE_KEYSET_NOT_DEF);
  const DWORD action = flags & ~CRYPT_SILENT;
  if (action != 0 && action != CRYPT_NEWKEYSET && action != CRYPT_VERIFYCONTEXT) return Fail(NTE_BAD_FLAGS);
  const bool verifyOnly = action == CRYPT_VERIFYCONTEXT;
  if (verifyOnly && container != nullptr) return Fail(NTE_BAD_FLAGS);
  if (container != nullptr && strnlen(container, kMaxContainerName + 1) > kMaxContainerName)
    return Fail(NTE_BAD_KEYSET);
  if (ZqTestShouldFail(callName)) return Fail(NTE_FAIL);

  ProviderState& state = State();
  try {
    ProviderContext context;
    context.namedContainer = container != nullptr;
    if (container != nullptr) context.container = container;
    auto lock = state.contexts.Acquire();
    if (!context.namedContainer) {
      if (action == CRYPT_NEWKEYSET) return Fail(NTE_EXISTS);
      *provider = state.contexts.Add(lock, std::move(context));
      return TRUE;
    }
    const bool exists = state.containers.count(context.container) != 0;
    if (action == CRYPT_NEWKEYSET && exists) return Fail(NTE_EXISTS);
    if (action != CRYPT_NEWKEYSET && !exists) return Fail(NTE_BAD_KEYSET);
    auto [slot, created] = state.containers.try_emplace(context.container, 0);
    try {
      *provider = state.contexts.Add(lock, std::move(context));
    } catch (...) {
      if (created) state.containers.erase(slot);
      throw;
    }
    ++slot->second;
  } catch (const std::bad_alloc&) {
    return Fail(NTE_NO_MEMORY);
  }
  return TRUE;
}

// UTF-16 to UTF-8 for the wide variant; false for text that does not convert.
bool Narrow(const WCHAR* wide, std::string& out) {
  if (wide == nullptr) return true;
  if (wide[0] == 0) {
    out.clear();
    return true;
  }
  const int needed = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return false;
  out.resize(static_cast<size_t>(needed));
  if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), needed, nullptr, nullptr) != needed) return false;
  out.resize(static_cast<size_t>(needed - 1));
  return true;
}

}  // namespace

bool IsOpenProvider(HCRYPTPROV provider) {
  ProviderState& state = State();
  auto lock = state.contexts.Acquire();
  return state.contexts.Find(lock, provider) != nullptr;
}

}  // namespace zq::platform

extern "C" {

BOOL CryptAcquireContextA(HCRYPTPROV* provider, const char* container, const char* providerName, DWORD type,
                          DWORD flags) {
  return zq::platform::Acquire(provider, container, providerName, type, flags, "CryptAcquireContextA");
}

BOOL CryptAcquireContextW(HCRYPTPROV* provider, const WCHAR* container, const WCHAR* providerName, DWORD type,
                          DWORD flags) {
  std::string narrowContainer, narrowProvider;
  try {
    if (!zq::platform::Narrow(container, narrowContainer) || !zq::platform::Narrow(providerName, narrowProvider)) {
      if (provider != nullptr) *provider = 0;
      SetLastError(NTE_BAD_KEYSET);
      return FALSE;
    }
  } catch (const std::bad_alloc&) {
    SetLastError(NTE_NO_MEMORY);
    return FALSE;
  }
  return zq::platform::Acquire(provider, container ? narrowContainer.c_str() : nullptr,
                               providerName ? narrowProvider.c_str() : nullptr, type, flags, "CryptAcquireContextW");
}

BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD flags) {
  auto& state = zq::platform::State();
  auto lock = state.contexts.Acquire();
  zq::platform::ProviderContext* context = state.contexts.Find(lock, provider);
  if (context == nullptr) {
    SetLastError(NTE_BAD_UID);
    return FALSE;
  }
  if (flags != 0) {
    SetLastError(NTE_BAD_FLAGS);
    return FALSE;
  }
  if (context->namedContainer) {
    auto found = state.containers.find(context->container);
    if (found != state.containers.end() && --found->second == 0) state.containers.erase(found);
  }
  state.contexts.Erase(lock, provider);
  return TRUE;
}

}  // extern "C"

