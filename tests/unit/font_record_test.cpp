// The font handler over the fixture fonts: records found, made, merged and
// substituted; the normalisation of the metafile record; the embedding
// decisions with and without PDF/A; widths; the malformed fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>

#include "core/pdf_exporter.h"
#include "host/emf_font_records.h"
#include "host/settings_builder.h"
#include "support/error.h"
#include "tests/unit/exporter_fixture.h"
#include "tests/unit/font_fixtures.h"

namespace {

using zq::host::FontRecordBody;
using zq::host::FontRecordLayout;
using zq::host::LogicalFont;

constexpr uint32_t kIhFont = 8;
constexpr uint32_t kLogFontAt = 12;

std::vector<uint8_t> FontRecord(const LogicalFont& font, FontRecordLayout layout = FontRecordLayout::kExtLogFont,
                                uint32_t handle = 1) {
  const zq::host::Bytes body = FontRecordBody(handle, font, layout);
  std::vector<uint8_t> record(8 + body.size());
  const uint32_t type = 82;
  const auto size = static_cast<uint32_t>(record.size());
  std::memcpy(record.data(), &type, 4);
  std::memcpy(record.data() + 4, &size, 4);
  std::memcpy(record.data() + 8, body.data(), body.size());
  return record;
}

uint32_t IhFont(const std::vector<uint8_t>& record) {
  uint32_t index;
  std::memcpy(&index, record.data() + kIhFont, sizeof index);
  return index;
}

LogicalFont Face(std::u16string face, int32_t height = -240) {
  LogicalFont font;
  font.face = std::move(face);
  font.height = height;
  return font;
}

class FontRecords : public ::testing::Test {
 protected:
  PdfExporter& Begin(const void* settings = nullptr) { return exporter_ = &fixture_.Begin(settings), *exporter_; }
  // Runs the handler on the record and answers the record it chose.
  PdfFont& Create(std::vector<uint8_t>& record) {
    exporter_->CreateFontRecord(record.data(), static_cast<uint32_t>(record.size()));
    return exporter_->fonts().at(IhFont(record));
  }
  PdfFont& Create(const LogicalFont& font) {
    records_.push_back(FontRecord(font));
    return Create(records_.back());
  }
  std::vector<PdfFont>& fonts() { return exporter_->fonts(); }

