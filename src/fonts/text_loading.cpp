// Loading one text record into the shaper: what cannot be drawn is dropped
// (its advance goes to the character before), surrogate pairs and variation
// sequences are kept only where the font can show them, and one glyph
// record is made per drawable character.
#include <cstring>

#include "fonts/pdf_font.h"
#include "fonts/text_shaper.h"

namespace {

// EMR_EXTTEXTOUTW fields.
constexpr size_t kNCharsAt = 44;
constexpr size_t kOffStringAt = 48;
constexpr size_t kOptionsAt = 52;
constexpr size_t kOffDxAt = 72;
// EMR_EXTCREATEFONTINDIRECTW: lfHeight.
constexpr size_t kFontHeightAt = 12;

constexpr uint32_t kRtlReading = 0x80;
constexpr uint32_t kGlyphIndex = 0x10;
constexpr uint32_t kPdy = 0x2000;

uint32_t Load32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

bool IsHigh(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsSelector(uint32_t c) {
  return (c >= 0x180B && c <= 0x180D) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

}  // namespace

bool TextShaper::LoadText(const PdfFont& font, const uint8_t* record, const uint8_t* fontRec, bool noShape,
                          int32_t percentage) {
  fontRecord = fontRec;
  int32_t height;
  std::memcpy(&height, fontRec + kFontHeightAt, sizeof height);
  // The font handler clamped the height, so the negation cannot overflow.
  emSize = -height;
  scale = percentage > 0 ? static_cast<uint32_t>(percentage) : 100;
  scaled = scale != 100;
  noShaping = noShape ? 1 : 0;
  textRecord = nullptr;
  pairs = selectors = 0;
  glyphCount = 0;
  charCount = 0;
  length = 0;

  const uint32_t n = Load32(record + kNCharsAt);
  const uint32_t options = Load32(record + kOptionsAt);
  rightToLeft = (options & kRtlReading) ? 1 : 0;
  if (n == 0 || (options & kGlyphIndex)) return false;
  textRecord = record;
  const uint8_t* string = record + Load32(record + kOffStringAt);
  const uint8_t* dx = record + Load32(record + kOffDxAt);
  const bool pdy = (options & kPdy) != 0;

  const bool symbol = (font.flags & PdfFont::kSymbolFont) != 0;
  const bool embedded = (font.program.flags & FontProgramInfo::kEmbed) != 0;
  const bool joinSelectors = !symbol && embedded && !noShape;
  const bool keepPairs = joinSelectors && (font.program.flags & FontProgramInfo::kSupplementary);

  if (characters.size() < size_t{n} + 1) Resize(n + 1, 0);
  uint32_t out = 0;  // characters kept so far

  // The character before the next one that an advance can go to: the first
  // unit of a pair, the base of a joined selector.
  auto baseIndex = [&](uint32_t last) {
    uint32_t j = last;
    while (j > 0 && (charFlags[j] & (kPairSecond | kSelectorJoined))) --j;
    return j;
  };
  // A unit or pair that is not drawn: its advance goes to the character
  // before; as the first character it becomes a placeholder space.
  auto drop = [&](Advance advance) {
    if (out > 0) {
      const uint32_t base = baseIndex(out - 1);
      advances[base].x += advance.x;
      advances[base].y += advance.y;
    } else if (advance.x != 0) {
      characters[0] = 0x20;
      codePoints[0] = 0x20;
      charFlags[0] = kPlaceholder;
      advances[0] = advance;
      out = 1;
    }
  };

  for (uint32_t i = 0; i < n;) {
    char16_t unit;
    std::memcpy(&unit, string + 2 * size_t{i}, sizeof unit);
    Advance advance;
    advance.x = static_cast<int32_t>(Load32(dx + (pdy ? 8 : 4) * size_t{i}));
    if (pdy) advance.y = static_cast<int32_t>(Load32(dx + 8 * size_t{i} + 4));

    if (unit <= 0x20 && !symbol) {
      if (unit < 0x20) advance = {};
      ++i;
      if (advance.x == 0) continue;
      characters[out] = unit;
      codePoints[out] = unit;
      charFlags[out] = 0;
      advances[out] = advance;
      ++out;
      continue;
    }

    uint32_t codePoint = unit;
    uint32_t units = 1;
    if (IsHigh(unit) && i + 1 < n) {
      char16_t low;
      std::memcpy(&low, string + 2 * size_t{i + 1}, sizeof low);
      if (IsLow(low)) {
        codePoint = 0x10000 + ((uint32_t{unit} - 0xD800) << 10) + (uint32_t{low} - 0xDC00);
        units = 2;
        Advance second;
        second.x = static_cast<int32_t>(Load32(dx + (pdy ? 8 : 4) * size_t{i + 1}));
        if (pdy) second.y = static_cast<int32_t>(Load32(dx + 8 * size_t{i + 1} + 4));
        advance.x += second.x;
        advance.y += second.y;
      }
    }
    i += units;

    if ((units == 1 && (IsHigh(codePoint) || IsLow(codePoint))) || (units == 2 && !keepPairs)) {
      drop(advance);
      continue;
    }

    if (IsSelector(codePoint)) {
      if (joinSelectors && out > 0 && !(charFlags[out - 1] & (kSelectorJoined | kPlaceholder))) {
        const uint32_t base = baseIndex(out - 1);
        charFlags[base] |= kSequenceBase;
        advances[base].x += advance.x;
        advances[base].y += advance.y;
        for (uint32_t u = 0; u < units; ++u) {
          characters[out] = static_cast<char16_t>(
              units == 1 ? codePoint
                         : (u == 0 ? 0xD800 + ((codePoint - 0x10000) >> 10) : 0xDC00 + (codePoint & 0x3FF)));
          codePoints[out] = u == 0 ? codePoint : 0;
          charFlags[out] = static_cast<uint8_t>(kSelectorJoined | (units == 2 ? (u == 0 ? kPairFirst : kPairSecond) : 0));
          advances[out] = {};
          ++out;
        }
        if (units == 2) ++pairs;
        ++selectors;
      } else {
        drop(advance);
      }
      continue;
    }

    if (units == 2) {
      characters[out] = unit;
      codePoints[out] = codePoint;
      charFlags[out] = kPairFirst;
      advances[out] = advance;
      characters[out + 1] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
      codePoints[out + 1] = 0;
      charFlags[out + 1] = kPairSecond;
      advances[out + 1] = {};
      out += 2;
      ++pairs;
      continue;
    }
    characters[out] = unit;
    codePoints[out] = codePoint;
    charFlags[out] = 0;
    advances[out] = advance;
    ++out;
  }

  if (out == 0) {
    textRecord = nullptr;
    return false;
  }
  charCount = out;
  length = out + 1;
  characters[out] = 0;
  codePoints[out] = 0;
  charFlags[out] = 0;
  advances[out] = {};
  cursor = characters.data();

  ReserveGlyphs(out);
  for (uint32_t c = 0; c < out; ++c) {
    const uint8_t f = charFlags[c];
    if ((pairs != 0 || selectors != 0) && (f & (kSelectorJoined | kPairSecond))) continue;
    ShapedGlyph& glyph = glyphs[glyphCount++];
    glyph = ShapedGlyph{};
    glyph.code = (f & kPairFirst) ? 0 : characters[c];
    glyph.codePoint = codePoints[c];
    glyph.xAdvance = advances[c].x;
    glyph.yAdvance = advances[c].y;
  }
  return true;
}
