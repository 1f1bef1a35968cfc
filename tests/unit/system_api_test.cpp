#include "support/system_api.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/pdf_exporter.h"
#include "exporter_fixture.h"
#include "platform/gdi.h"
#include "platform/testing.h"

namespace {

class SystemApiTest : public testing::Test {
 protected:
  void TearDown() override {
    ZqTestResetLibraries();
    ZqTestClearFaults();
    ZqTestSetDefaultPrinter(nullptr, 0);
  }
};

std::u16string PlatformSystemDirectory() {
  WCHAR buffer[260];
  const UINT length = GetSystemDirectoryW(buffer, 260);
  return std::u16string(buffer, length < 260 ? length : 0);
}

TEST_F(SystemApiTest, EveryWrapperAnswersZeroAndDoesNothingWhileItsEntryIsMissing) {
  SystemApi api;
  HCRYPTPROV provider = 7;
  HCRYPTKEY key = 7;
  BYTE data[4] = {1, 2, 3, 4};
  DWORD length = 4, needed = 9, returned = 9;
  const std::function<BOOL()> calls[] = {
      [&] { return api.CryptAcquireContextA(&provider, "c", MS_DEF_PROV_A, PROV_RSA_FULL, 0); },
      [&] { return api.CryptAcquireContextW(&provider, u"c", nullptr, PROV_RSA_FULL, 0); },
      [&] { return api.CryptDestroyKey(key); },
      [&] { return api.CryptEncrypt(key, 0, TRUE, 0, data, &length, 4); },
      [&] { return api.CryptGenRandom(provider, 4, data); },
      [&] { return api.CryptImportKey(provider, data, 4, 0, 0, &key); },
      [&] { return api.CryptReleaseContext(provider, 0); },
      [&] { return api.EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, data, 4, &needed, &returned); },
  };
  SetLastError(12345);
  for (const auto& call : calls) EXPECT_EQ(call(), FALSE);
  EXPECT_EQ(GetLastError(), 12345u);
  EXPECT_EQ(provider, 7u);
  EXPECT_EQ(key, 7u);
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(needed, 9u);
  for (size_t i = 0; i < kSystemEntryCount; ++i) EXPECT_EQ(api.entry(static_cast<SystemEntry>(i)), nullptr);
}

