#include "fonts/charsets.h"

#include "platform/fonts.h"
#include "platform/kernel.h"

namespace zq::platform {

namespace {

struct Charset {
  uint8_t charset;
  uint16_t codePage;
  uint8_t codePageBit;  // in ulCodePageRange1
  const char* language;
};

constexpr uint16_t kSymbolCodePage = 42;  // CP_SYMBOL

// In the order of the code-page bits.
constexpr Charset kCharsets[] = {
    {ANSI_CHARSET, 1252, 0, nullptr},    {EASTEUROPE_CHARSET, 1250, 1, "cs"},
    {RUSSIAN_CHARSET, 1251, 2, "ru"},    {GREEK_CHARSET, 1253, 3, "el"},
    {TURKISH_CHARSET, 1254, 4, "tr"},    {HEBREW_CHARSET, 1255, 5, "he"},
    {ARABIC_CHARSET, 1256, 6, "ar"},     {BALTIC_CHARSET, 1257, 7, "lt"},
    {VIETNAMESE_CHARSET, 1258, 8, "vi"}, {THAI_CHARSET, 874, 16, "th"},
    {SHIFTJIS_CHARSET, 932, 17, "ja"},   {GB2312_CHARSET, 936, 18, "zh-cn"},
    {HANGUL_CHARSET, 949, 19, "ko"},     {CHINESEBIG5_CHARSET, 950, 20, "zh-tw"},
    {JOHAB_CHARSET, 1361, 21, "ko"},     {SYMBOL_CHARSET, kSymbolCodePage, 31, nullptr},
};

template <class Predicate>
const Charset* FindCharset(Predicate matches) {
  for (const Charset& entry : kCharsets) {
    if (matches(entry)) return &entry;
  }
  return nullptr;
}

bool Covers(const FaceValues& face, const Charset& entry) {
  // Without code-page ranges a face is taken to cover Windows-1252 only.
  if (!face.hasOs2 || face.os2Version == 0 || (face.codePages1 == 0 && face.codePages2 == 0))
    return entry.charset == ANSI_CHARSET;
  return (face.codePages1 >> entry.codePageBit) & 1u;
}

}  // namespace

const char* LanguageOfCharset(uint32_t charset) {
  const Charset* entry = FindCharset([&](const Charset& c) { return c.charset == charset; });
  return entry == nullptr ? nullptr : entry->language;
}

uint8_t RealisedCharset(const FaceValues& face, uint32_t requested) {
  if (face.symbolCmap || ((face.codePages1 >> 31) & 1u)) return SYMBOL_CHARSET;
  const Charset* wanted = FindCharset([&](const Charset& c) { return c.charset == requested; });
  if (wanted != nullptr && wanted->charset != SYMBOL_CHARSET && Covers(face, *wanted)) return wanted->charset;
  const Charset* first = FindCharset([&](const Charset& c) { return c.charset != SYMBOL_CHARSET && Covers(face, c); });
  return first == nullptr ? static_cast<uint8_t>(ANSI_CHARSET) : first->charset;
}

}  // namespace zq::platform

extern "C" BOOL TranslateCharsetInfo(DWORD* source, CHARSETINFO* info, DWORD flags) {
  using zq::platform::Charset;
  using zq::platform::FindCharset;
  const Charset* entry = nullptr;
  const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(source));
  switch (flags) {
    case TCI_SRCCHARSET:
      entry = FindCharset([&](const Charset& c) { return c.charset == value; });
      break;
    case TCI_SRCCODEPAGE:
      entry = FindCharset([&](const Charset& c) { return c.codePage == value; });
      break;
    case TCI_SRCFONTSIG:
      if (source != nullptr) {
        const DWORD ranges = source[0];
        entry = FindCharset([&](const Charset& c) { return (ranges >> c.codePageBit) & 1u; });
      }
      break;
    default:
      break;
  }
  if (entry == nullptr || info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *info = CHARSETINFO{};
  info->ciCharset = entry->charset;
  info->ciACP = entry->codePage;
  info->fs.fsCsb[0] = 1u << entry->codePageBit;
  return TRUE;
}
