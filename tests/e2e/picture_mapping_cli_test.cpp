// zq-export over metafiles of other programs in every map mode, written by
// libUEMF (mapping_scenes.h): the page is the frame's physical size and the
// drawing fills it as the file's own mapping and world transforms say,
// judged against cairo's drawing of the scene at that size. And the files
// that cannot be placed: refused by name, with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "host/byte_writer.h"
#include "mapping_scenes.h"
#include "tests/e2e/picture_render.h"
#include "tests/support/pdf_checker.h"
#include "tests/support/tools.h"

namespace mapping_scenes {
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }
}  // namespace mapping_scenes

namespace {

namespace fs = std::filesystem;
using namespace mapping_scenes;

void SetColour(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, (rgb >> 16) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// The scene in points of the 200-point frame.
void DrawScene(picture_test::Reference& reference, bool outline) {
  cairo_t* cr = reference.cr();
  SetColour(cr, kBoxColour);
  cairo_rectangle(cr, kBox[0].x, kBox[0].y, kBox[1].x - kBox[0].x, kBox[1].y - kBox[0].y);
  cairo_fill(cr);
  SetColour(cr, kTriangleColour);
  cairo_move_to(cr, kTriangle[0].x, kTriangle[0].y);
  for (const Point& p : kTriangle) cairo_line_to(cr, p.x, p.y);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColour(cr, kEllipseColour);
  cairo_save(cr);
  cairo_translate(cr, (kEllipse[0].x + kEllipse[1].x) / 2, (kEllipse[0].y + kEllipse[1].y) / 2);
  cairo_scale(cr, (kEllipse[1].x - kEllipse[0].x) / 2, (kEllipse[1].y - kEllipse[0].y) / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_fill(cr);
  if (!outline) return;
  SetColour(cr, 0x000000);
  cairo_set_line_width(cr, kOutlineWidth);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_move_to(cr, kOutline[0].x, kOutline[0].y);
  for (const Point& p : kOutline) cairo_line_to(cr, p.x, p.y);
  cairo_close_path(cr);
  cairo_stroke(cr);
}

fs::path Fixture(const std::string& name) { return fs::path(ZQ_MAPPING_FIXTURES_DIR) / (name + ".emf"); }

zq::host::Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return zq::host::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const zq::host::Bytes& bits) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
}

void PutU32(zq::host::Bytes& bits, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bits[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

class OutputDirectory : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(ZQ_TEST_OUTPUT_DIR) + "/mapping-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // The PDF of fixture `name`, exported by the command line; empty when
  // the export failed.
  std::string Export(const std::string& name) {
    const std::string out = (dir_ / (name + ".pdf")).string();
    const auto run = zq::test::RunTool({ZQ_EXPORT_CLI, "-q", "-o", out, Fixture(name).string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.exitCode == 0 ? out : std::string();
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

class MappedFixture : public OutputDirectory, public testing::WithParamInterface<mapping_scenes::Fixture> {};

std::string FixtureName(const testing::TestParamInfo<mapping_scenes::Fixture>& param) { return param.param.name; }

using MappedMetafile = MappedFixture;

TEST_P(MappedMetafile, FillsItsFrameAsItsMappingSays) {
  const mapping_scenes::Fixture& f = GetParam();
  const std::string out = Export(f.name);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(page_test::MediaBoxes(out, 1), std::vector<std::string>{"0.00 0.00 200.00 200.00"});
  EXPECT_TRUE(zq::test::QpdfCheck(out).good);

  picture_test::Reference reference;
  DrawScene(reference, f.outline);
  const page_test::Raster rendered = page_test::Render(out, 1);
  ASSERT_EQ(rendered.width, 200);
  ASSERT_EQ(rendered.height, 200);
  const picture_test::Difference d = picture_test::Compare(rendered, reference, 24);
  EXPECT_LE(d.differing, 400) << "worst channel difference " << d.worst;
  // Inside each shape, away from its edges.
  EXPECT_EQ(rendered.At(50, 35), kBoxColour);
  EXPECT_EQ(rendered.At(155, 40), kTriangleColour);
  EXPECT_EQ(rendered.At(60, 145), kEllipseColour);
  if (f.outline) {
    EXPECT_EQ(rendered.At(185, 150), 0x000000u);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMapMode, MappedMetafile, testing::ValuesIn(kFixtures), FixtureName);

// Text is drawn upright whichever way the mapping's y runs: the glyphs'
// ink lies below their cell's top edge on the page, none above it.
using MappedText = MappedFixture;

TEST_P(MappedText, StaysUpright) {
  const std::string out = Export(GetParam().name);
  ASSERT_FALSE(out.empty());
  const page_test::Raster rendered = page_test::Render(out, 1);
  ASSERT_EQ(rendered.height, 200);
  auto inkRows = [&](int from, int to) {
    int ink = 0;
    for (int y = from; y < to; ++y)
      for (int x = 0; x < 200; ++x) ink += rendered.At(x, y) == 0xFFFFFFu ? 0 : 1;
    return ink;
  };
  const auto top = static_cast<int>(kTextAt.y);
  const auto height = static_cast<int>(kTextHeight);
  EXPECT_GT(inkRows(top, top + height), 60);
  EXPECT_EQ(inkRows(0, top - 1), 0);
  EXPECT_EQ(inkRows(top + height + 1, 200), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryDirection, MappedText, testing::ValuesIn(kTextFixtures), FixtureName);

// A unit of 0.01 mm is finer than a twip: the red box's path keeps the
// file's own coordinates (in twentieths, as the form's content is in
// points), so nothing is rounded to the page's grid.
using FinerThanATwip = OutputDirectory;

TEST_F(FinerThanATwip, ShapesKeepTheFilesOwnCoordinates) {
  for (const char* name : {"himetric", "office"}) {
    SCOPED_TRACE(name);
    const mapping_scenes::Fixture* f = nullptr;
    for (const auto& candidate : kFixtures)
      if (std::string(candidate.name) == name) f = &candidate;
    ASSERT_NE(f, nullptr);
    const std::string out = Export(name);
    ASSERT_FALSE(out.empty());
    const zq::host::Bytes pdf = ReadBytes(out);
    const auto check = zq::test::CheckPdf(std::string(pdf.begin(), pdf.end()));
    const auto forms = picture_test::Forms(check.model);
    ASSERT_EQ(forms.size(), 1u);

    std::istringstream content(forms[0].content.substr(forms[0].content.find("1.000000 0.000000 0.000000 rg")));
    std::vector<double> xs, ys;
    for (std::string line; std::getline(content, line) && line.rfind('f', 0) != 0;) {
      std::istringstream operands(line);
      double x, y;
      std::string op;
      if (operands >> x >> y >> op && (op == "m" || op == "l")) {
        xs.push_back(x * 20);
        ys.push_back(y * 20);
      }
    }
    const LogicalPoint a = ToLogical(*f, kBox[0]), b = ToLogical(*f, kBox[1]);
    ASSERT_EQ(xs.size(), 4u);
    for (double x : xs) EXPECT_TRUE(std::fabs(x - a.x) < 0.01 || std::fabs(x - b.x) < 0.01) << x;
    for (double y : ys) EXPECT_TRUE(std::fabs(y - a.y) < 0.01 || std::fabs(y - b.y) < 0.01) << y;
  }
}

// Files that cannot be placed, made from a good one.
struct Refused {
  const char* name;
  void (*spoil)(zq::host::Bytes& bits);
  const char* message;  // after "zq-export: <file>: "
};

constexpr size_t kEofSize = 20;

const Refused kRefused[] = {
    {"device of 2 km",
     [](zq::host::Bytes& bits) {
       PutU32(bits, 80, 2147484);             // szlMillimeters.cx: × 1000 passes 2^31
       PutU32(bits, 100, 0);                  // and no szlMicrometers to use instead
     },
     "the metafile's header gives an impossible device size (2147484 x 2540 mm)"},
    {"cut at its last record", [](zq::host::Bytes& bits) { bits.resize(bits.size() - kEofSize); }, nullptr},
    {"cut inside a record", [](zq::host::Bytes& bits) { bits.resize(bits.size() - kEofSize - 6); }, nullptr},
    {"no end-of-file record",
     [](zq::host::Bytes& bits) {
       bits.resize(bits.size() - kEofSize);
       PutU32(bits, 48, static_cast<uint32_t>(bits.size()));  // nBytes agrees
     },
     nullptr},
};

std::string ExpectedMessage(const Refused& c, const zq::host::Bytes& whole, const zq::host::Bytes& spoilt) {
  if (c.message != nullptr) return c.message;
  if (spoilt.size() + kEofSize == whole.size() && zq::host::ReadU32(spoilt, 48) == spoilt.size())
    return "cut short: " + std::to_string(spoilt.size()) + " bytes, and no end-of-file record";
  return "cut short: " + std::to_string(spoilt.size()) + " of " + std::to_string(whole.size()) + " bytes";
}

using RefusedMetafile = OutputDirectory;

TEST_F(RefusedMetafile, NamesTheFileAndWritesNothing) {
  const zq::host::Bytes whole = ReadBytes(Fixture("office"));
  ASSERT_EQ(zq::host::ReadU32(whole, 48), whole.size());
  ASSERT_EQ(zq::host::ReadU32(whole, whole.size() - kEofSize), 14u);  // EMR_EOF
  for (const Refused& c : kRefused) {
    SCOPED_TRACE(c.name);
    zq::host::Bytes spoilt = whole;
    c.spoil(spoilt);
    fs::create_directories(dir_ / "in");
    const fs::path input = dir_ / "in" / "spoilt.emf";
    WriteBytes(input, spoilt);
    const std::string expected = "zq-export: " + input.string() + ": " + ExpectedMessage(c, whole, spoilt) + "\n";

    // Alone, as the one metafile handed to the filter.
    const fs::path out = dir_ / "out.pdf";
    auto run = zq::test::RunTool({ZQ_EXPORT_CLI, "-q", "-o", out.string(), input.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(Entries(), std::vector<std::string>{"in"});

    // After a good file, through the page callback, over an existing output.
    WriteBytes(dir_ / "in" / "good.emf", whole);
    WriteBytes(out, {'k', 'e', 'e', 'p'});
    run = zq::test::RunTool({ZQ_EXPORT_CLI, "-q", "-o", out.string(), (dir_ / "in" / "good.emf").string(),
                             input.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in", "out.pdf"}));
    EXPECT_EQ(ReadBytes(out), (zq::host::Bytes{'k', 'e', 'e', 'p'}));
    fs::remove_all(dir_ / "in");
    fs::remove(out);
  }
}

}  // namespace
