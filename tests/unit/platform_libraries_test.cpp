#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/certificates.h"
#include "platform/crypto.h"
#include "platform/kernel.h"
#include "platform/spooler.h"
#include "platform/testing.h"

namespace {

class PlatformLibraries : public testing::Test {
 protected:
  void TearDown() override {
    ZqTestResetLibraries();
    ZqTestClearFaults();
  }
};

std::u16string SystemDirectory() {
  WCHAR buffer[4096];
  const UINT length = GetSystemDirectoryW(buffer, 4096);
  return std::u16string(buffer, length);
}

std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST_F(PlatformLibraries, TheSystemDirectoryIsWhereTheLayerLives) {
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<const void*>(&GetSystemDirectoryW), &info), 0);
  std::string path = info.dli_fname;
  path.resize(path.rfind('/'));
  const std::u16string directory = SystemDirectory();
  EXPECT_EQ(directory, Utf16(path));

  // Too little room answers the room needed, terminator included.
  WCHAR small[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(GetSystemDirectoryW(small, 4), directory.size() + 1);
  EXPECT_EQ(small[0], u'x');
  EXPECT_EQ(GetSystemDirectoryW(nullptr, 0), directory.size() + 1);
  WCHAR exact[4096];
  EXPECT_EQ(GetSystemDirectoryW(exact, static_cast<UINT>(directory.size() + 1)), directory.size());
  EXPECT_EQ(exact[directory.size()], 0);

  ZqTestFailCall("GetSystemDirectoryW", 0);
  EXPECT_EQ(GetSystemDirectoryW(exact, 4096), 0u);
}

TEST_F(PlatformLibraries, NamesAreFoundAloneOrInTheSystemDirectory) {
  const std::u16string directory = SystemDirectory();
  struct Case {
    std::u16string name;
    bool found;
  };
  const Case cases[] = {
      {u"advapi32.dll", true},
      {u"ADVAPI32.DLL", true},
      {u"crypt32.dll", true},
      {u"wininet.dll", true},
      {u"winspool.drv", true},
      {directory + u"\\advapi32.dll", true},
      {directory + u"/winspool.drv", true},
      {u"kernel32.dll", false},
      {u"advapi32", false},
      {u"", false},
      {u"\\elsewhere\\advapi32.dll", false},
      {directory + u"\\sub\\advapi32.dll", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    HMODULE module = LoadLibraryW(c.name.c_str());
    EXPECT_EQ(module != nullptr, c.found);
    if (module != nullptr) {
      EXPECT_TRUE(FreeLibrary(module));
    } else {
      EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
  }
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
}

TEST_F(PlatformLibraries, OneHandlePerLibraryWhileReferenced) {
  HMODULE first = LoadLibraryW(u"advapi32.dll");
  HMODULE again = LoadLibraryW((SystemDirectory() + u"\\Advapi32.dll").c_str());
  HMODULE other = LoadLibraryW(u"winspool.drv");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_EQ(ZqTestLibraryReferences("advapi32.dll"), 2u);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_NE(GetProcAddress(first, "CryptEncrypt"), nullptr);
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_EQ(ZqTestLibraryReferences("advapi32.dll"), 0u);
  // A released handle is refused, never used.
  EXPECT_EQ(GetProcAddress(first, "CryptEncrypt"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(FreeLibrary(other));
  EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(0x1000)));
}

TEST_F(PlatformLibraries, EachLibraryOffersItsOwnEntries) {
  HMODULE advapi = LoadLibraryW(u"advapi32.dll");
  HMODULE spooler = LoadLibraryW(u"winspool.drv");
  HMODULE crypt32 = LoadLibraryW(u"crypt32.dll");
  ASSERT_NE(advapi, nullptr);
  EXPECT_EQ(GetProcAddress(advapi, "CryptEncrypt"), reinterpret_cast<FARPROC>(&CryptEncrypt));
  EXPECT_EQ(GetProcAddress(advapi, "CryptAcquireContextA"), reinterpret_cast<FARPROC>(&CryptAcquireContextA));
  EXPECT_EQ(GetProcAddress(spooler, "EnumPrintersA"), reinterpret_cast<FARPROC>(&EnumPrintersA));
  EXPECT_EQ(GetProcAddress(crypt32, "CryptSignMessage"), reinterpret_cast<FARPROC>(&CryptSignMessage));
  for (auto [module, name] : {std::pair{advapi, "EnumPrintersA"}, std::pair{spooler, "CryptEncrypt"},
                              std::pair{advapi, "cryptencrypt"}, std::pair{advapi, "GetLastError"},
                              std::pair{advapi, "CryptSignMessage"}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GetProcAddress(module, name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
  EXPECT_EQ(GetProcAddress(advapi, reinterpret_cast<const char*>(1)), nullptr);
  for (HMODULE module : {advapi, spooler, crypt32}) EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(PlatformLibraries, TestsCanMoveALibraryOrHideAnEntry) {
  const std::u16string inSystem = SystemDirectory() + u"\\advapi32.dll";
  ZqTestPlaceLibrary("AdvApi32.dll", ZQ_TEST_LIBRARY_ON_SEARCH_PATH);
  EXPECT_EQ(LoadLibraryW(inSystem.c_str()), nullptr);
  HMODULE module = LoadLibraryW(u"advapi32.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(FreeLibrary(module));

  ZqTestPlaceLibrary("advapi32.dll", 0);
  EXPECT_EQ(LoadLibraryW(u"advapi32.dll"), nullptr);
  EXPECT_EQ(LoadLibraryW(inSystem.c_str()), nullptr);

  ZqTestResetLibraries();
  ZqTestHideLibraryEntry("advapi32.dll", "CryptGenRandom");
  module = LoadLibraryW(inSystem.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetProcAddress(module, "CryptGenRandom"), nullptr);
  EXPECT_NE(GetProcAddress(module, "CryptEncrypt"), nullptr);
  ZqTestResetLibraries();
  EXPECT_NE(GetProcAddress(module, "CryptGenRandom"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));

  ZqTestFailCall("LoadLibraryW", 0);
  EXPECT_EQ(LoadLibraryW(u"advapi32.dll"), nullptr);
}

TEST_F(PlatformLibraries, SetErrorModeAnswersThePreviousMode) {
  const UINT original = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  EXPECT_EQ(SetErrorMode(original), SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

}  // namespace
