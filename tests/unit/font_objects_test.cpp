// The font objects over real fonts: records made by the font handler, the
// fields the text encoding fills set directly, whole documents checked with
// pdffonts, pdftotext, qpdf and fontTools; and the exact text of widths,
// angles and names.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <regex>
#include <sstream>

#include "core/pdf_exporter.h"
#include "fonts/font_descriptor.h"
#include "host/emf_font_records.h"
#include "host/settings_builder.h"
#include "tests/support/inflate.h"
#include "tests/support/pdf_checker.h"
#include "tests/support/tools.h"
#include "tests/unit/exporter_fixture.h"
#include "tests/unit/font_fixtures.h"

namespace {

using zq::host::LogicalFont;

// Holds the words as pdffonts prints them, so emb, sub and uni are "yes" or "no".
struct FontRow {
  std::string name, type, encoding, emb, sub, uni;
};

// pdffonts' table: the name first, the type (which may hold blanks) up to
// the encoding, then the three yes/no columns and the object reference.
std::vector<FontRow> PdfFonts(const std::string& path) {
  const zq::test::ToolResult run = zq::test::RunTool({"pdffonts", path});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<FontRow> rows;
  std::istringstream lines(run.out);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    // The first two lines are the column titles and the rule below them.
    if (n++ < 2) continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // A complete row has a name, at least one type word, and six words from the encoding to the
    // object's generation number.
    if (w.size() < 8) continue;
    FontRow row;
    row.name = w[0];
    // Counts from the end because the type's length varies. With the type "CID TrueType" a row has
    // 9 words, so e is 3 and words 1 and 2 form the type. This requires a name without blanks.
    const size_t e = w.size() - 6;
    row.encoding = w[e];
    row.emb = w[e + 1];
    row.sub = w[e + 2];
    row.uni = w[e + 3];
    for (size_t i = 1; i < e; ++i) row.type += (i > 1 ? " " : "") + w[i];
    rows.push_back(row);
  }
  return rows;
}

// One export with fonts made through the font handler.
struct FontDoc {
  // Has to run before the other helpers, which use exporter_. The page is added at once because
  // Use and AddContent work on the last page.
  PdfExporter& Begin(const void* settings = nullptr) {
    exporter_ = &fixture_.Begin(settings);
    fixture_.AddPage();
    return *exporter_;
  }
  // A record through the font handler; fonts are addressed by index, as
  // the list may grow.
  size_t Create(const std::u16string& face, uint8_t charset = 1) {
    // Builds a metafile record by hand: type and size, 4 bytes each, then the body from offset 8.
    // The size covers the header as well.
    LogicalFont font;
    font.face = face;
    font.charset = charset;
    const zq::host::Bytes body = zq::host::FontRecordBody(1, font, zq::host::FontRecordLayout::kExtLogFont);
    std::vector<uint8_t>& record = records_.emplace_back(8 + body.size());
    const uint32_t type = 82, size = static_cast<uint32_t>(record.size());
    std::memcpy(record.data(), &type, 4);
    std::memcpy(record.data() + 4, &size, 4);
    std::memcpy(record.data() + 8, body.data(), body.size());
    exporter_->CreateFontRecord(record.data(), size);
    uint32_t index;
    // The handler leaves the new font's index in the first four bytes of the body, so it can be
    // read only after CreateFontRecord has returned.
    std::memcpy(&index, record.data() + 8, sizeof index);
    return index;
  }
  PdfFont& font(size_t index) { return exporter_->fonts().at(index); }

  // Reserves the pair's object at first use and lists it on the page, as
  // text drawing does; answers the resource number.
  uint32_t Use(PdfFont::ResourcePair& pair) {
    // Object number 0 marks a pair that has not been used yet. Later calls return the same
    // resource number and neither reserve an object nor list the pair again.
    if (pair.object == 0) {
      pair.resource = ++resources_;
      pair.object = exporter_->ReserveObjects(1);
      SortedCodeList::Insert(exporter_->pages_.back().fonts, {pair.resource, pair.object});
    }
    return pair.resource;
  }

