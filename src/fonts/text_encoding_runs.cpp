// Encoding of one text run in its font: the kind the font is written as
// (simple font with single-byte codes, a CJK collection, or Identity-H over
// the embedded program), the code and width of every glyph, and the
// displacements that keep the PDF glyph positions on the metafile's
// advances. Records on the way what the font objects need: used codes,
// width ranges, the glyph caches and the glyph-to-Unicode table.
#include "fonts/text_encoding_runs.h"

#include <algorithm>

#include "fonts/cjk_collections.h"
#include "fonts/pdf_font.h"
#include "fonts/text_shaper.h"
#include "fonts/win_ansi.h"
#include "platform/kernel.h"

namespace {

constexpr uint32_t kNothingKnown = 0;
constexpr uint32_t kUsedUnknown = 0x1000000;
constexpr uint32_t kTableFlags = 0x250;  // WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_DISCARDNS

void NoteCode(PdfFont::UsedCodes& used, uint32_t value) {
  const auto code = static_cast<uint16_t>(std::min<uint32_t>(value, 0xFFFF));
  used.first = std::min(used.first, code);
  used.last = std::max(used.last, code);
  if (code < 256) used.highestBelow256 = std::max(used.highestBelow256, code);
}

// Joins a CID with its width into the sorted, disjoint range list.
void AddWidthRange(std::vector<PdfFont::WidthRange>& ranges, uint16_t cid, int32_t width) {
  auto next = std::lower_bound(ranges.begin(), ranges.end(), cid,
                               [](const PdfFont::WidthRange& range, uint16_t c) { return range.last < c; });
  if (next != ranges.end() && next->first <= cid) return;
  const bool hasPrevious = next != ranges.begin();
  auto previous = hasPrevious ? std::prev(next) : ranges.end();
  if (next != ranges.end() && next->first == cid + 1 && next->width == width) {
    next->first = cid;
    if (hasPrevious && previous->last + 1 == cid && previous->width == width) {
      previous->last = next->last;
      ranges.erase(next);
    }
  } else if (hasPrevious && previous->last + 1 == cid && previous->width == width) {
    previous->last = cid;
  } else {
    ranges.insert(next, PdfFont::WidthRange{cid, cid, width});
  }
}

int32_t CjkKindOfCharset(uint8_t charset) {
  switch (charset) {
    case 134:
      return EncodingKind::kGb1;
    case 129:
      return EncodingKind::kKorea1;
    case 136:
      return EncodingKind::kCns1;
    default:
      return EncodingKind::kJapan1;
  }
}

}  // namespace

uint8_t UnicodeToWinAnsi(uint32_t unit) {
  if (unit <= 0xFF) return static_cast<uint8_t>(unit);
  for (uint32_t byte = 0x80; byte < 0xA0; ++byte) {
    if (WinAnsiToUnicode(static_cast<uint8_t>(byte)) == unit) return static_cast<uint8_t>(byte);
  }
  return 0;
}

uint8_t UnicodeToCodePageChar(char16_t unit, uint32_t codePage) {
  if (unit < 0x80) return static_cast<uint8_t>(unit);
  if (unit >= 0xF100) return 0;
  if (unit >= 0xF000) return static_cast<uint8_t>(unit - 0xF000);
  if (const uint8_t byte = UnicodeToWinAnsi(unit)) return byte;
  char bytes[16] = {};
  BOOL usedDefault = FALSE;
  const WCHAR wide = unit;
  if (WideCharToMultiByte(codePage, kTableFlags, &wide, 1, bytes, sizeof bytes, nullptr, &usedDefault) != 1 ||
      usedDefault || bytes[0] == 0)
    return 0;
  WCHAR back = 0;
  if (MultiByteToWideChar(codePage, 0, bytes, 1, &back, 1) != 1 || back != unit) return 0;
  return static_cast<uint8_t>(bytes[0]);
}