  ExporterFixture fixture_;
  PdfExporter* exporter_ = nullptr;
  std::deque<std::vector<uint8_t>> records_;
};

TEST_F(FontRecords, OneRecordServesEverySizeUnderlineAndStrikeout) {
  Begin();
  PdfFont& first = Create(Face(u"ZQ Test"));
  LogicalFont bigger = Face(u"ZQ Test", -480);
  bigger.underline = true;
  bigger.strikeOut = true;
  Create(bigger);
  Create(Face(u"zq test", -200));  // GDI's face name in its own case
  EXPECT_EQ(fonts().size(), 1u);
  EXPECT_EQ(IhFont(records_[0]), 0u);
  EXPECT_EQ(IhFont(records_[1]), 0u);
  EXPECT_EQ(IhFont(records_[2]), 0u);
  EXPECT_EQ(std::u16string(first.logfont.lfFaceName), u"ZQ Test");
  EXPECT_EQ(first.horizontalScale, 100);
  EXPECT_EQ(first.simulation, 0u);
  EXPECT_EQ(first.options, PdfFont::kOptionEmbed | PdfFont::kOptionSubset);
  EXPECT_EQ(first.baseName, "ZQTest-Regular");
  EXPECT_EQ(first.fullName, "ZQTest-Regular");
  EXPECT_TRUE(first.flags & PdfFont::kProgramExamined);
  EXPECT_TRUE(first.flags & PdfFont::kTrueTypeOutlines);
}

TEST_F(FontRecords, TwoFacesOfOneFileShareOneRecord) {
  Begin();
  Create(Face(u"Arial"));
  Create(Face(u"Liberation Sans"));
  EXPECT_EQ(fonts().size(), 1u);
  EXPECT_EQ(IhFont(records_[1]), 0u);
  EXPECT_EQ(fonts()[0].baseName, "LiberationSans");
}

TEST_F(FontRecords, BoldOfARegularOnlyFaceEncodesThroughThePlainRecord) {
  Begin();
  Create(Face(u"ZQ Test"));
  LogicalFont bold = Face(u"ZQ Test");
  bold.weight = 700;
  bold.italic = true;
  PdfFont& simulated = Create(bold);
  ASSERT_EQ(fonts().size(), 2u);
  EXPECT_EQ(IhFont(records_[1]), 1u);
  EXPECT_EQ(simulated.simulation, PdfFont::kSimulateBold | PdfFont::kSimulateItalic);
  EXPECT_EQ(simulated.substitute, 1u);
  EXPECT_EQ(simulated.program.flags, 0u);  // the program is the plain record's
  EXPECT_EQ(fonts()[0].substitute, 0u);
  EXPECT_NE(fonts()[0].program.flags & FontProgramInfo::kUsable, 0u);
}

TEST_F(FontRecords, ACondensedRequestMakesThePlainRecordFirst) {
  Begin();
  LogicalFont condensed = Face(u"ZQ Test");
  // xAvgCharWidth is 0.55 em: 132 twips at 240; half of it is scale 50.
  condensed.width = 66;
  PdfFont& scaled = Create(condensed);
  ASSERT_EQ(fonts().size(), 2u);
  const PdfFont& plain = fonts()[0];
  EXPECT_EQ(plain.horizontalScale, 100);
  EXPECT_EQ(plain.naturalWidth, 550);
  EXPECT_EQ(scaled.horizontalScale, 50);
  EXPECT_EQ(scaled.naturalWidth, 550);
  EXPECT_EQ(scaled.simulation, PdfFont::kSimulateScale);
  EXPECT_EQ(scaled.substitute, 1u);
  // The same request again, and at another size, finds the scaled record.
  Create(condensed);
  LogicalFont larger = condensed;
  larger.height = -480;
  larger.width = 132;
  Create(larger);
  EXPECT_EQ(fonts().size(), 2u);
  EXPECT_EQ(IhFont(records_[1]), 1u);
  EXPECT_EQ(IhFont(records_[2]), 1u);
}

TEST_F(FontRecords, SubstitutedFacesAreMarked) {
  Begin();
  const PdfFont& arial = Create(Face(u"Arial"));
  EXPECT_TRUE(arial.options & PdfFont::kOptionFaceSubstituted);
  EXPECT_EQ(std::u16string(arial.logfont.lfFaceName), u"Arial");
  const PdfFont& unknown = Create(Face(u"No Such Face"));
  EXPECT_TRUE(unknown.options & PdfFont::kOptionFaceSubstituted);
  EXPECT_EQ(unknown.baseName, "DejaVuSans");
  const PdfFont& known = Create(Face(u"DejaVu Sans"));
  EXPECT_EQ(&known, &unknown);  // the same file
}

TEST_F(FontRecords, HeightZeroOrAboveBecomesTwelvePoints) {
  Begin();
  for (int32_t height : {0, 300}) {
    auto record = FontRecord(Face(u"ZQ Test", height));
    Create(record);
    int32_t stored;
    std::memcpy(&stored, record.data() + kLogFontAt, sizeof stored);
    EXPECT_EQ(stored, -240);
  }
}

TEST_F(FontRecords, AbsurdHeightsAndWidthsAreClamped) {
  Begin();
  LogicalFont huge = Face(u"ZQ Test", INT_MIN);
  huge.width = INT_MIN;
  auto record = FontRecord(huge);
  const PdfFont& font = Create(record);
  int32_t stored;
  std::memcpy(&stored, record.data() + kLogFontAt, sizeof stored);
  EXPECT_EQ(stored, -(1 << 24));
  EXPECT_GE(font.horizontalScale, 1);
  EXPECT_LE(font.horizontalScale, 10000);
}

TEST_F(FontRecords, ARecordOfOnlyALogFontKeepsItsNeighbour) {
  Begin();
  LogicalFont font = Face(u"ZQ Test");
  font.fullName = u"Full";
  auto record = FontRecord(font, FontRecordLayout::kLogFontOnly);
  ASSERT_EQ(record.size(), 8u + 4u + 92u);
  // Units after the face's terminator, then a neighbour after the record.
  const char16_t garbage = u'X';
  std::memcpy(record.data() + kLogFontAt + 28 + 2 * 10, &garbage, sizeof garbage);
  const size_t size = record.size();
  record.resize(size + 300, 0xAB);
  exporter_->CreateFontRecord(record.data(), static_cast<uint32_t>(size));
  EXPECT_EQ(IhFont(record), 0u);
  char16_t unit;
  std::memcpy(&unit, record.data() + kLogFontAt + 28 + 2 * 10, sizeof unit);
  EXPECT_EQ(unit, 0);
  for (size_t i = size; i < record.size(); ++i) ASSERT_EQ(record[i], 0xAB) << i;
}

TEST_F(FontRecords, ARecordTooShortForALogFontServesNoText) {
  Begin();
  auto record = FontRecord(Face(u"ZQ Test"));
  record.resize(60);
  exporter_->CreateFontRecord(record.data(), 60);
  EXPECT_EQ(IhFont(record), 0xFFFFFFFFu);
  EXPECT_TRUE(fonts().empty());
}

struct EmbeddingCase {
  const char* label;
  std::u16string face;
  bool embed;
  bool subset;
  bool cff;
};

class Embedding : public ::testing::TestWithParam<EmbeddingCase> {};

TEST_P(Embedding, DecidedFromTheLicenceAndTheOutlines) {
  const EmbeddingCase& c = GetParam();
  {
    ExporterFixture fixture;
    PdfExporter& e = fixture.Begin();
    auto record = FontRecord(Face(c.face));
    e.CreateFontRecord(record.data(), static_cast<uint32_t>(record.size()));
    const PdfFont& font = e.fonts().at(0);
    EXPECT_EQ((font.program.flags & FontProgramInfo::kEmbed) != 0, c.embed);
    EXPECT_EQ((font.program.flags & FontProgramInfo::kSubset) != 0, c.subset);
    EXPECT_EQ((font.program.flags & FontProgramInfo::kCffProgram) != 0, c.cff);
    EXPECT_EQ((font.flags & PdfFont::kCffOutlines) != 0, c.cff);
  }
  // PDF/A: what may not be embedded stops the export with code 13.
  zq::host::SettingsBuilder settings;
  settings.SetFlags(ZQ_FLAG_PDFA);
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin(settings.data());
  auto record = FontRecord(Face(c.face));
  int32_t code = 0;
  try {
    e.CreateFontRecord(record.data(), static_cast<uint32_t>(record.size()));
  } catch (const vk::exception& error) {
    code = error.code();
  }
  EXPECT_EQ(code, c.embed ? 0 : kErrorEmbedding);
  if (c.embed) {
    EXPECT_TRUE(e.fonts().at(0).flags & PdfFont::kStrict);
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, Embedding,
                         ::testing::Values(EmbeddingCase{"Installable", u"ZQ Test", true, true, false},
                                           EmbeddingCase{"Restricted", u"ZQ FsType 0002", false, false, false},
                                           EmbeddingCase{"RestrictedNoSubsetting", u"ZQ FsType 0102", false, false,
                                                         false},
                                           EmbeddingCase{"BitmapOnly", u"ZQ FsType 0200", false, false, false},
                                           EmbeddingCase{"NoSubsetting", u"ZQ FsType 0100", true, false, false},
                                           EmbeddingCase{"RestrictedAndPreview", u"ZQ FsType 0006", true, true, false},
                                           EmbeddingCase{"Cff", u"ZQ CFF", true, false, true}),
                         zq::test::CaseLabel());

TEST_F(FontRecords, WidthsFromTheProgram) {
  Begin();
  PdfFont& font = Create(Face(u"ZQ Test"));
  // Advances of 2048 units: space 512, A 1229, B 1100, C 1300, .notdef 1024.
  EXPECT_EQ(font.singleByteWidths[0x20], 250);
  EXPECT_EQ(font.singleByteWidths[0x41], 600);
  EXPECT_EQ(font.singleByteWidths[0x42], 537);
  EXPECT_EQ(font.singleByteWidths[0x43], 635);
  EXPECT_EQ(font.singleByteWidths[0x44], 500);  // no glyph: .notdef
  EXPECT_EQ(font.winAnsiWidths[0x41], 600);
  EXPECT_EQ(font.CodeWidth(0x1F600), 1000);
  EXPECT_EQ(font.defaultWidth, 0);  // variable pitch
  EXPECT_EQ(font.naturalWidth, 550);
}

TEST_F(FontRecords, EveryCmapFormatOfTheFixture) {
  Begin();
  const PdfFont& font = Create(Face(u"ZQ Test"));
  constexpr uint32_t kFormats =
      FontProgramInfo::kCmapFormat4 | FontProgramInfo::kCmapFormat12 | FontProgramInfo::kCmapFormat14;
  EXPECT_EQ(font.program.flags & kFormats, kFormats);
  EXPECT_TRUE(font.program.flags & FontProgramInfo::kSupplementary);
  // Glyph order: .notdef, space, A, B, C, acute, Aacute, Aacutedbl,
  // circleplus, circleplus.alt, smile.
  EXPECT_EQ(font.GlyphForCode(0x41), 2);
  EXPECT_EQ(font.GlyphForCode(0x1EA0), 7);
  EXPECT_EQ(font.GlyphForCode(0x1F600), 10);
  EXPECT_EQ(font.GlyphForVariation(0x2295, 0xFE00), 9);
  EXPECT_EQ(font.GlyphForVariation(0x2295, 0xFE01), 8);  // the default sequence
  EXPECT_EQ(font.GlyphForVariation(0x41, 0xFE00), 0);
  EXPECT_EQ(font.program.numGlyphs, 11u);
}

TEST_F(FontRecords, MonospacedFontHasOneWidth) {
  Begin();
  const PdfFont& font = Create(Face(u"ZQ Mono"));
  EXPECT_EQ(font.program.fixedWidth, 600);
  EXPECT_EQ(font.defaultWidth, 600);
  EXPECT_EQ(font.singleByteWidths[0x7A], 600);
  EXPECT_TRUE(font.descriptor.flags & 1);  // FixedPitch
}

TEST_F(FontRecords, SymbolFontsGetTheirSymbolBase) {
  Begin();
  LogicalFont symbol = Face(u"ZQ Symbol");
  symbol.charset = SYMBOL_CHARSET;
  const PdfFont& font = Create(symbol);
  EXPECT_TRUE(font.flags & PdfFont::kSymbolFont);
  EXPECT_EQ(font.program.symbolBase, 0xF000);
  EXPECT_EQ(font.program.symbolRange, 0x43);
  EXPECT_EQ(font.GlyphForCode(0xF041), 2);
  EXPECT_FALSE(font.program.flags & FontProgramInfo::kNoSpaceGlyph);
  EXPECT_EQ(font.descriptor.flags & 4u, 4u);  // Symbolic
}

TEST_F(FontRecords, ProgramWithoutASpaceIsMarked) {
  Begin();
  const PdfFont& font = Create(Face(u"ZQ Mac Cmap"));
  EXPECT_FALSE(font.program.flags & FontProgramInfo::kUsable);
  const PdfFont& twelve = Create(Face(u"ZQ Cmap Twelve"));
  EXPECT_TRUE(twelve.program.flags & FontProgramInfo::kUsable);
  EXPECT_TRUE(twelve.program.flags & FontProgramInfo::kCmapFormat12);
  EXPECT_TRUE(twelve.program.flags & FontProgramInfo::kSupplementary);
  EXPECT_FALSE(twelve.program.flags & FontProgramInfo::kNoSpaceGlyph);
}

struct MalformedCase {
  const char* label;
  std::u16string face;
  uint32_t set;    // program flags that must be set
  uint32_t clear;  // program flags that must be clear
};

class MalformedFonts : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedFonts, FallBackSafely) {
  const MalformedCase& c = GetParam();
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  auto record = FontRecord(Face(c.face));
  e.CreateFontRecord(record.data(), static_cast<uint32_t>(record.size()));
  const PdfFont& font = e.fonts().at(IhFont(record));
  EXPECT_EQ(font.program.flags & c.set, c.set) << std::hex << font.program.flags;
  EXPECT_EQ(font.program.flags & c.clear, 0u) << std::hex << font.program.flags;
  EXPECT_EQ(font.GlyphForCode(0x41) < std::max<uint32_t>(font.program.numGlyphs, 1), true);
}

using P = FontProgramInfo;
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MalformedFonts,
    ::testing::Values(
        MalformedCase{"Format4SegmentsPastItsLength", u"ZQ Bad Cmap4", P::kEmbed, P::kUsable | P::kCmapFormat4},
        MalformedCase{"Format12GroupsPastItsLength", u"ZQ Bad Cmap12", P::kUsable | P::kCmapFormat4, P::kCmapFormat12},
        MalformedCase{"Format14Descending", u"ZQ Bad Cmap14", P::kUsable | P::kCmapFormat4, P::kCmapFormat14},
        MalformedCase{"SubtableOutsideTheTable", u"ZQ Bad Subtable", P::kUsable | P::kCmapFormat4, 0},
        MalformedCase{"HmtxShorterThanItsMetrics", u"ZQ Bad Hmtx", P::kEmbed, P::kUsable},
        MalformedCase{"LocaPastGlyf", u"ZQ Bad Loca", P::kUsable | P::kEmbed, P::kSubset},
        MalformedCase{"TableBeyondTheFile", u"ZQ Bad Directory", P::kUsable | P::kEmbed | P::kSubset, 0},
        MalformedCase{"NoOs2", u"ZQ No OS2", P::kEmbed, P::kUsable}),
    zq::test::CaseLabel());

