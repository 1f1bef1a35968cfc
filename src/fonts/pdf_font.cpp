// Font records: construction and hand-over between records, release of
// their handles, reads of font data through the right context, and the
// initialisation of a record from its GDI font.
#include "fonts/pdf_font.h"

#include <algorithm>
#include <cstring>

#include "core/pdf_exporter.h"
#include "fonts/font_tags.h"
#include "fonts/win_ansi.h"
#include "platform/gdi.h"
#include "support/error.h"

PdfFont::PdfFont(PdfExporter* fontOwner) : owner(fontOwner) {}

PdfFont::PdfFont(PdfFont&& other) noexcept { TakeOver(other); }

PdfFont& PdfFont::operator=(PdfFont&& other) noexcept {
  if (this != &other) {
    Release(kReleaseAll);
    TakeOver(other);
  }
  return *this;
}

PdfFont::~PdfFont() { Release(kReleaseAll); }

void PdfFont::TakeOver(PdfFont& other) noexcept {
  owner = other.owner;
  fullName = std::move(other.fullName);
  baseName = std::move(other.baseName);
  subsetPrefix = std::move(other.subsetPrefix);
  styleSuffix = std::move(other.styleSuffix);
  logfont = other.logfont;
  referenceDc = other.referenceDc;
  dataDc = other.dataDc;
  screenDc = std::exchange(other.screenDc, nullptr);
  font = std::exchange(other.font, nullptr);
  screenPrevious = std::exchange(other.screenPrevious, nullptr);
  other.dataDc = other.referenceDc;
  flags = other.flags;
  options = other.options;
  simulation = other.simulation;
  horizontalScale = other.horizontalScale;
  naturalWidth = other.naturalWidth;
  substitute = other.substitute;
  kind = other.kind;
  simpleFont = other.simpleFont;
  compositeFont = other.compositeFont;
  fieldFont = other.fieldFont;
  metrics = other.metrics;
  std::memcpy(singleByteWidths, other.singleByteWidths, sizeof singleByteWidths);
  std::memcpy(winAnsiWidths, other.winAnsiWidths, sizeof winAnsiWidths);
  defaultWidth = other.defaultWidth;
  descriptor = other.descriptor;
  widthRanges = std::move(other.widthRanges);
  usedCodes = other.usedCodes;
  program = std::move(other.program);
  kashida = other.kashida;
}

void PdfFont::Release(uint32_t what) {
  if ((what & kReleaseScreenDc) && screenDc != nullptr) {
    if (screenPrevious != nullptr) SelectObject(screenDc, screenPrevious);
    ReleaseDC(nullptr, screenDc);
    screenDc = nullptr;
    screenPrevious = nullptr;
  }
  if (what & kReleaseScreenDc) dataDc = referenceDc;
  if ((what & kReleaseFont) && font != nullptr) {
    // A font still selected into the reference context could not be deleted.
    if (owner != nullptr) owner->DeselectGdiObject(font);
    DeleteObject(font);
    font = nullptr;
  }
  if (what & kReleaseProgram) program.Reset();
}

bool PdfFont::OpenScreenDc() {
  if (!(flags & kNeedsScreenDc) || screenDc != nullptr || font == nullptr) return false;
  screenDc = GetDC(nullptr);
  if (screenDc == nullptr) {
    flags &= ~kNeedsScreenDc;
    dataDc = referenceDc;
    return false;
  }
  screenPrevious = SelectObject(screenDc, font);
  dataDc = screenDc;
  return true;
}

DWORD PdfFont::ReadFontData(DWORD tag, DWORD offset, void* buffer, DWORD size) {
  const bool opened = OpenScreenDc();
  const DWORD answer = GetFontData(dataDc, tag, offset, buffer, size);
  if (opened) Release(kReleaseScreenDc);
  return answer;
}

bool PdfFont::ReadFontDataExact(DWORD tag, DWORD offset, void* buffer, DWORD size) {
  return ReadFontData(tag, offset, buffer, size) == size;
}

uint32_t PdfFont::InitFromGdiFont(HDC context, HFONT gdiFont, const LOGFONTW& logicalFont, int32_t scale,
                                  int32_t natural, uint32_t fontOptions) {
  dataDc = referenceDc = context;
  font = gdiFont;
  logfont = logicalFont;
  horizontalScale = scale;
  naturalWidth = natural;
  options = fontOptions;

  TEXTMETRICW& tm = metrics.otmTextMetrics;
  if (font != nullptr && GetTextMetricsW(dataDc, &tm)) {
    if (naturalWidth == 0) naturalWidth = tm.tmAveCharWidth;
    if (logfont.lfCharSet == SYMBOL_CHARSET || tm.tmCharSet == SYMBOL_CHARSET) flags |= kSymbolFont;

    const DWORD cff = FontTag("CFF ");
    if ((tm.tmPitchAndFamily & TMPF_TRUETYPE) || ReadFontData(cff, 0, nullptr, 0) != GDI_ERROR) {
      if (const uint32_t shared = ReadProgramInfo()) return shared;
    } else {
      // The reference context may not give the font's data; a screen
      // context of our own may.
      bool usable = false;
      if (HDC screen = GetDC(nullptr)) {
        HGDIOBJ previous = SelectObject(screen, font);
        TEXTMETRICW screenMetrics{};
        usable =
            previous != nullptr && GetTextMetricsW(screen, &screenMetrics) &&
            ((screenMetrics.tmPitchAndFamily & TMPF_TRUETYPE) || GetFontData(screen, cff, 0, nullptr, 0) != GDI_ERROR);
        if (previous != nullptr) SelectObject(screen, previous);
        ReleaseDC(nullptr, screen);
      }
      if (usable) {
        flags |= kNeedsScreenDc;
        if (const uint32_t shared = ReadProgramInfo()) return shared;
      } else if (strict() && !(program.flags & FontProgramInfo::kEmbed)) {
        RaiseError(kErrorEmbedding);
      }
    }

    CharWidths(0, 255, singleByteWidths);
    std::memcpy(winAnsiWidths, singleByteWidths, sizeof winAnsiWidths);
    if (!(flags & kSymbolFont)) {
      // Only the bytes whose character is not their own value differ.
      for (uint32_t byte = 0x80; byte < 0x100; ++byte) {
        const uint32_t character = WinAnsiToUnicode(static_cast<uint8_t>(byte));
        if (character != byte) CharWidths(character, character, &winAnsiWidths[byte]);
      }
    }
    // TMPF_FIXED_PITCH clear means a fixed-pitch font.
    if (!(tm.tmPitchAndFamily & TMPF_FIXED_PITCH)) defaultWidth = singleByteWidths[0x20];
    ComputeDescriptor();
  }
  if (strict() && !(program.flags & FontProgramInfo::kEmbed)) RaiseError(kErrorEmbedding);
  return 0;
}

namespace SortedCodeList {

void Insert(std::vector<std::pair<uint32_t, uint32_t>>& list, std::pair<uint32_t, uint32_t> pair) {
  auto at =
      std::lower_bound(list.begin(), list.end(), pair, [](const auto& a, const auto& b) { return a.first < b.first; });
  if (at != list.end() && at->first == pair.first) return;
  list.insert(at, pair);
}

}  // namespace SortedCodeList
