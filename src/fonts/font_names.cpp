// The names of a record's PDF font and the values of its font descriptor,
// set once when the record is made.
#include <cstdio>

#include "fonts/pdf_font.h"
#include "platform/kernel.h"

namespace {

// Indexed by 1 for bold plus 2 for italic.
constexpr const char* kStyleSuffixes[4] = {"", ",Bold", ",Italic", ",BoldItalic"};
constexpr int32_t kBoldStemV = 133;

// Descriptor flags.
enum : uint32_t { kFixedPitch = 1, kSerif = 2, kSymbolic = 4, kScript = 8, kNonsymbolic = 32, kItalic = 64 };

// '#' is in the list so that a literal one is not later read as the start of an escape. The blank
// is left to the caller, which may drop it instead.
bool Escaped(char16_t unit) {
  switch (unit) {
    case u'#':
    case u'%':
    case u'(':
    case u')':
    case u'/':
    case u'<':
    case u'>':
    case u'[':
    case u']':
    case u'{':
    case u'}':
      return true;
    default:
      // Controls are not met in font names; escaped, they stay valid names.
      return unit < 0x20 || unit == 0x7F;
  }
}

// MulDiv rounds to the nearest unit, so 1466 of 2048 gives 716. It returns -1 for a divisor of 0,
// so unitsPerEm has to be checked before the call.
int32_t Thousandths(int32_t units, uint16_t unitsPerEm) { return MulDiv(units, 1000, unitsPerEm); }

}  // namespace

// Reads up to a NUL or `count` units, whichever comes first. The escapes made here pass through
// EscapedPdfName unchanged, while bytes above 0x7E are escaped only there: U+0416 is stored as the
// bytes D0 96 and written as #D0#96.
void PdfFont::SetBaseName(const char16_t* text, size_t count, bool dropBlanks) {
  std::string name;
  for (size_t i = 0; i < count && text[i] != 0; ++i) {
    const char16_t unit = text[i];
    if (unit == u' ' && dropBlanks) continue;
    if (unit == u' ' || Escaped(unit)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "#%02X", static_cast<unsigned>(unit));
      name += escape;
    } else if (unit <= 0xFF) {
      name.push_back(static_cast<char>(unit));
    } else if (unit <= 0x7FF) {
      name.push_back(static_cast<char>(0xC0 | (unit >> 6)));
      name.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
      // Each surrogate unit by itself.
      name.push_back(static_cast<char>(0xE0 | (unit >> 12)));
      name.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      name.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
  }
  baseName = std::move(name);
  // A new base name discards the tag and the style suffix, so both have to be set after this call.
  subsetPrefix.clear();
  styleSuffix.clear();
  fullName = baseName;
}

void PdfFont::ComposeName() { fullName = subsetPrefix + baseName + styleSuffix; }

void PdfFont::SetStyleSuffix() {
  // A program that was examined carries its style; simulation adds the rest.
  if (flags & kProgramExamined) return;
  const uint16_t selection = program.fsSelection;
  constexpr uint16_t kItalicBit = 0x1, kBoldBit = 0x20, kRegularBit = 0x40;
  int index = 0;
  // Bold is added only where the program does not claim it: a regular face of weight 400 requested
  // at 700 gets ",Bold", one with the bold bit set does not.
  if (logfont.lfWeight == FW_BOLD && !(selection & kBoldBit) &&
      (!(selection & kRegularBit) || program.usWeightClass < FW_BOLD))
    index = 1;
  const bool upright = program.italicAngleInteger == 0 && program.italicAngleFraction == 0;
  if (logfont.lfItalic && (!(selection & kRegularBit) || upright) && !(selection & kItalicBit)) index += 2;
  if (index == 0) return;
  styleSuffix = kStyleSuffixes[index];
  ComposeName();
}

// Fills the descriptor from the GDI text metrics first, then overwrites what the outline metrics
// and finally the program's own tables know better. A value the program lacks, such as a cap
// height of 0, therefore keeps its GDI figure. Without a GDI font nothing is set, the names
// included.
void PdfFont::ComputeDescriptor() {
  if (font == nullptr) return;
  const TEXTMETRICW& tm = metrics.otmTextMetrics;
  Descriptor& d = descriptor;
  d.ascent = tm.tmAscent;
  // GDI gives the descent as a positive distance below the baseline; the descriptor wants a
  // negative coordinate.
  d.descent = -tm.tmDescent;
  d.capHeight = tm.tmAscent - tm.tmInternalLeading;
  d.stemV = logfont.lfWeight >= FW_BOLD ? kBoldStemV : 0;

  const bool embedded = (program.flags & FontProgramInfo::kEmbed) != 0;
  d.flags = embedded ? kSymbolic : kNonsymbolic;
  if (flags & kSymbolFont) {
    // Assigned rather than added, because symbolic and nonsymbolic exclude each other.
    d.flags = kSymbolic;
    if (!embedded) {
      usedCodes.first = 32;
      usedCodes.last = 255;
    }
  }
  // The GDI bit has the reverse of its name's meaning: set, it marks a variable-pitch font.
  if (!(tm.tmPitchAndFamily & TMPF_FIXED_PITCH)) d.flags |= kFixedPitch;
  const int family = tm.tmPitchAndFamily & 0xF0;
  if (family == FF_ROMAN || family == FF_MODERN)
    d.flags |= kSerif;
  else if (family == FF_SCRIPT)
    d.flags |= kScript;
  if (tm.tmItalic) d.flags |= kItalic;

  if (flags & kOutlineMetrics) {
    d.italicAngle = metrics.otmItalicAngle;
    d.bboxLeft = metrics.otmrcFontBox.left;
    d.bboxTop = metrics.otmrcFontBox.top;
    d.bboxRight = metrics.otmrcFontBox.right;
    d.bboxBottom = metrics.otmrcFontBox.bottom;
    const uint16_t unitsPerEm = program.unitsPerEm;
    if ((program.flags & FontProgramInfo::kUsable) && unitsPerEm != 0) {
      d.ascent = Thousandths(program.ascender, unitsPerEm);
      d.descent = Thousandths(program.descender, unitsPerEm);
      d.bboxLeft = Thousandths(program.xMin, unitsPerEm);
      d.bboxTop = Thousandths(program.yMax, unitsPerEm);
      d.bboxRight = Thousandths(program.xMax, unitsPerEm);
      d.bboxBottom = Thousandths(program.yMin, unitsPerEm);
      if (program.sCapHeight != 0) d.capHeight = Thousandths(program.sCapHeight, unitsPerEm);
      if (program.flags & FontProgramInfo::kPostRead) {
        const int32_t whole = program.italicAngleInteger;
        const int32_t fraction = program.italicAngleFraction;
        // The angle is a whole part plus a fraction in 65536ths, turned into tenths of a degree:
        // -12 with 32768 gives -120 + 5 = -115, which is written as -11.5.
        d.italicAngle = (whole != 0 || fraction != 0) ? 10 * whole + MulDiv(10, fraction, 65536) : 0;
      }
    }
  } else {
    d.bboxLeft = 0;
    d.bboxTop = tm.tmAscent;
    d.bboxRight = tm.tmMaxCharWidth;
    d.bboxBottom = -tm.tmDescent;
    d.italicAngle = logfont.lfItalic ? -150 : 0;
  }

  // A name set earlier is kept. This has to come before SetStyleSuffix, since SetBaseName clears
  // the suffix.
  if (baseName.empty()) SetBaseName(logfont.lfFaceName, LF_FACESIZE, true);
  SetStyleSuffix();
}
