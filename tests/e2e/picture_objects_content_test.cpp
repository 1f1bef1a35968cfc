// The operators a selected pen or brush, a placed bitmap and a gradient fill
// write into a picture's content, and the resources they name.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>

#include "tests/e2e/picture_render.h"

namespace {

using namespace picture_test;
using zq::host::Bytes;
using zq::host::GradientVertex;
using zq::host::MakeDib;
namespace rop = zq::host::rop;

struct ContentCase {
  const char* name;
  std::function<void(EmfBuilder&)> draw;
  const char* drawing;  // the content after the set-up
};

void PrintTo(const ContentCase& c, std::ostream* out) { *out << c.name; }

const ContentCase kSelections[] = {
    {"StockBlackPen", [](EmfBuilder& e) { e.SelectStockObject(7); },
     "0 0 0 RG\n0.050000 w\n[] 0 d\n1 J\n0 j\n/GS10 gs"},
    {"DashedPen", [](EmfBuilder& e) { e.CreatePen(1, 1, 40, 0x0000FF).SelectObject(1); },
     "1 0 0 RG\n2.000000 w\n[6.000000 2.000000] 0 d\n0 J\n1 j\n/GS10 gs"},
    {"SolidPen", [](EmfBuilder& e) { e.CreatePen(1, 0, 20, 0x00FF00).SelectObject(1); },
     "0 1 0 RG\n1.000000 w\n[] 0 d\n1 J\n0 j\n/GS10 gs"},
    {"GeometricFlatMiter", [](EmfBuilder& e) { e.ExtCreatePen(1, 0x00012200, 40, 0).SelectObject(1); },
     "2.000000 w\n0 0 0 RG\n[] 0 d\n0 J\n0 j\n/GS10 gs"},
    {"GeometricRoundRound", [](EmfBuilder& e) { e.ExtCreatePen(1, 0x00010000, 40, 0).SelectObject(1); },
     "2.000000 w\n0 0 0 RG\n[] 0 d\n1 J\n1 j\n/GS10 gs"},
    {"NullPenKeepsTheAlpha", [](EmfBuilder& e) { e.SelectStockObject(8); }, "/GS10 gs"},
    {"SolidBrush", [](EmfBuilder& e) { e.CreateBrush(1, 0, 0x0000FF).SelectObject(1); },
     "1.000000 0.000000 0.000000 rg\n/GS10 gs"},
    {"HatchInTextColour",
     [](EmfBuilder& e) { e.SetTextColor(0x00FF00).CreateBrush(1, 2, 0x0000FF, 9).SelectObject(1); },
     "0.000000 1.000000 0.000000 rg\n/GS10 gs"},
    {"NullBrush", [](EmfBuilder& e) { e.SelectStockObject(5); }, "/GS10 gs"},
    // DC_BRUSH is not remembered: the white brush stays, and is applied.
    {"DcBrush", [](EmfBuilder& e) { e.SelectStockObject(18); }, "1.000000 1.000000 1.000000 rg\n/GS10 gs"},
    // Alpha 255 twice: one graphics state.
    {"TwoBrushes",
     [](EmfBuilder& e) { e.SelectStockObject(4).SelectStockObject(0); },
     "0.000000 0.000000 0.000000 rg\n/GS10 gs\n1.000000 1.000000 1.000000 rg\n/GS10 gs"},
    {"UnknownHandle", [](EmfBuilder& e) { e.SelectObject(9); }, ""},
    // A pattern of colours fills opaque in their mean colour.
    {"ColourPattern",
     [](EmfBuilder& e) {
       const uint32_t palette[] = {0x0000FF};
       e.CreateDibPatternBrush(1, MakeDib(8, 8, 8, palette)).SelectObject(1);
     },
     "1.000000 0.000000 0.000000 rg\n/GS10 gs"},
    {"PlacedBitmap",
     [](EmfBuilder& e) { e.StretchDiBits({100, 200, 500, 500}, rop::kSrcCopy, MakeDib(2, 2, 24)); },
     "q\n1.000000 0.000000 0.000000 1.000000 5.000000 25.000000 cm\n"
     "20.000000 0.000000 0.000000 15.000000 0.000000 0.000000 cm\n"
     "1.000000 0.000000 0.000000 -1.000000 0.000000 0.000000 cm\n/EmbBitmap# Do\nQ"},
    {"TwoTriangles",
     [](EmfBuilder& e) {
       const GradientVertex v[] = {{0, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {0, 100, 0, 0, 0}};
       const uint32_t mesh[] = {0, 1, 2, 2, 1, 0};
       zq::host::GradientFill(e, 2, v, mesh);
     },
     "q\nq\n0.050000 0.000000 0.000000 0.050000 0.000000 0.000000 cm\n/ShadingDict# sh\nQ\nQ\n"
     "q\nq\n0.050000 0.000000 0.000000 0.050000 0.000000 0.000000 cm\n/ShadingDict# sh\nQ\nQ"},
};

class PictureSelections : public testing::TestWithParam<ContentCase> {};

TEST_P(PictureSelections, WriteTheirOperators) {
  const ExportedPictures result = ExportPicture({0, 0, 1000, 1000}, GetParam().draw);
  ASSERT_EQ(result.forms.size(), 1u);
  // Object numbers stand as "#".
  const std::string drawing =
      std::regex_replace(Drawing(result.forms[0].content), std::regex(R"((EmbBitmap|ShadingDict)\d+)"), "$1#");
  EXPECT_EQ(drawing, GetParam().drawing);
  // Every picture names the opaque state of its starting pen; these use no
  // other.
  const std::string& dictionary = result.forms[0].dictionary;
  EXPECT_NE(dictionary.find("/ExtGState"), std::string::npos) << dictionary;
  EXPECT_NE(dictionary.find("/GS10 "), std::string::npos) << dictionary;
  EXPECT_EQ(dictionary.find("/GS11"), std::string::npos) << dictionary;
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureSelections, testing::ValuesIn(kSelections),
                         [](const testing::TestParamInfo<ContentCase>& c) { return c.param.name; });

// Palettes as the bitmap declares them, in an /Indexed colour space.
TEST(PictureSelections, PaletteSizes) {
  struct Case {
    const char* name;
    uint16_t depth;
    size_t entries;
    int hival;
  } cases[] = {{"Mono", 1, 2, 1}, {"EightBitTooMany", 8, 300, 255}, {"EightBitSixteen", 8, 16, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> palette(c.entries, 0x808080);
    const ExportedPictures result = ExportPicture({0, 0, 1000, 1000}, [&](EmfBuilder& e) {
      zq::host::Dib dib = MakeDib(9, 2, c.depth, palette);
      e.StretchDiBits({0, 0, 900, 200}, rop::kSrcCopy, dib);
    });
    int indexed = 0;
    for (const auto& [number, object] : result.check.model.objects) {
      std::smatch match;
      if (!std::regex_search(object.text, match, std::regex(R"(\[/Indexed \d+ 0 R (\d+) (\d+) 0 R\])"))) continue;
      ++indexed;
      EXPECT_EQ(std::stoi(match[1].str()), c.hival);
      const zq::test::PdfObject* table = result.check.model.Resolve(match[2].str() + " 0 R");
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(table->streamData.size(), static_cast<size_t>(3 * (c.hival + 1)));
    }
    EXPECT_EQ(indexed, 1);
  }
}

}  // namespace
