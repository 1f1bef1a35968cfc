/* Functions of a host's own that carry the names of platform calls the
 * filter makes, with other signatures and meanings. This file includes no
 * header of the filter's: the host knows nothing of the layer's names. Each
 * counts its calls, so the host sees whether anything but itself called
 * them. */
#include <stddef.h>

int own_names_calls = 0;

int WriteFile(const char* text) {
  ++own_names_calls;
  return text == NULL ? -1 : -2;
}

long Rectangle(long width, long height) {
  ++own_names_calls;
  return width * height;
}

unsigned GetLastError(void) {
  ++own_names_calls;
  return 0xDEADu;
}

void* CreateFontIndirectW(const void* description) {
  ++own_names_calls;
  (void)description;
  return NULL;
}

unsigned long GetFontData(void* font, unsigned long table, unsigned long offset, void* buffer,
                          unsigned long size) {
  ++own_names_calls;
  (void)font, (void)table, (void)offset, (void)buffer, (void)size;
  return 0xFFFFFFFFul;
}

int DeleteObject(void* object) {
  ++own_names_calls;
  (void)object;
  return 0;
}