  // Identity-H text as the encoding leaves it: glyph ids as codes, the
  // glyph-to-Unicode entries, the widths. Answers a text-showing operator.
  std::string ShowIdentity(size_t index, const std::u32string& text) {
    // The font must have a glyph for every character; a missing one is reported as a failure. Each
    // glyph id becomes four hex digits, so glyph 36 is written as 0024.
    PdfFont& f = font(index);
    f.flags |= PdfFont::kUsedInText;
    f.kind = 7;
    std::vector<uint32_t>& table = f.program.glyphToUnicode;
    // The table has one entry per glyph and is created once, so a second run of text in the same
    // font adds to the first.
    if (table.empty()) {
      table.assign(f.program.numGlyphs, 0);
      table[0] = 0x1000000;
    }
    std::string hex;
    for (char32_t c : text) {
      const uint16_t glyph = f.GlyphForCode(c);
      EXPECT_NE(glyph, 0) << "no glyph for U+" << std::hex << static_cast<uint32_t>(c);
      table[glyph] = c;
      // The result is dropped. The call is made so that the glyph's width gets recorded for the
      // font's width array.
      f.GlyphWidth(glyph);
      char code[8];
      std::snprintf(code, sizeof code, "%04X", glyph);
      hex += code;
    }
    return Show(Use(f.compositeFont), hex);
  }
  // Single-byte WinAnsi text of a font whose program is not embedded.
  std::string ShowWinAnsi(size_t index, const std::string& bytes) {
    PdfFont& f = font(index);
    // Clearing these flags keeps the program out of the PDF, whatever the font handler decided
    // about it.
    f.program.flags &= ~(FontProgramInfo::kEmbed | FontProgramInfo::kSubset | FontProgramInfo::kCffProgram);
    f.flags |= PdfFont::kUsedInText | PdfFont::kSingleByteWidthsUsed;
    std::string hex;
    for (char ch : bytes) {
      // The cast comes first because char may be signed: 0xE9 would otherwise turn into 0xFFE9
      // when converted to 16 bits and spoil the code range.
      const auto b = static_cast<uint8_t>(ch);
      // Both bounds only move outward, so the range covers all text shown in the font. The codes
      // of "Hi\xE9" reach from 0x48 to 0xE9.
      f.usedCodes.first = std::min<uint16_t>(f.usedCodes.first, b);
      f.usedCodes.highestBelow256 = std::max<uint16_t>(f.usedCodes.highestBelow256, b);
      char code[4];
      std::snprintf(code, sizeof code, "%02X", b);
      hex += code;
    }
    return Show(Use(f.simpleFont), hex);
  }
  std::string Show(uint32_t resource, const std::string& hex) {
    // Td counts from the origin again in each BT block, so the position is absolute. Runs are
    // placed at heights 700, 660, 620 and so on, which keeps them on separate lines for pdftotext.
    return "BT /F" + std::to_string(resource) + " 24 Tf 72 " + std::to_string(700 - 40 * line_++) + " Td <" + hex +
           "> Tj ET\n";
  }

  // Ends the export; the PDF's path.
  std::string Finish(const std::string& content, const std::string& name) {
    // The content stream must be added before the document ends. The model is stored here, so
    // ObjectsWith finds objects only after this call.
    fixture_.AddContent(content);
    pdf_ = fixture_.Finish();
    const zq::test::PdfCheckResult check = zq::test::CheckPdf(pdf_);
    EXPECT_TRUE(check.ok()) << check.Report();
    model_ = check.model;
    const std::string path = ZQ_TEST_OUTPUT_DIR "/" + name + ".pdf";
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // qpdf and the later tools open it.
    std::ofstream(path, std::ios::binary) << pdf_;
    const zq::test::QpdfVerdict qpdf = zq::test::QpdfCheck(path);
    EXPECT_TRUE(qpdf.good) << qpdf.output;
    return path;
  }

  // The objects whose dictionary holds the text.
  std::vector<const zq::test::PdfObject*> ObjectsWith(const std::string& text) const {
    std::vector<const zq::test::PdfObject*> found;
    // Binding by reference matters: the addresses collected are those of the objects in model_,
    // and they stay valid until the model is replaced.
    for (const auto& [number, object] : model_.objects)
      if (object.dictionary.find(text) != std::string::npos) found.push_back(&object);
    return found;
  }

  ExporterFixture fixture_;
  PdfExporter* exporter_ = nullptr;
  std::deque<std::vector<uint8_t>> records_;
  uint32_t resources_ = 0;
  int line_ = 0;
  std::string pdf_;
  zq::test::PdfModel model_;
};