TEST_F(FontRecords, GlyphIdsBeyondTheFontMapToZero) {
  Begin();
  const PdfFont& font = Create(Face(u"ZQ Big Glyph"));
  EXPECT_TRUE(font.program.flags & FontProgramInfo::kUsable);
  EXPECT_EQ(font.GlyphForCode(0x41), 0);  // the cmap says 500 of 11
  EXPECT_EQ(font.GlyphForCode(0x42), 3);
  EXPECT_EQ(font.singleByteWidths[0x41], 500);  // .notdef's width
}

TEST_F(FontRecords, AFontWithoutOs2CountsOnlyItsPresentTables) {
  Begin();
  const PdfFont& font = Create(Face(u"ZQ No OS2"));
  uint32_t present;
  std::memcpy(&present, font.program.key + 96, sizeof present);
  EXPECT_EQ(present, 2u);
  uint32_t os2Size;
  std::memcpy(&os2Size, font.program.key + 92, sizeof os2Size);
  EXPECT_EQ(os2Size, GDI_ERROR);
}

TEST_F(FontRecords, DataTheReferenceContextDoesNotGiveIsReadThroughTheScreen) {
  Begin();
  // The reference context's one CFF probe fails; the screen's works.
  ZqTestFailCall("GetFontData", 0);
  const PdfFont& font = Create(Face(u"ZQ CFF"));
  ZqTestClearFaults();
  EXPECT_TRUE(font.flags & PdfFont::kNeedsScreenDc);
  EXPECT_EQ(font.screenDc, nullptr);  // closed after every read
  EXPECT_EQ(font.dataDc, exporter_->reference_dc());
  EXPECT_TRUE(font.program.flags & FontProgramInfo::kCffProgram);
  EXPECT_GT(font.program.cffProgram.size(), 0u);
}

