/*
 * Turns a font record's name, slant and metrics into the text of a PDF font descriptor. A name is
 * first cut into units, each a plain byte or a three-byte escape, and the units are then joined up
 * to a byte budget, so shortening cannot split an escape. The descriptor takes its name from
 * PdfFontName, as the font objects do, so the names agree only while prefix, base name and suffix
 * stay unchanged between the writes.
 */
#include "fonts/font_descriptor.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "core/pdf_exporter.h"
#include "fonts/pdf_font.h"

namespace {

// The pieces of a name as written: a byte or an escape "#XX".
std::vector<std::string> EscapedUnits(const std::string& name) {
  std::vector<std::string> units;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // A '#' without two hex digits after it is a literal and becomes #23: "A#20B" gives A, #20, B,
    // but "A#2" gives A, #23, 2.
    if (byte == '#' && i + 2 < name.size() && std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
      units.push_back(name.substr(i, 3));
      i += 2;
    } else if (byte < 0x21 || byte > 0x7E || byte == '#') {
      char escape[4];
      std::snprintf(escape, sizeof escape, "#%02X", byte);
      units.emplace_back(escape);
    } else {
      units.emplace_back(1, static_cast<char>(byte));
    }
  }
  return units;
}

std::string Join(const std::vector<std::string>& units, size_t budget) {
  std::string out;
  for (const std::string& unit : units) {
    if (out.size() + unit.size() > budget) break;
    out += unit;
  }
  return out;
}

}  // namespace

std::string EscapedPdfName(const std::string& prefix, const std::string& base, const std::string& suffix) {
  const std::string head = Join(EscapedUnits(prefix), kMaxPdfNameBytes);
  // Prefix and suffix take their bytes first and the base name gets the rest: with a prefix of 7
  // bytes and ",Bold" it may use 115. Neither subtraction can wrap, since Join keeps to its
  // budget.
  const std::string tail = Join(EscapedUnits(suffix), kMaxPdfNameBytes - head.size());
  return head + Join(EscapedUnits(base), kMaxPdfNameBytes - head.size() - tail.size()) + tail;
}

std::string PdfFontName(const PdfFont& font) { return EscapedPdfName(font.subsetPrefix, font.baseName, font.styleSuffix); }

std::string FormatItalicAngle(int32_t tenths) {
  const int32_t whole = tenths / 10;
  const int32_t rest = std::abs(tenths % 10);
  char text[32];
  // Division truncates towards zero, so -5 has a whole part of 0 and would lose its sign.
  if (tenths < 0 && whole == 0)
    std::snprintf(text, sizeof text, "-0");
  else
    std::snprintf(text, sizeof text, "%d", whole);
  std::string out(text);
  if (rest != 0) out += "." + std::to_string(rest);
  return out;
}

uint32_t PdfExporter::WriteFontDescriptor(const PdfFont& font, uint32_t fontFile, uint32_t cidSet) {
  const PdfFont::Descriptor& d = font.descriptor;
  const uint32_t object = BeginNewObject();
  WriteDictBegin();
  WriteType(PdfName::FontDescriptor);
  WriteName(PdfName::FontName);
  Printf("/%s\n", PdfFontName(font).c_str());
  WriteKeyUInt(PdfName::Flags, d.flags);
  WriteName(PdfName::FontBBox);
  Printf(" [%d %d %d %d]\n", d.bboxLeft, d.bboxBottom, d.bboxRight, d.bboxTop);
  WriteName(PdfName::ItalicAngle);
  Printf(" %s\n", FormatItalicAngle(d.italicAngle).c_str());
  WriteKeyInt(PdfName::Ascent, d.ascent);
  WriteKeyInt(PdfName::Descent, d.descent);
  WriteKeyInt(PdfName::CapHeight, d.capHeight);
  WriteKeyInt(PdfName::StemV, d.stemV);
  if (fontFile != 0) {
    WriteName(PdfName::FontFile);
    Printf("%u %u 0 R\n", (font.flags & PdfFont::kTrueTypeOutlines) ? 2u : 3u, fontFile);
  }
  if (cidSet != 0) WriteKeyRef(PdfName::CIDSet, cidSet);
  WriteDictEnd();
  EndObject();
  return object;
}