// Inheriting from FontDoc lets test bodies call its helpers directly. FontDoc stays a separate
// struct because the tag test needs two exports within one test.
class FontObjects : public ::testing::Test, public FontDoc {};

// A subset tag is six capital letters and a plus sign in front of the name.
const std::regex kTagged("[A-Z]{6}\\+.*");

TEST_F(FontObjects, EachKindHasItsTypeEncodingAndColumns) {
  Begin();
  const size_t subset = Create(u"ZQ Test");
  const size_t cff = Create(u"ZQ CFF");
  const size_t simple = Create(u"Liberation Sans");
  const size_t type1 = Create(u"Nimbus Roman");
  const size_t cjk = Create(u"WenQuanYi Zen Hei", 134);
  std::string content;
  content += ShowIdentity(subset, U"AB\u00C1");
  content += ShowIdentity(cff, U"CAB");
  content += ShowWinAnsi(simple, "Hi\xE9");
  content += ShowWinAnsi(type1, "Yo");
  // A CJK run in a font that is not embedded: its kind, a width, the CMap.
  PdfFont& c = font(cjk);
  c.program.flags &= ~(FontProgramInfo::kEmbed | FontProgramInfo::kSubset);
  c.flags |= PdfFont::kUsedInText;
  c.kind = 4;
  // One CID with width 800, checked in /W below. /W is indexed by CID and the text holds character
  // codes, so 20000 need not match the 4E2D that is shown.
  c.widthRanges = {{20000, 20000, 800}};
  content += Show(Use(c.compositeFont), "4E2D");
  const std::string path = Finish(content, "font_objects_kinds");

  const std::vector<FontRow> rows = PdfFonts(path);
  ASSERT_EQ(rows.size(), 5u) << pdf_;
  // Rows are found by type and encoding, so the order in which pdffonts lists them does not
  // matter. The five combinations must be distinct, or one row would replace another.
  std::map<std::string, FontRow> byType;
  for (const FontRow& row : rows) byType[row.type + " " + row.encoding] = row;
  const auto& tt = byType.at("CID TrueType Identity-H");
  EXPECT_TRUE(std::regex_match(tt.name, kTagged)) << tt.name;
  // Skips the seven characters of the tag.
  EXPECT_EQ(tt.name.substr(7), "ZQTest-Regular");
  EXPECT_EQ(tt.emb + tt.sub + tt.uni, "yesyesyes");
  const auto& t0c = byType.at("CID Type 0C Identity-H");
  EXPECT_EQ(t0c.name, "ZQCFF-Regular");  // whole programs carry no tag
  EXPECT_EQ(t0c.emb + t0c.sub + t0c.uni, "yesnoyes");
  const auto& ansi = byType.at("TrueType WinAnsi");
  EXPECT_EQ(ansi.emb + ansi.sub + ansi.uni, "nonono");
  const auto& t1 = byType.at("Type 1 WinAnsi");
  EXPECT_EQ(t1.emb + t1.sub, "nono");
  const auto& gb = byType.at("CID TrueType UniGB-UCS2-H");
  EXPECT_EQ(gb.emb + gb.sub + gb.uni, "nonono");

  // The ToUnicode maps and the simple encodings read back as the text.
  const std::string text = zq::test::PdfToText(path);
  // pdftotext output is compared as UTF-8: U+00C1 is C3 81 here, and the WinAnsi byte E9 further
  // down comes back as C3 A9.
  EXPECT_NE(text.find("AB\xC3\x81"), std::string::npos) << text;
  EXPECT_NE(text.find("CAB"), std::string::npos) << text;
  EXPECT_NE(text.find("Hi\xC3\xA9"), std::string::npos) << text;
  EXPECT_NE(text.find("Yo"), std::string::npos) << text;

  // The CJK font: one descriptor without a font file, its width in /W.
  const auto cidFonts = ObjectsWith("/Ordering(GB1)/Supplement 4>>");
  ASSERT_EQ(cidFonts.size(), 1u);
  // A single code is written in the list form, with its width in brackets.
  EXPECT_NE(cidFonts[0]->dictionary.find("/DW 1000\n/W [20000 [800]]\n"), std::string::npos)
      << cidFonts[0]->dictionary;
  EXPECT_EQ(cidFonts[0]->dictionary.find("/CIDToGIDMap"), std::string::npos);
}

