#include <gtest/gtest.h>

#include <dlfcn.h>

#include "api/module_version.h"
#include "platform/kernel.h"

namespace {

// A version resource whose key is not followed by the fixed-information
// signature: this test program answers no version.
struct BrokenVersionNote {
  uint32_t nameSize, descriptionSize, type;
  char name[8];
  uint32_t id, size;
  uint16_t wLength, wValueLength, wType;
  char16_t key[16];
  uint16_t padding;
  uint32_t fixedInfo[13];
};

extern "C" __attribute__((section(".note.zq.resource"), used, aligned(4)))
const BrokenVersionNote zq_test_broken_version = {
    7, 8 + 92, 16, {'Z', 'Q', 'R', 'S', 'R', 'C', 0, 0}, 1, 92, 92, 52, 0, u"VS_VERSION_INFO", 0,
    {0xFEEF04BCu, 0x10000u, 0x1A0001u, 0x20003u}};

HMODULE ModuleOf(const void* address) {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<const WCHAR*>(address), &module);
  return module;
}

TEST(ModuleVersion, TheFilterLibraryCarriesTheProjectVersion) {
  void* library = dlopen(ZQ_FILTER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  HMODULE module = ModuleOf(dlsym(library, "ZQ_Export"));
  ASSERT_NE(module, nullptr);
  uint32_t version[4];
  ASSERT_TRUE(GetModuleFileVersion(module, version));
  EXPECT_EQ(version[0], 26u);
  EXPECT_EQ(version[1], 1u);
  EXPECT_EQ(version[2], 0u);
  EXPECT_EQ(version[3], 1u);
  dlclose(library);
}

TEST(ModuleVersion, BrokenSignatureAnswersNoVersion) {
  uint32_t version[4] = {9, 9, 9, 9};
  EXPECT_FALSE(GetModuleFileVersion(ModuleOf(&zq_test_broken_version), version));
  EXPECT_EQ(version[0] | version[1] | version[2] | version[3], 0u);
  EXPECT_FALSE(GetModuleFileVersion(nullptr, version));
}

}  // namespace