TEST(FontRecordFaults, AFontThatCannotBeReadIsAnErrorOnlyInPdfA) {
  // Neither the reference context nor a screen context gives the data.
  {
    ExporterFixture fixture;
    PdfExporter& e = fixture.Begin();
    auto record = FontRecord(Face(u"ZQ CFF"));
    ZqTestFailCall("GetFontData", 0);
    ZqTestFailCall("GetDC", 0);
    e.CreateFontRecord(record.data(), static_cast<uint32_t>(record.size()));
    ZqTestClearFaults();
    const PdfFont& font = e.fonts().at(0);
    EXPECT_FALSE(font.flags & PdfFont::kProgramExamined);
    EXPECT_FALSE(font.program.flags & FontProgramInfo::kEmbed);
    EXPECT_EQ(font.singleByteWidths[0x41], 600);  // measured through GDI
  }
  zq::host::SettingsBuilder settings;
  settings.SetFlags(ZQ_FLAG_PDFA);
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin(settings.data());
  auto record = FontRecord(Face(u"ZQ CFF"));
  ZqTestFailCall("GetFontData", 0);
  ZqTestFailCall("GetDC", 0);
  int32_t code = 0;
  try {
    e.CreateFontRecord(record.data(), static_cast<uint32_t>(record.size()));
  } catch (const vk::exception& error) {
    code = error.code();
  }
  ZqTestClearFaults();
  EXPECT_EQ(code, kErrorEmbedding);
  EXPECT_TRUE(e.fonts().empty());
}

