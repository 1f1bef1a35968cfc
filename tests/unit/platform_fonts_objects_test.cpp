// Font objects: creation, selection with the previous object answered,
// deletion refused while selected, and handle checks.
#include <gtest/gtest.h>

#include "tests/unit/font_fixtures.h"

namespace {

using zq::test::MakeLogFont;

TEST(FontObjects, SelectionAnswersThePreviousObject) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  const LOGFONTW logfont = MakeLogFont(u"ZQ Test");
  HFONT first = CreateFontIndirectW(&logfont);
  HFONT second = CreateFontIndirectW(&logfont);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(GetObjectType(first), OBJ_FONT);

  HGDIOBJ stock = SelectObject(dc, first);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(GetObjectType(stock), OBJ_FONT);
  EXPECT_EQ(SelectObject(dc, second), first);
  EXPECT_FALSE(DeleteObject(second));  // still selected
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_EQ(SelectObject(dc, stock), second);
  EXPECT_TRUE(DeleteObject(second));
  EXPECT_FALSE(DeleteObject(second));  // already gone
  EXPECT_EQ(GetObjectType(second), 0u);
  EXPECT_TRUE(DeleteObject(stock));  // stock objects stay
  EXPECT_EQ(GetObjectType(stock), OBJ_FONT);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
}

TEST(FontObjects, ReleasedContextsGiveUpTheirFont) {
  const LOGFONTW logfont = MakeLogFont(u"ZQ Test");
  HFONT font = CreateFontIndirectW(&logfont);
  ASSERT_NE(font, nullptr);
  HDC dc = GetDC(nullptr);
  ASSERT_NE(SelectObject(dc, font), nullptr);
  EXPECT_FALSE(DeleteObject(font));
  ReleaseDC(nullptr, dc);
  EXPECT_TRUE(DeleteObject(font));
}

TEST(FontObjects, RefusesWhatIsNotAFontOrAContext) {
  HDC dc = GetDC(nullptr);
  const LOGFONTW logfont = MakeLogFont(u"ZQ Test");
  HFONT font = CreateFontIndirectW(&logfont);
  EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
  EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
  EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(dc)), nullptr);  // a context is not a font
  EXPECT_EQ(SelectObject(nullptr, font), nullptr);
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(0x55)));
  EXPECT_FALSE(DeleteObject(nullptr));
  EXPECT_EQ(GetTextCharset(nullptr), DEFAULT_CHARSET);
  TEXTMETRICW tm{};
  EXPECT_FALSE(GetTextMetricsW(nullptr, &tm));
  EXPECT_TRUE(DeleteObject(font));
  ReleaseDC(nullptr, dc);
}

TEST(FontObjects, ANewContextHasTheStockFont) {
  HDC dc = GetDC(nullptr);
  TEXTMETRICW tm{};
  EXPECT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_GT(tm.tmHeight, 0);
  ReleaseDC(nullptr, dc);
}

struct CharsetCase {
  UINT charset;
  UINT codePage;
  DWORD signatureBit;
};

TEST(CharsetInfo, TranslatesCharsetsCodePagesAndSignatures) {
  const CharsetCase cases[] = {{ANSI_CHARSET, 1252, 0},   {EASTEUROPE_CHARSET, 1250, 1},  {RUSSIAN_CHARSET, 1251, 2},
                               {GREEK_CHARSET, 1253, 3},  {TURKISH_CHARSET, 1254, 4},     {HEBREW_CHARSET, 1255, 5},
                               {ARABIC_CHARSET, 1256, 6}, {BALTIC_CHARSET, 1257, 7},      {VIETNAMESE_CHARSET, 1258, 8},
                               {THAI_CHARSET, 874, 16},   {SHIFTJIS_CHARSET, 932, 17},    {GB2312_CHARSET, 936, 18},
                               {HANGUL_CHARSET, 949, 19}, {CHINESEBIG5_CHARSET, 950, 20}, {JOHAB_CHARSET, 1361, 21},
                               {SYMBOL_CHARSET, 42, 31}};
  for (const CharsetCase& c : cases) {
    CHARSETINFO info{};
    ASSERT_TRUE(
        TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(c.charset)), &info, TCI_SRCCHARSET))
        << c.charset;
    EXPECT_EQ(info.ciACP, c.codePage);
    EXPECT_EQ(info.fs.fsCsb[0], 1u << c.signatureBit);
    CHARSETINFO back{};
    ASSERT_TRUE(
        TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(c.codePage)), &back, TCI_SRCCODEPAGE));
    EXPECT_EQ(back.ciCharset, c.charset);
    DWORD signature[2] = {1u << c.signatureBit, 0};
    CHARSETINFO fromSignature{};
    ASSERT_TRUE(TranslateCharsetInfo(signature, &fromSignature, TCI_SRCFONTSIG));
    EXPECT_EQ(fromSignature.ciCharset, c.charset);
  }
  CHARSETINFO info{};
  EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(77)), &info, TCI_SRCCHARSET));
  EXPECT_FALSE(TranslateCharsetInfo(nullptr, &info, 99));
}

}  // namespace
