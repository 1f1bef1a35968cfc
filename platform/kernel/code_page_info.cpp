// Code page queries over the pages the conversions support: Windows-1252
// (the ANSI code page), Macintosh Roman and UTF-8.
#include "platform/kernel.h"

namespace {

constexpr UINT kAnsiCodePage = 1252;
constexpr UINT kMacRoman = 10000;

// The longest character of a supported page in bytes; 0 for any other.
UINT MaxCharSize(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_MACCP:
    case kAnsiCodePage:
    case kMacRoman:
      return 1;
    case CP_UTF8:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

extern "C" {

UINT GetACP(void) { return kAnsiCodePage; }

BOOL IsValidCodePage(UINT codePage) { return codePage != CP_ACP && codePage != CP_MACCP && MaxCharSize(codePage) != 0; }

BOOL GetCPInfo(UINT codePage, CPINFO* info) {
  const UINT size = MaxCharSize(codePage);
  if (size == 0 || info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *info = CPINFO{};
  info->MaxCharSize = size;
  info->DefaultChar[0] = '?';
  return TRUE;
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE) {
  if (MaxCharSize(codePage) == 0) SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // extern "C"