// The subset program kept every glyph id, and only the used glyphs and
// their components have outlines.
TEST_F(FontObjects, SubsetProgramKeepsGlyphIdsAndOnlyUsedOutlines) {
  Begin();
  const size_t index = Create(u"ZQ Test");
  const uint32_t glyphs = font(index).program.numGlyphs;
  // The second character's glyph is a composite that contains another composite, so the subset has
  // to follow components through more than one level.
  const std::string path = Finish(ShowIdentity(index, U"B\u1EA0"), "font_objects_subset");
  const auto programs = ObjectsWith("/Length1 ");
  ASSERT_EQ(programs.size(), 1u);
  const std::optional<std::string> sfnt = zq::test::StreamData(*programs[0]);
  ASSERT_TRUE(sfnt.has_value());
  const std::string fontPath = ZQ_TEST_OUTPUT_DIR "/font_objects_subset.ttf";
  std::ofstream(fontPath, std::ios::binary) << *sfnt;
  // Without a post table the subset has no glyph names: ids come from the
  // fixture itself.
  const auto ids = zq::test::FontToolsValues(zq::test::FixtureFont("zq-test.ttf"),
                                             "for name in f.getGlyphOrder(): out('id_' + name, f.getGlyphID(name))\n");
  // fontTools gives an empty glyph 0 contours and a composite -1, so comparing with 0 counts
  // composites as glyphs with outlines.
  const auto values = zq::test::FontToolsValues(fontPath,
                                                "out('glyphs', f['maxp'].numGlyphs)\n"
                                                "g = f['glyf']\n"
                                                "for i, name in enumerate(f.getGlyphOrder()):\n"
                                                "    out('nonempty_%d' % i, g[name].numberOfContours != 0)\n");
  EXPECT_EQ(values.at("glyphs"), glyphs);
  // Goes from a name to its id in the fixture font and then to the same id in the subset. This
  // works only because the subset keeps the original ids.
  auto nonEmpty = [&](const char* name) { return values.at("nonempty_" + std::to_string(ids.at(std::string("id_") + name))); };
  // Aacutedbl is made of Aacute (itself of A and acute) and acute.
  for (const char* kept : {".notdef", "B", "Aacutedbl", "Aacute", "A", "acute"}) EXPECT_EQ(nonEmpty(kept), 1) << kept;
  for (const char* dropped : {"C", "circleplus", "smile"}) EXPECT_EQ(nonEmpty(dropped), 0) << dropped;
}

TEST(FontObjectTags, SubsetTagsDifferBetweenFontsAndAdvanceBetweenExports) {
  std::vector<std::string> tags;
  // Both runs use the same two fonts in one process, each with its own exporter. Distinct tags
  // therefore need a state that outlives a single export.
  for (int run = 0; run < 2; ++run) {
    FontDoc doc;
    doc.Begin();
    const size_t a = doc.Create(u"ZQ Test");
    const size_t b = doc.Create(u"DejaVu Sans");
    // The order in which the two operands are evaluated is unspecified, so either font may get the
    // first resource number and line. The test looks only at the tags and does not depend on it.
    const std::string content = doc.ShowIdentity(a, U"A") + doc.ShowIdentity(b, U"A");
    for (const FontRow& row : PdfFonts(doc.Finish(content, "font_objects_tags" + std::to_string(run)))) {
      EXPECT_TRUE(std::regex_match(row.name, kTagged)) << row.name;
      tags.push_back(row.name.substr(0, 6));
    }
  }
  ASSERT_EQ(tags.size(), 4u);
  // std::unique compares only neighbours, so equal tags must first be brought together. It returns
  // the end exactly when nothing was removed.
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(std::unique(tags.begin(), tags.end()), tags.end());
}

