// GetFontData: the layer's own reader of the font file. Every range is
// checked against the file and the table in 64-bit arithmetic; a copy is
// never longer than what is left of the table.
#include <algorithm>
#include <cstring>

#include "fonts/font_objects.h"
#include "fonts/sfnt.h"
#include "platform/kernel.h"
#include "platform/testing.h"

extern "C" DWORD GetFontData(HDC dc, DWORD table, DWORD offset, void* buffer, DWORD size) {
  using namespace zq::platform;
  SelectedFont selected;
  if (!GetSelectedFont(dc, &selected) || selected.face == nullptr) return GDI_ERROR;
  if (ZqTestShouldFail("GetFontData")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  const FontFace& face = *selected.face;
  std::span<const uint8_t> data;
  if (table == 0) {
    data = face.bytes();
  } else if (table == TagValue("ttcf")) {
    if (!face.in_collection()) return GDI_ERROR;
    data = face.bytes();
  } else {
    data = FindTable(face.bytes(), face.tables(), table);
    const bool present = std::any_of(face.tables().begin(), face.tables().end(),
                                     [&](const TableEntry& entry) { return entry.tag == table; });
    if (!present) return GDI_ERROR;
  }
  if (offset > data.size()) return GDI_ERROR;
  const uint64_t left = data.size() - uint64_t{offset};
  if (buffer == nullptr || size == 0) return static_cast<DWORD>(left);
  const uint64_t copied = left < size ? left : size;
  std::memcpy(buffer, data.data() + offset, static_cast<size_t>(copied));
  return static_cast<DWORD>(copied);
}
