#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

POINT Map(HDC dc, int x, int y) {
  POINT point{x, y};
  EXPECT_TRUE(LPtoDP(dc, &point, 1));
  return point;
}

TEST(PlatformDeviceContext, TheScreenHas96DotsPerInch) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(screen)), OBJ_DC);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1920);
  EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 1080);
  EXPECT_EQ(GetDeviceCaps(screen, HORZSIZE), 508);
  EXPECT_EQ(GetDeviceCaps(screen, VERTSIZE), 286);
  EXPECT_EQ(DeleteDC(screen), FALSE);  // released, not deleted
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 0);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(screen)), 0u);
}

TEST(PlatformDeviceContext, SavedLevelsRestoreTheMapping) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  EXPECT_EQ(SaveDC(dc), 1);

  // The reference mapping of the exporter: twips to pixels.
  EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
  EXPECT_TRUE(SetWindowOrgEx(dc, 0, 0, nullptr));
  EXPECT_TRUE(SetViewportOrgEx(dc, 0, 0, nullptr));
  SIZE previous{};
  EXPECT_TRUE(SetWindowExtEx(dc, 1440, 1440, &previous));
  EXPECT_EQ(previous.cx, 1);
  EXPECT_EQ(previous.cy, 1);
  EXPECT_TRUE(SetViewportExtEx(dc, 96, 96, nullptr));
  POINT mapped = Map(dc, 1440, 2880);
  EXPECT_EQ(mapped.x, 96);
  EXPECT_EQ(mapped.y, 192);
  mapped = Map(dc, 7, -8);  // 0.4667 and -0.5333 pixels
  EXPECT_EQ(mapped.x, 0);
  EXPECT_EQ(mapped.y, -1);

  EXPECT_EQ(SaveDC(dc), 2);
  POINT origin{};
  EXPECT_TRUE(SetWindowOrgEx(dc, 1440, 0, &origin));
  EXPECT_EQ(origin.x, 0);
  EXPECT_TRUE(SetViewportOrgEx(dc, 10, 20, nullptr));
  mapped = Map(dc, 2880, 1440);
  EXPECT_EQ(mapped.x, 106);
  EXPECT_EQ(mapped.y, 116);
  EXPECT_EQ(SaveDC(dc), 3);
  EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_ANISOTROPIC);

  // Back to level 2: the state saved there is in force again.
  EXPECT_TRUE(RestoreDC(dc, 2));
  EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
  mapped = Map(dc, 1440, 1440);
  EXPECT_EQ(mapped.x, 96);
  SIZE extent{};
  EXPECT_TRUE(GetWindowExtEx(dc, &extent));
  EXPECT_EQ(extent.cx, 1440);
  EXPECT_TRUE(GetViewportExtEx(dc, &extent));
  EXPECT_EQ(extent.cy, 96);

  EXPECT_FALSE(RestoreDC(dc, 2));  // that level is gone
  EXPECT_FALSE(RestoreDC(dc, 0));
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  EXPECT_FALSE(RestoreDC(dc, -1));
  EXPECT_EQ(Map(dc, 1440, 5).x, 1440);
  ReleaseDC(nullptr, dc);
}

TEST(PlatformDeviceContext, ExtentsChangeOnlyInScalableModes) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(dc)), OBJ_MEMDC);
  EXPECT_TRUE(SetWindowExtEx(dc, 50, 50, nullptr));
  SIZE extent{};
  EXPECT_TRUE(GetWindowExtEx(dc, &extent));
  EXPECT_EQ(extent.cx, 1);

  // Twips on a 96-dpi device: y grows upwards.
  EXPECT_EQ(SetMapMode(dc, MM_TWIPS), MM_TEXT);
  const POINT mapped = Map(dc, 1440, 1440);
  EXPECT_NEAR(mapped.x, 96, 1);
  EXPECT_NEAR(mapped.y, -96, 1);

  EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TWIPS);
  EXPECT_FALSE(SetWindowExtEx(dc, 0, 10, nullptr));
  EXPECT_TRUE(SetWindowExtEx(dc, 10, 10, nullptr));
  EXPECT_EQ(SetMapMode(dc, 99), 0);
  EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);  // deleted, not released
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
}

TEST(PlatformDeviceContext, APrinterExistsOnlyWhenATestSetsOneUp) {
  EXPECT_EQ(CreateDCA("winspool", "Office Printer", "LPT1:", nullptr), nullptr);
  ZqTestSetDefaultPrinter("Office Printer,winspool,LPT1:", 600);
  HDC printer = CreateDCA("winspool", "Office Printer", "LPT1:", nullptr);
  EXPECT_EQ(CreateDCA("winspool", "Other Printer", "LPT1:", nullptr), nullptr);
  ZqTestSetDefaultPrinter(nullptr, 0);
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(printer)), OBJ_DC);
  EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(printer, HORZSIZE), 210);
  EXPECT_EQ(GetDeviceCaps(printer, HORZRES), 4961);

  // A memory context shares its device's resolution.
  HDC memory = CreateCompatibleDC(printer);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSY), 600);
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteDC(printer));
  EXPECT_EQ(CreateCompatibleDC(printer), nullptr);
}

TEST(PlatformDeviceContext, ForeignValuesAreRefused) {
  int local = 0;
  const HDC refused[] = {nullptr, reinterpret_cast<HDC>(&local),
                         reinterpret_cast<HDC>((static_cast<uintptr_t>(1) << 60) | 3),
                         reinterpret_cast<HDC>(~static_cast<uintptr_t>(0))};
  for (HDC dc : refused) {
    EXPECT_EQ(SaveDC(dc), 0);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), 0);
    EXPECT_FALSE(SetWindowOrgEx(dc, 0, 0, nullptr));
    POINT point{};
    EXPECT_FALSE(LPtoDP(dc, &point, 1));
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  EXPECT_EQ(GetDC(&local), nullptr);
}

TEST(PlatformSystemColours, WindowIsWhiteAndItsTextBlack) {
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x00FFFFFFu);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), 0x00000000u);
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColor(1000), 0u);
}

}  // namespace
