// EMR_EXTTEXTOUTA: the record's bytes become UTF-16 in the code page of
// the selected font's character set (a symbol font's bytes move into its
// symbol area), in an EMR_EXTTEXTOUTW record that is then drawn.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/pdf_exporter.h"
#include "page/text_drawing.h"
#include "platform/fonts.h"
#include "platform/kernel.h"

namespace {

constexpr uint32_t kWinAnsiCodePage = 1252;

void Store32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

}  // namespace

void PdfExporter::DrawTextA(uint8_t* bytes) {
  using namespace text_record;
  const EmfRecord record(bytes);
  record.RequirePart(0, kFixedSize);
  if (!TextRecordOnPage(record)) return;
  if (flags_ & ExporterFlags::kFieldOpen) return;

  // nChars is a byte count; the bytes and their advances must lie inside
  // the record.
  const uint64_t n = record.U32(kNCharsAt);
  const uint32_t options = record.U32(kOptionsAt);
  const uint64_t advanceBytes = ((options & kPdy) ? 8u : 4u) * n;
  if (n != 0) {
    record.RequirePart(record.U32(kOffStringAt), n);
    record.RequirePart(record.U32(kOffDxAt), advanceBytes);
  }

  // Without text, or without a usable font, only the background is drawn.
  const uint8_t* fontRecord = engine_.state.font;
  uint32_t index = UINT32_MAX;
  if (fontRecord != nullptr) std::memcpy(&index, fontRecord + kIhFontAt, sizeof index);
  if (n == 0 || index >= fonts_.size()) {
    uint8_t empty[kFixedSize];
    std::memcpy(empty, bytes, kFixedSize);
    Store32(empty, emr::kExtTextOutW);
    Store32(empty + 4, kFixedSize);
    Store32(empty + kNCharsAt, 0);
    DrawText(empty);
    return;
  }

  // The code page of the font's character set.
  PdfFont& own = fonts_[index];
  SelectGdiObject(own.font);
  const int charset = GetTextCharset(referenceDc_);
  uint32_t codePage = 0;
  uint32_t symbolBase = 0;
  if (charset == SYMBOL_CHARSET) {
    const PdfFont& font = own.substitute != 0 && own.substitute <= fonts_.size() ? fonts_[own.substitute - 1] : own;
    symbolBase = font.program.symbolBase;
    if (symbolBase == 0 && IsValidCodePage(kWinAnsiCodePage)) codePage = kWinAnsiCodePage;
  } else {
    CHARSETINFO info{};
    if (TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(charset)), &info, TCI_SRCCHARSET) &&
        IsValidCodePage(info.ciACP))
      codePage = info.ciACP;
  }

  // In a double-byte system code page a lead byte takes its trail byte
  // along; the walk never leaves the record's bytes.
  const uint8_t* string = bytes + record.U32(kOffStringAt);
  uint64_t b = n;
  CPINFO cpInfo{};
  if (GetCPInfo(CP_ACP, &cpInfo) && cpInfo.MaxCharSize > 1) {
    uint64_t count = 0;
    while (count < n) count += IsDBCSLeadByteEx(codePage, string[count]) ? 2 : 1;
    b = std::min(count, n);
  }

  // The wide record: the fixed part, n units, then the advances.
  const uint64_t size = kFixedSize + 2 * n + advanceBytes;
  if (size > UINT32_MAX || n > INT32_MAX) RaiseError(kErrorInternal);
  std::vector<uint8_t> wide(static_cast<size_t>(size), 0);
  std::memcpy(wide.data(), bytes, kFixedSize);
  Store32(wide.data(), emr::kExtTextOutW);
  Store32(wide.data() + 4, static_cast<uint32_t>(size));
  Store32(wide.data() + kOffStringAt, static_cast<uint32_t>(kFixedSize));
  Store32(wide.data() + kOffDxAt, static_cast<uint32_t>(kFixedSize + 2 * n));
  uint8_t* units = wide.data() + kFixedSize;
  if (symbolBase != 0) {
    for (uint64_t i = 0; i < n; ++i) {
      const auto unit = static_cast<char16_t>(symbolBase + string[i]);
      std::memcpy(units + 2 * i, &unit, sizeof unit);
    }
  } else {
    // Units the conversion does not fill stay 0, which draws nothing.
    std::vector<WCHAR> converted(static_cast<size_t>(n), 0);
    MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(string), static_cast<int>(b), converted.data(),
                        static_cast<int>(n));
    std::memcpy(units, converted.data(), 2 * static_cast<size_t>(n));
  }
  std::memcpy(units + 2 * n, bytes + record.U32(kOffDxAt), static_cast<size_t>(advanceBytes));
  DrawText(wide.data());
}