KashidaFill CountKashidas(int32_t extra, int32_t kashidaWidth) {
  KashidaFill fill;
  if (kashidaWidth <= 0 || extra < kashidaWidth) return fill;
  fill.count = extra / kashidaWidth;
  const int32_t rest = extra % kashidaWidth;
  if (rest > 9) {
    ++fill.count;
    fill.rest = rest;
  }
  return fill;
}

uint16_t PdfFont::CjkCidForChar(uint32_t codePoint, int32_t encodingKind) const {
  switch (encodingKind) {
    case EncodingKind::kJapan1:
      return LookUpCid(CjkJapan1Ranges(), codePoint);
    case EncodingKind::kGb1:
      return LookUpCid(CjkGb1Ranges(), codePoint);
    case EncodingKind::kKorea1:
      return LookUpCid(CjkKorea1Ranges(), codePoint);
    case EncodingKind::kCns1:
      return LookUpCid(CjkCns1Ranges(), codePoint);
    case EncodingKind::kIdentity:
      return program.CachedGlyph(codePoint);
    default:
      return 1;
  }
}

bool PdfFont::EncodeTextRun(TextShaper& shaper) {
  const uint32_t n = shaper.glyphCount;
  if (n == 0 || shaper.glyphs.size() < n) return false;
  ShapedGlyph* glyphs = shaper.glyphs.data();
  const auto scaleWidth = [&](int32_t width) {
    return shaper.scaled ? MulDiv(width, static_cast<int>(shaper.scale), 100) : width;
  };
  const bool symbol = (flags & kSymbolFont) != 0;
  const bool cff = (program.flags & FontProgramInfo::kCffProgram) != 0;
  const bool embedded = (program.flags & FontProgramInfo::kEmbed) != 0;
  const uint32_t base = program.symbolBase;
  int32_t result = EncodingKind::kWinAnsi;

  // 1. Symbol fonts: an embedded program's characters move into its symbol
  // range; without a program the low byte is the code.
  bool singleByteDone = false;
  if (symbol && !cff) {
    if (embedded && base != 0) {
      for (uint32_t i = 0; i < n; ++i) {
        uint32_t c = glyphs[i].codePoint;
        if (c >= base) continue;
        if (c <= program.symbolRange) {
          c += base;
        } else {
          uint32_t byte = c <= 0xFFFF ? UnicodeToCodePageChar(static_cast<char16_t>(c), shaper.codePage) : 0;
          if (byte > program.symbolRange) byte = 0;
          c = base + byte;
        }
        glyphs[i].codePoint = glyphs[i].code = c;
      }
    } else if (!embedded) {
      result = EncodingKind::kSingleByte;
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t index = glyphs[i].codePoint & 0xFF;
        glyphs[i].code = index;
        glyphs[i].width = scaleWidth(singleByteWidths[index]);
        NoteCode(usedCodes, index);
      }
      flags |= kSingleByteWidthsUsed;
      singleByteDone = true;
    }
  }

  if (!singleByteDone && embedded) {
    // 2. Identity-H over the embedded program.
    result = kind = EncodingKind::kIdentity;
    if (program.basicGlyphs.empty()) program.basicGlyphs.assign(FontProgramInfo::kPlaneSize, 0);
    if (program.glyphToUnicode.size() < program.numGlyphs) {
      program.glyphToUnicode.resize(program.numGlyphs, kNothingKnown);
      if (!program.glyphToUnicode.empty()) program.glyphToUnicode[0] = kUsedUnknown;
      // The space, which drawing may leave out, is known from the start.
      const uint16_t space = GlyphForCode(cff ? 0x20u : base + 0x20u);
      if (space != 0 && space < program.numGlyphs) {
        program.CacheGlyph(0x20, space);
        program.glyphToUnicode[space] = 0x20;
      }
    }
    if (!(flags & kUsedInText) && !symbol) FindKashida();
    // Shaped glyphs come with their widths and displacements.
    if (!symbol && !shaper.noShaping && shaper.Shape(*this, referenceDc)) {
      shaper.resultKind = result;
      return true;
    }
    for (uint32_t i = 0; i < n; ++i) {
      ShapedGlyph& glyph = glyphs[i];
      const uint32_t c = glyph.codePoint;
      uint16_t id = program.CachedGlyph(c);
      if (id == 0) {
        program.highestCodePoint = std::max(program.highestCodePoint, c);
        id = GlyphForCode(c);
        if (id != 0 && id < program.numGlyphs) {
          program.CacheGlyph(c, id);
          // A symbol font's text is its characters before the move into the
          // symbol range, so that extraction gives what was typed.
          const uint32_t text = (base != 0 && c >= base) ? c - base : c;
          uint32_t& entry = program.glyphToUnicode[id];
          if (entry == kNothingKnown || entry == kUsedUnknown) entry = text;
        } else {
          id = 0;
        }
      }
      glyph.code = id;
      glyph.width = scaleWidth(GlyphWidth(id));
    }
  } else if (!singleByteDone) {
    // 3. A simple font when every character has a Windows-1252 byte.
    for (uint32_t i = 0; i < n && result == EncodingKind::kWinAnsi; ++i) {
      const uint32_t c = glyphs[i].codePoint;
      if (c != 0x20 && c != 0 && UnicodeToWinAnsi(c) == 0) result = EncodingKind::kNotSingleByte;
    }
    if (result == EncodingKind::kWinAnsi) {
      for (uint32_t i = 0; i < n; ++i) {
        const uint8_t byte = UnicodeToWinAnsi(glyphs[i].codePoint);
        glyphs[i].code = glyphs[i].codePoint = byte;
        glyphs[i].width = scaleWidth(winAnsiWidths[byte]);
        NoteCode(usedCodes, byte);
      }
      flags |= kSingleByteWidthsUsed;
    } else {
      // 4. A CJK collection, chosen at the font's first run that needs one.
      if (kind < EncodingKind::kJapan1) kind = CjkKindOfCharset(logfont.lfCharSet);
      result = kind;
      if (program.fixedWidth != 0) {
        for (uint32_t i = 0; i < n; ++i) glyphs[i].width = scaleWidth(program.fixedWidth);
      } else {
        for (uint32_t i = 0; i < n; ++i) {
          const uint32_t c = glyphs[i].codePoint;
          const uint16_t cid = CjkCidForChar(c, kind);
          NoteCode(usedCodes, cid);
          int32_t width = 0;
          CharWidths(c, c, &width);
          glyphs[i].width = scaleWidth(width);
          AddWidthRange(widthRanges, cid, width);
        }
      }
    }
  }

  // 5. The symbol base comes off again.
  if (base != 0) {
    for (uint32_t i = 0; i < n; ++i) {
      if (glyphs[i].codePoint < base) continue;
      glyphs[i].codePoint -= base;
      if (result != EncodingKind::kIdentity) glyphs[i].code = glyphs[i].codePoint;
    }
  }

  // 6. Displacements: each glyph moves the next one by its width; the
  // difference to the metafile's advance goes before the next glyph.
  const int32_t em = shaper.emSize;
  const auto tenThousandths = [&](int32_t advance) { return em > 0 ? MulDiv(advance, 10000, em) : 0; };
  bool dropSpaces = false;
  if (result != EncodingKind::kSingleByte && (program.flags & FontProgramInfo::kNoSpaceGlyph)) {
    for (uint32_t i = 0; i < n && !dropSpaces; ++i) dropSpaces = glyphs[i].codePoint == 0x20;
  }
  const int64_t spaceLimit = 5 * int64_t{program.firstAdvances[0]};
  int64_t running = 0;
  for (uint32_t i = 0; i < n; ++i) {
    ShapedGlyph& glyph = glyphs[i];
    const int32_t t = tenThousandths(glyph.xAdvance);
    if (dropSpaces && glyph.codePoint == 0x20 && t <= spaceLimit) {
      glyph.displacement = ShapedGlyph::kHidden;
      running -= t;
      continue;
    }
    glyph.displacement = static_cast<int32_t>(std::clamp<int64_t>(running, INT32_MIN + 1, INT32_MAX));
    running = int64_t{glyph.width} * 10 - t;
  }
  shaper.resultKind = result;
  return true;
}
