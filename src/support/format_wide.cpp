/*
 * Formats into a stack buffer, then converts the bytes into the caller's string.
 */
#include "support/format_wide.h"

#include <cstdarg>
#include <cstdio>

#include "platform/kernel.h"

size_t FormatToWide(std::u16string& out, const char* format, ...) {
  out.clear();
  char buffer[2048];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  // vsnprintf answers the length it needed, so 2048 or more means cut text, which is dropped
  // whole.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return 0;
  out.resize(static_cast<size_t>(length));
  const int widened = MultiByteToWideChar(1252, 0, buffer, length, out.data(), length);
  out.resize(widened > 0 ? static_cast<size_t>(widened) : 0);
  return out.size();
}