TEST_F(FontObjects, FormFieldTwinIsNamedWithoutTagAndTheWholeProgramGetsOne) {
  Begin();
  const size_t index = Create(u"ZQ CFF");
  PdfFont& f = font(index);
  f.flags |= PdfFont::kUsedInField;
  // Reserves the twin's object and lists it on the page. The resource number is not needed,
  // because no text is shown with this font.
  Use(f.fieldFont);
  const std::string path = Finish(ShowIdentity(index, U"AB"), "font_objects_field");
  std::map<std::string, FontRow> byType;
  for (const FontRow& row : PdfFonts(path)) byType[row.type] = row;
  EXPECT_EQ(byType.at("Type 1").name, "ZQCFF-Regular");
  EXPECT_EQ(byType.at("Type 1").emb, "no");
  // The same font embedded whole has no tag when it is used for text alone. Here its name must
  // differ from that of the untagged twin.
  EXPECT_TRUE(std::regex_match(byType.at("CID Type 0C").name, kTagged)) << byType.at("CID Type 0C").name;
  // The twin covers the codes 32 to 255 in full, although the page text uses only A and B.
  const auto twins = ObjectsWith("/FirstChar 32\n/LastChar 255\n");
  ASSERT_EQ(twins.size(), 1u);
  EXPECT_NE(twins[0]->dictionary.find("/Encoding/WinAnsiEncoding"), std::string::npos);
}

TEST_F(FontObjects, PdfA1SubsetGetsCidSetOfItsUsedGlyphs) {
  zq::host::SettingsBuilder settings;
  settings.SetFlags(ZQ_FLAG_PDFA);
  Begin(settings.data());
  // The export must really be PDF/A-1, otherwise the expectations about /CIDSet would be checked
  // under the wrong conditions.
  ASSERT_EQ(exporter_->pdfa_part(), 1u);
  const size_t index = Create(u"ZQ Test");
  const uint16_t a = font(index).GlyphForCode(U'A');
  Finish(ShowIdentity(index, U"A"), "font_objects_cidset");
  const auto descriptors = ObjectsWith("/Type/FontDescriptor");
  ASSERT_EQ(descriptors.size(), 1u);
  const std::optional<std::string> ref = descriptors[0]->Get("/CIDSet");
  ASSERT_TRUE(ref.has_value()) << descriptors[0]->dictionary;
  const zq::test::PdfObject* set = model_.Resolve(*ref);
  ASSERT_NE(set, nullptr);
  const std::optional<std::string> bits = zq::test::StreamData(*set);
  ASSERT_TRUE(bits.has_value());
  // Glyph g is bit 0x80 >> (g % 8) of byte g / 8, and the string ends with the byte of the highest
  // used glyph. If A were glyph 36, there would be 5 bytes, the last one 0x08.
  std::string expected(a / 8 + 1, '\0');
  // Glyph 0 belongs to the set although no text shows it.
  expected[0] = static_cast<char>(0x80);
  // Combined with OR because A's glyph could share the first byte with glyph 0.
  expected[a / 8] = static_cast<char>(expected[a / 8] | (0x80 >> (a % 8)));
  EXPECT_EQ(*bits, expected);
}

// ---- Exact text ----

struct WidthCase {
  std::string label;
  std::vector<PdfFont::WidthRange> ranges;
  // A value of 0 for fixed or defaultWidth means that the font has none.
  int32_t kind, fixed, defaultWidth;
  std::string expected;
};

class CidWidths : public ::testing::TestWithParam<WidthCase> {};

TEST_P(CidWidths, WrittenAsDwAndW) {
  const WidthCase& c = GetParam();
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  PdfFont font(&e);
  font.widthRanges = c.ranges;
  font.kind = c.kind;
  font.program.fixedWidth = c.fixed;
  font.defaultWidth = c.defaultWidth;
  // Taken after Begin, so that the document's opening bytes stay out of the comparison.
  const uint64_t at = e.OutputPosition();
  e.WriteCidFontWidths(font);
  EXPECT_EQ(fixture.Since(at), c.expected);
}

