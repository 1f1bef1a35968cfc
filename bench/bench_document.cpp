#include "bench/bench_document.h"

#include <array>
#include <string>
#include <string_view>

#include "host/emf_font_records.h"

namespace zq::bench {
namespace {

using host::Dib;
using host::EmfBuilder;
using host::LogicalFont;

constexpr int32_t kPageWidth = 11906;
constexpr int32_t kLeft = 1134;
constexpr int32_t kRight = kPageWidth - 1134;
constexpr uint32_t kTransparent = 1;
constexpr uint32_t kBaseline = 24;  // TA_BASELINE
constexpr uint32_t kSolid = 0;
constexpr uint16_t kExternalLink = 1;
constexpr uint16_t kInternalLink = 2;

// Handle-table indexes of the page's objects.
constexpr uint32_t kHeadingFont = 1;
constexpr uint32_t kBodyFont = 2;
constexpr uint32_t kTableFont = 3;
constexpr uint32_t kHeaderBrush = 4;
constexpr uint32_t kStripeBrush = 5;

// A small linear congruential generator: the same page, the same words.
class Words {
 public:
  explicit Words(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  std::u16string_view Next() {
    static constexpr std::array<std::u16string_view, 48> kVocabulary = {
        u"the",      u"filter",   u"document", u"page",     u"layout",  u"of",       u"and",      u"text",
        u"report",   u"quarterly", u"results", u"in",       u"with",    u"growth",   u"market",   u"a",
        u"customer", u"café",     u"naïve",    u"über",     u"résumé",  u"figure",   u"table",    u"shows",
        u"revenue",  u"for",      u"each",     u"region",   u"Europe",  u"Asia",     u"America",  u"was",
        u"higher",   u"than",     u"expected", u"while",    u"costs",   u"remained", u"stable",   u"overall",
        u"margin",   u"improved", u"by",       u"three",    u"points",  u"compared", u"previous", u"year"};
    state_ = state_ * 1664525u + 1013904223u;
    return kVocabulary[(state_ >> 16) % kVocabulary.size()];
  }

 private:
  uint32_t state_;
};

// Advances as a host gives them, in twips for a font of `em` twips: narrow,
// wide, capital and other letters.
int32_t Advance(char16_t c, int32_t em) {
  const std::u16string_view narrow = u" ijlftr.,;:'!", wide = u"mwMW";
  if (narrow.find(c) != std::u16string_view::npos) return em * 28 / 100;
  if (wide.find(c) != std::u16string_view::npos) return em * 80 / 100;
  if (c >= u'A' && c <= u'Z') return em * 68 / 100;
  return em * 54 / 100;
}

void Text(EmfBuilder& emf, int32_t x, int32_t y, std::u16string_view text, int32_t em) {
  std::vector<int32_t> advances;
  advances.reserve(text.size());
  for (char16_t c : text) advances.push_back(Advance(c, em));
  emf.ExtTextOutW(x, y, text, advances);
}

int32_t Width(std::u16string_view text, int32_t em) {
  int32_t width = 0;
  for (char16_t c : text) width += Advance(c, em);
  return width;
}

// A line of words that fills the text width.
std::u16string Line(Words& words, int32_t em) {
  std::u16string line;
  for (;;) {
    const std::u16string_view word = words.Next();
    if (Width(line, em) + Width(word, em) + Advance(u' ', em) > kRight - kLeft) return line;
    if (!line.empty()) line += u' ';
    line += word;
  }
}

std::u16string Number(uint32_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string SectionName(uint32_t page) { return u"Section " + Number(page + 1); }

LogicalFont Font(std::u16string face, int32_t height, int32_t weight) {
  LogicalFont font;
  font.face = std::move(face);
  font.height = height;
  font.weight = weight;
  return font;
}

// 24-bit pixels, smooth with a little texture, different per seed.
Dib Photo(int32_t width, int32_t height, uint32_t seed) {
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  host::Bytes bits(stride * static_cast<size_t>(height), 0);
  uint32_t noise = seed * 747796405u + 1u;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      uint8_t* pixel = &bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
      const uint32_t grain = (noise >> 24) & 7;
      pixel[0] = static_cast<uint8_t>((255 * y / height + seed * 17 + grain) & 0xFF);
      pixel[1] = static_cast<uint8_t>((128 + 100 * (x - y) / (width + height) + grain) & 0xFF);
      pixel[2] = static_cast<uint8_t>((255 - 255 * x / width + seed * 5) & 0xFF);
    }
  return host::MakeDib(width, height, 24, {}, bits);
}

// The company logo of every page header: the same bits each time.
const Dib& Logo() {
  static const Dib logo = Photo(64, 64, 7);
  return logo;
}

// The chart of every other page: a paletted bitmap shared by those pages.
const Dib& Chart() {
  static const Dib chart = [] {
    const std::vector<uint32_t> palette{0x804000, 0x0080FF, 0x808000, 0x2020C0, 0x408040, 0xFFFFFF, 0x00C0FF, 0x800080};
    constexpr int32_t kWidth = 200, kHeight = 120;
    host::Bytes bits(static_cast<size_t>(kWidth) * kHeight, 5);
    for (int32_t x = 0; x < kWidth; ++x)
      for (int32_t y = 0; y < kHeight * ((x / 25) % 5 + 1) / 6; ++y)
        bits[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] = static_cast<uint8_t>(x / 25 % 5);
    return host::MakeDib(kWidth, kHeight, 8, palette, bits);
  }();
  return chart;
}

void Table(EmfBuilder& emf, Words& words, int32_t top) {
  constexpr int32_t kRows = 6, kColumns = 4, kRowHeight = 340, kRule = 15;
  const int32_t columnWidth = (kRight - kLeft) / kColumns;
  const int32_t bottom = top + kRows * kRowHeight;
  emf.SaveDc().SelectObject(kHeaderBrush).BitBlt({kLeft, top, kRight, top + kRowHeight}, host::rop::kPatCopy);
  emf.SelectObject(kStripeBrush);
  for (int32_t row = 2; row < kRows; row += 2)
    emf.BitBlt({kLeft, top + row * kRowHeight, kRight, top + (row + 1) * kRowHeight}, host::rop::kPatCopy);
  emf.RestoreDc();
  for (int32_t row = 0; row <= kRows; ++row)
    emf.BitBlt({kLeft, top + row * kRowHeight, kRight, top + row * kRowHeight + kRule}, host::rop::kBlackness);
  for (int32_t column = 0; column <= kColumns; ++column) {
    const int32_t x = column == kColumns ? kRight - kRule : kLeft + column * columnWidth;
    emf.BitBlt({x, top, x + kRule, bottom}, host::rop::kBlackness);
  }
  emf.SelectObject(kTableFont);
  for (int32_t row = 0; row < kRows; ++row) {
    emf.SetTextColor(row == 0 ? 0xFFFFFF : 0x000000);
    for (int32_t column = 0; column < kColumns; ++column) {
      std::u16string cell(words.Next());
      if (row > 0 && column > 0) cell = Number(static_cast<uint32_t>(row * 1000 + column * 37)) + u".00";
      Text(emf, kLeft + column * columnWidth + 80, top + row * kRowHeight + 250, cell, 180);
    }
  }
}

}  // namespace

void DrawPage(EmfBuilder& emf, uint32_t page, uint32_t pages) {
  Words words(page);
  emf.PageStart(0, 0, 0, 0);
  emf.Record(host::emr::kExtCreateFontIndirectW, host::FontRecordBody(kHeadingFont, Font(u"Times New Roman", -360, 700)));
  emf.Record(host::emr::kExtCreateFontIndirectW, host::FontRecordBody(kBodyFont, Font(u"Arial", -220, 400)));
  emf.Record(host::emr::kExtCreateFontIndirectW, host::FontRecordBody(kTableFont, Font(u"Courier New", -180, 400)));
  emf.CreateBrush(kHeaderBrush, kSolid, 0x804000).CreateBrush(kStripeBrush, kSolid, 0xEEEEEE);
  emf.SetBkMode(kTransparent).SetTextAlign(kBaseline).SetTextColor(0x000000);

  emf.StretchDiBits({kLeft, 567, kLeft + 720, 567 + 720}, host::rop::kSrcCopy, Logo());
  const std::u16string section = SectionName(page);
  emf.Destination(kLeft + 1000, 900, section);
  emf.SelectObject(kHeadingFont).SetTextColor(0x402000);
  Text(emf, kLeft + 1000, 1100, section + u": " + std::u16string(words.Next()) + u" " + std::u16string(words.Next()),
       360);

  emf.SelectObject(kBodyFont).SetTextColor(0x000000);
  int32_t y = 1900;
  for (int paragraph = 0; paragraph < 3; ++paragraph) {
    for (int line = 0; line < 8; ++line, y += 300) {
      if (paragraph == 1 && line == 3) {
        const std::u16string url = u"https://example.com/reports/page-" + Number(page + 1);
        emf.LinkStart(kExternalLink, url).SetTextColor(0xC00000);
        Text(emf, kLeft, y, u"Details: " + url, 220);
        emf.LinkEnd().SetTextColor(0x000000);
        continue;
      }
      Text(emf, kLeft, y, Line(words, 220), 220);
    }
    y += 200;
  }

  Table(emf, words, y);
  y += 6 * 340 + 500;

  if (page % 2 == 0)
    emf.StretchDiBits({kLeft, y, kLeft + 4800, y + 3000}, host::rop::kSrcCopy, Photo(160, 100, page));
  else
    emf.StretchDiBits({kLeft, y, kLeft + 4800, y + 2880}, host::rop::kSrcCopy, Chart());

  emf.SelectObject(kBodyFont).SetTextColor(0xC00000);
  emf.LinkStart(kInternalLink, SectionName((page + 1) % pages));
  Text(emf, kLeft, 16000, u"Continued in " + SectionName((page + 1) % pages), 220);
  emf.LinkEnd();
  emf.SetTextColor(0x000000);
  Text(emf, kRight - 1200, 16000, u"Page " + Number(page + 1), 220);

  emf.SelectStockObject(0).SelectStockObject(13);  // WHITE_BRUSH, SYSTEM_FONT
  for (uint32_t handle = kHeadingFont; handle <= kStripeBrush; ++handle) emf.DeleteObject(handle);
  emf.PageEnd();
}

host::Bytes BuildDocument(uint32_t pages) {
  EmfBuilder emf;
  for (uint32_t page = 0; page < pages; ++page) DrawPage(emf, page, pages);
  return emf.Finish();
}

std::vector<host::Bytes> BuildPageMetafiles(uint32_t pages) {
  std::vector<host::Bytes> metafiles;
  metafiles.reserve(pages);
  for (uint32_t page = 0; page < pages; ++page) {
    EmfBuilder emf;
    DrawPage(emf, page, pages);
    metafiles.push_back(emf.Finish());
  }
  return metafiles;
}

host::Bytes BuildDensePage(uint32_t lines) {
  Words words(lines);
  EmfBuilder emf;
  emf.PageStart(0, 0, 0, 0);
  emf.Record(host::emr::kExtCreateFontIndirectW, host::FontRecordBody(kBodyFont, Font(u"Arial", -220, 400)));
  emf.SetBkMode(kTransparent).SetTextAlign(kBaseline).SelectObject(kBodyFont);
  for (uint32_t line = 0; line < lines; ++line)
    Text(emf, kLeft, 1000 + static_cast<int32_t>(line % 50) * 300, Line(words, 220), 220);
  emf.SelectStockObject(13).DeleteObject(kBodyFont);
  emf.PageEnd();
  return emf.Finish();
}

host::Bytes BuildGlyphPage(uint32_t glyphs) {
  constexpr uint32_t kPerLine = 40;
  constexpr uint32_t kIdeographs = 0x9FA5 - 0x4E00;
  EmfBuilder emf;
  emf.PageStart(0, 0, 0, 0);
  emf.Record(host::emr::kExtCreateFontIndirectW,
             host::FontRecordBody(kBodyFont, Font(u"WenQuanYi Zen Hei", -220, 400)));
  emf.SetBkMode(kTransparent).SetTextAlign(kBaseline).SelectObject(kBodyFont);
  std::u16string line;
  std::vector<int32_t> advances;
  // A stride prime to the block's size visits every ideograph once.
  for (uint32_t i = 0, row = 0; i < glyphs; ++i) {
    line += static_cast<char16_t>(0x4E00 + (i * 7919u) % kIdeographs);
    advances.push_back(220);
    if (line.size() == kPerLine || i + 1 == glyphs) {
      emf.ExtTextOutW(kLeft, 1000 + static_cast<int32_t>(row++ % 50) * 300, line, advances);
      line.clear();
      advances.clear();
    }
  }
  emf.SelectStockObject(13).DeleteObject(kBodyFont);
  emf.PageEnd();
  return emf.Finish();
}

}  // namespace zq::bench