TEST(FontRecordFaults, NoFontHandleIsAnError) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  auto record = FontRecord(Face(u"ZQ Test"));
  ZqTestFailCall("CreateFontIndirectW", 0);
  int32_t code = 0;
  try {
    e.CreateFontRecord(record.data(), static_cast<uint32_t>(record.size()));
  } catch (const vk::exception& error) {
    code = error.code();
  }
  ZqTestClearFaults();
  EXPECT_EQ(code, kErrorInternal);
  EXPECT_TRUE(e.fonts().empty());
}

TEST(HostFontRecords, HaveTheLayoutOfTheRecord) {
  LogicalFont font = Face(u"A Face Name That Is Longer Than Thirty-One Units");
  font.width = 7;
  font.weight = 700;
  font.italic = true;
  font.charset = 134;
  font.pitchAndFamily = 0x31;
  font.fullName = u"Full";
  font.style = u"Bold";
  const auto full = FontRecordBody(5, font, FontRecordLayout::kExtLogFont);
  const auto shortest = FontRecordBody(5, font, FontRecordLayout::kLogFontOnly);
  ASSERT_EQ(full.size(), 4u + 320u);
  ASSERT_EQ(shortest.size(), 4u + 92u);
  EXPECT_TRUE(std::equal(shortest.begin(), shortest.end(), full.begin()));
  LOGFONTW logfont;
  std::memcpy(&logfont, full.data() + 4, sizeof logfont);
  EXPECT_EQ(zq::host::ReadU32(full, 0), 5u);
  EXPECT_EQ(logfont.lfHeight, -240);
  EXPECT_EQ(logfont.lfWidth, 7);
  EXPECT_EQ(logfont.lfWeight, 700);
  EXPECT_EQ(logfont.lfItalic, 1);
  EXPECT_EQ(logfont.lfCharSet, 134);
  EXPECT_EQ(logfont.lfPitchAndFamily, 0x31);
  EXPECT_EQ(std::u16string(logfont.lfFaceName), u"A Face Name That Is Longer Than");  // 31 units
  EXPECT_EQ(zq::host::ReadU16(full, 4 + 92), u'F');
  EXPECT_EQ(zq::host::ReadU16(full, 4 + 92 + 128), u'B');
}

TEST(FontRecordLifetime, FontsAreDeselectedAndDeletedWithTheExporter) {
  HFONT font = nullptr;
  {
    ExporterFixture fixture;
    PdfExporter& e = fixture.Begin();
    auto record = FontRecord(Face(u"ZQ Test"));
    e.CreateFontRecord(record.data(), static_cast<uint32_t>(record.size()));
    font = e.fonts().at(0).font;
    ASSERT_EQ(GetObjectType(font), OBJ_FONT);
  }
  EXPECT_EQ(GetObjectType(font), 0u);
}

}  // namespace
