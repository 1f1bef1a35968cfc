#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/kernel.h"

namespace {

// Resources of this test program, laid out as the filter carries its
// version resource: an ELF note of the resource owner whose type is the
// resource type and whose description is id, length and bytes.
struct TestResourceNote {
  uint32_t nameSize;
  uint32_t descriptionSize;
  uint32_t type;
  char name[8];
  uint32_t id;
  uint32_t length;
  char bytes[8];
};
static_assert(sizeof(TestResourceNote) % 4 == 0);

constexpr uint32_t kVersionType = 16;
constexpr uint32_t kDataType = 10;

__attribute__((section(".note.zq.resource"), used, aligned(4))) const TestResourceNote kTestResources[] = {
    {7, 16, kVersionType, "ZQRSRC", 7, 8, {'v', 'e', 'r', 's', 'i', 'o', 'n', '7'}},
    // Claims more bytes than its description holds.
    {7, 16, kVersionType, "ZQRSRC", 2, 9, {'t', 'o', 'o', 'l', 'o', 'n', 'g', '!'}},
    {7, 16, kDataType, "ZQRSRC", 3, 5, {'d', 'a', 't', 'a', '5', 0, 0, 0}},
};

HMODULE ThisProgram() {
  HMODULE module = nullptr;
  EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<const WCHAR*>(&ThisProgram), &module));
  return module;
}

TEST(PlatformModules, AModuleIsTheBaseOfTheObjectHoldingTheAddress) {
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<const void*>(&ThisProgram), &info), 0);
  EXPECT_EQ(ThisProgram(), info.dli_fbase);
  EXPECT_EQ(GetModuleHandleW(nullptr), ThisProgram());

  HMODULE module = reinterpret_cast<HMODULE>(1);
  int local = 0;
  EXPECT_FALSE(
      GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const WCHAR*>(&local), &module));
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(PlatformModules, TheSystemModuleOffersTheVersionCall) {
  HMODULE system = GetModuleHandleW(u"ntdll.dll");
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"NTDLL.DLL"), system);
  EXPECT_NE(system, ThisProgram());
  EXPECT_EQ(GetModuleHandleW(u"kernel33.dll"), nullptr);

  auto getVersion = reinterpret_cast<RtlGetVersionFunction>(GetProcAddress(system, "RtlGetVersion"));
  ASSERT_NE(getVersion, nullptr);

  RTL_OSVERSIONINFOW info;
  std::memset(&info, 0, sizeof info);
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_EQ(getVersion(&info), 0);
  EXPECT_EQ(info.dwMajorVersion, 10u);
  EXPECT_EQ(info.dwMinorVersion, 0u);
  EXPECT_EQ(info.dwBuildNumber, 19045u);
  EXPECT_EQ(info.dwPlatformId, 2u);

  // The extended record's size is accepted too; any other size is not.
  alignas(RTL_OSVERSIONINFOW) unsigned char extended[284] = {};
  const DWORD extendedSize = sizeof extended;
  std::memcpy(extended, &extendedSize, sizeof extendedSize);
  EXPECT_EQ(getVersion(reinterpret_cast<RTL_OSVERSIONINFOW*>(extended)), 0);
  info.dwOSVersionInfoSize = 100;
  EXPECT_EQ(getVersion(&info), static_cast<NTSTATUS>(0xC000000Du));
}

TEST(PlatformModules, ProceduresAreFoundOnlyInTheirOwnModule) {
  HMODULE system = GetModuleHandleW(u"ntdll.dll");
  EXPECT_EQ(GetProcAddress(system, "GlobalAlloc"), reinterpret_cast<FARPROC>(&GlobalAlloc));
  // Procedures go by their names, not by the prefixed symbols behind them.
  EXPECT_EQ(GetProcAddress(system, "zq_GlobalAlloc"), nullptr);
  EXPECT_EQ(GetProcAddress(system, std::string(300, 'A').c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  // malloc is reachable from the module, but is not the module's own.
  EXPECT_EQ(GetProcAddress(system, "malloc"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(system, "NoSuchProcedure"), nullptr);
  EXPECT_EQ(GetProcAddress(system, MAKEINTRESOURCEA(5)), nullptr);

  const HMODULE refused[] = {nullptr, reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(system) + 16),
                             reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x12345))};
  for (HMODULE module : refused) {
    EXPECT_EQ(GetProcAddress(module, "RtlGetVersion"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

TEST(PlatformResources, ResourcesAreFoundByTypeAndId) {
  HMODULE module = ThisProgram();
  struct Case {
    uint32_t type;
    uint32_t id;
    std::string bytes;  // empty: not found
    DWORD error;
  };
  const Case cases[] = {
      {kVersionType, 7, "version7", 0},
      {kDataType, 3, "data5", 0},
      {kVersionType, 2, "", ERROR_RESOURCE_NAME_NOT_FOUND},  // bad length
      {kVersionType, 99, "", ERROR_RESOURCE_NAME_NOT_FOUND},
      {kDataType, 7, "", ERROR_RESOURCE_NAME_NOT_FOUND},
      {11, 7, "", ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.id);
    SetLastError(0);
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(c.id), MAKEINTRESOURCEA(c.type));
    if (c.bytes.empty()) {
      EXPECT_EQ(resource, nullptr);
      EXPECT_EQ(GetLastError(), c.error);
      continue;
    }
    ASSERT_NE(resource, nullptr);
    ASSERT_EQ(SizeofResource(module, resource), c.bytes.size());
    HGLOBAL loaded = LoadResource(module, resource);
    ASSERT_NE(loaded, nullptr);
    const void* bytes = LockResource(loaded);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(bytes), c.bytes.size()), c.bytes);
  }
}

TEST(PlatformResources, StringNamesAndForeignHandlesAreRefusedUnread) {
  HMODULE module = ThisProgram();
  EXPECT_EQ(FindResourceA(module, "VERSION", RT_VERSION), nullptr);
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(7), "VERSION"), nullptr);
  // The platform library carries no resources of that type.
  EXPECT_EQ(FindResourceA(GetModuleHandleW(u"ntdll.dll"), MAKEINTRESOURCEA(7), RT_VERSION), nullptr);
  EXPECT_EQ(FindResourceA(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x10)), MAKEINTRESOURCEA(7), RT_VERSION),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  int local = 0;
  HRSRC foreign = &local;
  EXPECT_EQ(LoadResource(module, foreign), nullptr);
  EXPECT_EQ(SizeofResource(module, foreign), 0u);
  EXPECT_EQ(LockResource(&local), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