TEST_F(SystemApiTest, LoadingTakesTheSystemDirectoryAndTheTwoCryptographicLibraries) {
  SystemApi api;
  api.LoadSystemLibraries();
  EXPECT_EQ(api.system_directory(), PlatformSystemDirectory() + u"\\");
  EXPECT_NE(api.module(SystemLibrary::kAdvapi32), nullptr);
  EXPECT_NE(api.module(SystemLibrary::kCrypt32), nullptr);
  EXPECT_EQ(api.module(SystemLibrary::kWininet), nullptr);
  EXPECT_EQ(api.module(SystemLibrary::kWinspool), nullptr);
  EXPECT_EQ(api.entry(SystemEntry::CryptEncrypt), reinterpret_cast<FARPROC>(&CryptEncrypt));
  EXPECT_EQ(ZqTestLibraryReferences("advapi32.dll"), 1u);
  EXPECT_EQ(ZqTestLibraryReferences("crypt32.dll"), 1u);

  HCRYPTPROV provider = 0;
  ASSERT_TRUE(api.CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  EXPECT_TRUE(api.CryptReleaseContext(provider, 0));

  // Loading again takes no further reference.
  EXPECT_TRUE(api.LoadModule(SystemLibrary::kAdvapi32));
  EXPECT_EQ(ZqTestLibraryReferences("advapi32.dll"), 1u);
  api.FreeLibraries();
  EXPECT_EQ(ZqTestLibraryReferences("advapi32.dll"), 0u);
  EXPECT_EQ(ZqTestLibraryReferences("crypt32.dll"), 0u);
  EXPECT_EQ(api.entry(SystemEntry::CryptEncrypt), nullptr);
}

TEST_F(SystemApiTest, ALibraryOnlyOnTheSearchPathIsFoundByItsBareName) {
  ZqTestPlaceLibrary("winspool.drv", ZQ_TEST_LIBRARY_ON_SEARCH_PATH);
  SystemApi api;
  api.LoadSystemLibraries();
  ASSERT_FALSE(api.system_directory().empty());
  EXPECT_TRUE(api.LoadModule(SystemLibrary::kWinspool));
  EXPECT_NE(api.entry(SystemEntry::EnumPrintersA), nullptr);
}

TEST_F(SystemApiTest, TheBareNameIsTriedOnlyAfterTheSystemDirectory) {
  struct Case {
    const char* label;
    bool directoryKnown;
    bool loaded;  // after the first LoadLibraryW has been made to fail
  };
  const Case cases[] = {
      {"directory known: a second attempt by name", true, true},
      {"no directory: the first attempt was by name", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SystemApi api;
    if (!c.directoryKnown) ZqTestFailCall("GetSystemDirectoryW", 0);
    ZqTestPlaceLibrary("advapi32.dll", 0);
    ZqTestPlaceLibrary("crypt32.dll", 0);
    api.LoadSystemLibraries();
    ZqTestResetLibraries();
    EXPECT_EQ(api.system_directory().empty(), !c.directoryKnown);
    ZqTestFailCall("LoadLibraryW", 0);
    EXPECT_EQ(api.LoadModule(SystemLibrary::kWinspool), c.loaded);
    ZqTestClearFaults();
    EXPECT_EQ(ZqTestLibraryReferences("winspool.drv"), c.loaded ? 1u : 0u);
  }
}

TEST_F(SystemApiTest, AMissingLibraryOrEntryLeavesOnlyItsOwnPointersEmpty) {
  ZqTestPlaceLibrary("crypt32.dll", 0);
  ZqTestHideLibraryEntry("advapi32.dll", "CryptGenRandom");
  SystemApi api;
  api.LoadSystemLibraries();
  EXPECT_EQ(api.module(SystemLibrary::kCrypt32), nullptr);
  ASSERT_NE(api.module(SystemLibrary::kAdvapi32), nullptr);
  EXPECT_EQ(api.entry(SystemEntry::CryptGenRandom), nullptr);
  HCRYPTPROV provider = 0;
  ASSERT_TRUE(api.CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  BYTE data[4] = {};
  EXPECT_FALSE(api.CryptGenRandom(provider, 4, data));
  EXPECT_TRUE(api.CryptReleaseContext(provider, 0));
}

TEST_F(SystemApiTest, ResolvingHelpers) {
  FARPROC functions[2] = {reinterpret_cast<FARPROC>(1), reinterpret_cast<FARPROC>(1)};
  const char* names[2] = {"CryptEncrypt", "NoSuchEntry"};
  EXPECT_EQ(LoadLibraryAndResolve(u"advapi32.dll", names, 0, functions, false), nullptr);
  EXPECT_EQ(ZqTestLibraryReferences("advapi32.dll"), 0u);

  HMODULE module = LoadLibraryAndResolve(u"advapi32.dll", names, 2, functions, false);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(functions[0], nullptr);
  EXPECT_EQ(functions[1], nullptr);
  EXPECT_TRUE(FreeLibrarySafe(module));

  EXPECT_EQ(LoadLibraryAndResolve(u"advapi32.dll", names, 2, functions, true), nullptr);
  EXPECT_EQ(functions[0], nullptr);
  EXPECT_EQ(ZqTestLibraryReferences("advapi32.dll"), 0u);

  EXPECT_EQ(LoadLibraryAndResolve(u"missing.dll", names, 2, functions, false), nullptr);
  EXPECT_EQ(LoadLibrarySafe(nullptr), nullptr);
  EXPECT_EQ(LoadLibrarySafe(u""), nullptr);
  EXPECT_FALSE(FreeLibrarySafe(nullptr));

  // The quiet error mode is in force only during the call.
  const UINT before = SetErrorMode(0x4);
  module = LoadLibrarySafe(u"winspool.drv");
  EXPECT_EQ(SetErrorMode(before), 0x4u);
  EXPECT_TRUE(FreeLibrarySafe(module));
}

TEST_F(SystemApiTest, TheDefaultPrinterFromTheSpoolerWhenTheProfileHasNone) {
  ZqTestSetDefaultPrinter("Office Printer,winspool,LPT1:", 300);
  struct Case {
    const char* label;
    bool spoolerPresent;
    uint32_t contextFlag;
  };
  const Case cases[] = {
      {"the spooler names the printer", true, ExporterFlags::kCreatedDc},
      {"no spooler: the screen", false, ExporterFlags::kScreenDc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ZqTestPlaceLibrary("winspool.drv", c.spoolerPresent ? ZQ_TEST_LIBRARY_IN_SYSTEM_DIRECTORY : 0);
    ZqTestFailCall("GetProfileStringA", 0);
    {
      ExporterFixture fixture;
      PdfExporter& e = fixture.Begin();
      EXPECT_EQ(e.flags() & (ExporterFlags::kCreatedDc | ExporterFlags::kScreenDc), c.contextFlag);
      EXPECT_EQ(ZqTestLibraryReferences("winspool.drv"), c.spoolerPresent ? 1u : 0u);
    }
    // Freed with the exporter.
    EXPECT_EQ(ZqTestLibraryReferences("winspool.drv"), 0u);
  }
  ZqTestClearFaults();
}

}  // namespace