// In Runs, codes 3 and 4 are adjacent and share one list, 10 to 20 is written as a range with one
// width, and 30 opens a new list after the gap. A fixed width replaces the ranges completely: 600
// is written, not 500. A single width becomes /DW for kind 7, while kind 3 keeps it in /W. With a
// default width of 600, code 1 needs no entry and only code 2 is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, CidWidths,
    ::testing::Values(
        WidthCase{"Runs", {{3, 3, 500}, {4, 4, 600}, {10, 20, 700}, {30, 30, 800}}, 7, 0, 0,
                  "/DW 1000\n/W [3 [500 600]\n10 20 700\n30 [800]]\n"},
        WidthCase{"Monospaced", {{3, 3, 500}}, 7, 600, 0, "/DW 600\n"},
        WidthCase{"OneWidthIdentity", {{3, 3, 500}}, 7, 0, 0, "/DW 500\n"},
        WidthCase{"OneRangeCjkKeepsW", {{3, 5, 500}}, 3, 0, 0, "/DW 1000\n/W [3 5 500\n]\n"},
        WidthCase{"DefaultWidthDropsEqualRanges", {{1, 1, 600}, {2, 2, 700}}, 7, 0, 600, "/DW 600\n/W [2 [700]]\n"},
        WidthCase{"NegativeWidthsStaySigned", {{1, 1, -20}, {2, 2, 700}}, 7, 0, 0, "/DW 1000\n/W [1 [-20 700]]\n"}),
    zq::test::CaseLabel());

TEST(FontText, ItalicAngleAsSignedDecimal) {
  // The input is in tenths of a degree. -5 is the delicate case: dividing by 10 gives 0 and loses
  // the sign, yet the text must be "-0.5". A zero fraction is left out, so -120 gives "-12".
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {-125, "-12.5"}, {-5, "-0.5"}, {-120, "-12"}, {0, "0"}, {15, "1.5"}, {-150, "-15"}};
  for (const auto& [tenths, text] : cases) EXPECT_EQ(FormatItalicAngle(tenths), text) << tenths;
}

TEST(FontText, NamesEscapeBytesOutsidePrintableAsciiAndStayWithin127Bytes) {
  // Escapes already made are kept; UTF-8 bytes and blanks are escaped.
  EXPECT_EQ(EscapedPdfName("ABCDEF+", "Caf\xC3\xA9#20Sans", ",Bold"), "ABCDEF+Caf#C3#A9#20Sans,Bold");
  // A # that does not begin an escape is itself escaped as #23, unlike the #20 kept above.
  EXPECT_EQ(EscapedPdfName("", "a b\x7F#", ""), "a#20b#7F#23");
  // A long name is shortened in its base, never inside an escape, and keeps
  // its prefix and suffix.
  const std::string base = std::string(114, 'x') + "\xC3\xA9";
  // With both escapes the name would have 7 + 114 + 6 + 5 = 132 bytes. Prefix and suffix leave 115
  // for the base, so after 114 letters one byte remains, too little for a 3-byte escape. The
  // result has 126 bytes.
  const std::string name = EscapedPdfName("ABCDEF+", base, ",Bold");
  EXPECT_LE(name.size(), kMaxPdfNameBytes);
  EXPECT_EQ(name, "ABCDEF+" + std::string(114, 'x') + ",Bold");
  // 124 letters and one escape are exactly 127 bytes, so nothing is cut.
  const std::string fits = EscapedPdfName("", std::string(124, 'x') + "\xC3", "");
  EXPECT_EQ(fits, std::string(124, 'x') + "#C3");
}

TEST(FontText, DescriptorText) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  PdfFont font(&e);
  font.baseName = "Demo";
  // Must follow the assignment of baseName, from which the written /FontName is composed.
  font.ComposeName();
  font.flags = PdfFont::kTrueTypeOutlines;
  // In order: flags, ascent, descent, cap height, stem width, italic angle in tenths, then the box
  // as left, top, right, bottom. /FontBBox is written as left, bottom, right, top, so -10, 900,
  // 1000, -200 becomes [-10 -200 1000 900].
  font.descriptor = {34, 905, -212, 716, 0, -125, -10, 900, 1000, -200};
  const uint64_t at = e.OutputPosition();
  // 12 and 13 are only object numbers to refer to, and no such objects need to exist. The
  // descriptor's own number comes from the return value, so the expected text is built after the
  // call.
  const uint32_t object = e.WriteFontDescriptor(font, 12, 13);
  EXPECT_EQ(fixture.Since(at), std::to_string(object) +
                                   " 0 obj\n<<\n/Type/FontDescriptor\n/FontName/Demo\n/Flags 34\n"
                                   "/FontBBox [-10 -200 1000 900]\n/ItalicAngle -12.5\n/Ascent 905\n/Descent -212\n"
                                   "/CapHeight 716\n/StemV 0\n/FontFile2 12 0 R\n/CIDSet 13 0 R\n>>\nendobj\n");
}

}  // namespace
