// Malformed EMF+ records inside a picture: each is skipped (or bounded) by
// what its record holds, the export succeeds under the sanitizers, the
// picture's q and Q still pair up, and a well-formed record after it is
// drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/e2e/picture_export.h"
#include "tests/support/emfplus_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

using Data = zq::test::EmfPlusData;

// The deltas default to zero, so a record's stated sizes are skewed only where a case passes one;
// they leave the data bytes themselves as built.
Bytes Record(uint16_t type, uint16_t flags, const Data& data, int64_t sizeDelta = 0, int64_t dataSizeDelta = 0) {
  return zq::test::EmfPlusRecordBytes(type, flags, data, sizeDelta, dataSizeDelta);
}

// Puts records back to back in the order given, which matters because an object has to be defined
// before the record that draws with it.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// One call makes one comment, however many records it holds. The test gives header, case and
// sentinel a call each, so a wrong size among the case's bytes cannot move the place where the
// sentinel starts.
void Comment(zq::host::EmfBuilder& emf, const Bytes& records) { emf.GdiComment(zq::test::EmfPlusComment(records)); }

// The largest positive signed 32-bit value. As a count it also overflows 32-bit size arithmetic:
// times 8 bytes a point, the low 32 bits are 0xFFFFFFF8, so a check of count against record length
// must be done in a wider type or by division.
constexpr uint32_t kHuge = 0x7FFFFFFF;
constexpr uint16_t kObject = 0x4008;

// Only the fixed fields are written. A caller that sets a flag announcing optional data, such as a
// transform, has to append those bytes itself.
Data Gradient(float x, float width, uint32_t flags = 0) {
  Data d;
  d.U32(0xDBC01002).U32(4).U32(flags).U32(1).Rect(x, 0, width, 100).U32(0xFFFF0000).U32(0xFF0000FF).U32(0).U32(0);
  return d;
}

// The optional data stands between the fixed fields and the brush, so a reader finds the brush
// only after stepping over what the flags announce. A huge count in the optional data therefore
// also puts the brush out of reach.
Data Pen(float width, uint32_t flags, const Data& optional, const Data& brush) {
  Data d;
  d.U32(0xDBC01002).U32(0).U32(flags).U32(0).F(width);
  d.bytes.insert(d.bytes.end(), optional.bytes.begin(), optional.bytes.end());
  d.bytes.insert(d.bytes.end(), brush.bytes.begin(), brush.bytes.end());
  return d;
}

Data SolidBrush(uint32_t argb) { return Data().U32(0xDBC01002).U32(0).U32(argb); }

// The records leave out the EMF+ header, which the test sends first; the label names the failing
// case in the trace.
struct Case {
  const char* label;
  Bytes records;
};

std::vector<Case> Cases() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Claims kHuge points but carries the coordinates of one and no point types.
  Data hugePath;
  hugePath.U32(0xDBC01002).U32(kHuge).U32(0).F(0).F(0);
  // Two points, with the type bytes 0x00 and 0x03: a start, then a Bezier point without the two
  // more that a curve needs.
  Data bezierAtTheEnd;
  bezierAtTheEnd.U32(0xDBC01002).U32(2).U32(0).F(0).F(0).F(100).F(100).U16(0x0300);
  // Each part states a total of kHuge and brings eight bytes. Two make sixteen, so the fill that
  // names object 8 comes while the object is still incomplete.
  Data part;
  part.U32(kHuge).Raw("abcdefgh", 8);
  // In the flags of object records the low byte is the object's slot and the next its kind; in
  // fills, 0x8000 means the first field is a colour rather than a brush slot. The singular matrix
  // has determinant 1 * 4 - 2 * 2 = 0. The tiny gradients would need about 3e6 / 1e-30 = 3e36
  // tiles for the fill and 2e26 for the pen, both beyond a 64-bit integer, so a tile count has to
  // be bounded before it is converted.
  return {
      {"size below the header", Record(0x400A, 0x8000, Data().U32(0).U32(1).Rect(0, 0, 9, 9), -20)},
      {"size past the comment", Record(0x400A, 0x8000, Data().U32(0).U32(1).Rect(0, 0, 9, 9), 4000)},
      {"data size past the size", Record(0x400A, 0x8000, Data().U32(0).U32(1).Rect(0, 0, 9, 9), 0, 64)},
      {"rectangles past the record", Record(0x400A, 0x8000, Data().U32(0xFF000000).U32(kHuge).Rect(0, 0, 9, 9))},
      {"lines past the record", Record(0x400D, 1, Data().U32(kHuge).F(0).F(0).F(9).F(9))},
      {"polygon past the record", Record(0x400C, 0x8000, Data().U32(0xFF000000).U32(kHuge).F(0).F(0))},
      {"Beziers past the record", Record(0x4019, 1, Data().U32(kHuge).F(0).F(0))},
      {"curve segments past the points",
       Record(0x4018, 1, Data().F(0.5f).U32(2).U32(kHuge).U32(3).F(0).F(0).F(9).F(9).F(18).F(0))},
      {"closed curve past the record", Record(0x4017, 1, Data().F(0.5f).U32(kHuge).F(0).F(0))},
      {"driver string glyphs past the record",
       Record(0x4036, 0x8001, Data().U32(0xFF000000).U32(1).U32(0).U32(kHuge).U16('A').U16('B'))},
      {"string longer than the record",
       Record(0x401C, 0x8001, Data().U32(0xFF000000).U32(2).U32(kHuge).Rect(0, 0, 0, 0).U16('A'))},
      {"path object of a huge count",
       Join({Record(kObject, 0x0300 | 5, hugePath), Record(0x4014, 0x8005, Data().U32(0xFF000000))})},
      {"path object ending in a Bezier",
       Join({Record(kObject, 0x0300 | 6, bezierAtTheEnd), Record(0x4015, 6, Data().U32(9))})},
      {"pen with a huge dash count",
       Join({Record(kObject, 0x0200 | 7, Pen(40, 0x100, Data().U32(kHuge), SolidBrush(0xFF000000))),
             Record(0x4012, 7, Data().F(0).F(90).Rect(0, 0, 900, 900))})},
      {"object parts past their total",
       Join({Record(kObject, 0x8000 | 0x0100 | 8, part), Record(kObject, 0x8000 | 0x0100 | 8, part),
             Record(0x400A, 8, Data().U32(8).U32(1).Rect(0, 0, 900, 900))})},
      {"singular and non-finite transforms",
       Join({Record(0x402A, 0, Data().F(1).F(2).F(2).F(4).F(0).F(0)), Record(0x402F, 0, Data().F(nan)),
             Record(0x402E, 0x2000, Data().F(0).F(1)), Record(0x402C, 0, Data().F(nan).F(0).F(0).F(1).F(0).F(0))})},
      {"restores past the saves and saves never restored",
       Join({Record(0x4026, 0, Data().U32(0)), Record(0x4025, 0, Data().U32(0)), Record(0x4025, 0, Data().U32(1)),
             Record(0x4026, 0, Data().U32(7))})},
      {"gradient brush of a tiny width",
       Join({Record(kObject, 0x0100 | 9, Gradient(0, 1e-30f)),
             Record(0x400A, 9, Data().U32(9).U32(1).Rect(-1e6f, 0, 3e6f, 900))})},
      {"gradient brush of a NaN rectangle",
       Join({Record(kObject, 0x0100 | 10, Gradient(nan, nan)),
             Record(0x400A, 10, Data().U32(10).U32(1).Rect(0, 0, 900, 900))})},
      {"gradient pen of a tiny width",
       Join({Record(kObject, 0x0200 | 11, Pen(200, 0, Data(), Gradient(0, 1e-20f))),
             Record(0x400D, 11, Data().U32(2).F(-1e6f).F(100).F(1e6f).F(100))})},
  };
}

// Counts whole lines only, since "q" may also occur inside a longer line: "q\nreq\nq" gives 2. The
// search resumes one character on, so neighbouring equal lines are both counted.
size_t CountLines(const std::string& content, const std::string& line) {
  size_t n = 0;
  for (size_t at = content.find(line); at != std::string::npos; at = content.find(line, at + 1))
    if ((at == 0 || content[at - 1] == '\n') && (at + line.size() == content.size() || content[at + line.size()] == '\n'))
      ++n;
  return n;
}

// Every case gets an export of its own, so objects, transforms and saves left by one cannot affect
// the next.
TEST(EmfPlusMalformed, EachRecordIsSkippedAndTheRestOfThePictureDraws) {
  const Bytes header = Record(0x4001, 0, Data().U32(0xDBC01002).U32(0).U32(96).U32(96));
  // Opaque blue, which no case uses as a solid colour, so its fill operator in the content can
  // only come from this record.
  const Bytes sentinel = Record(0x400A, 0x8000, Data().U32(0xFF0000FF).U32(1).Rect(100, 100, 500, 500));
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.label);
    const picture_test::ExportedPictures exported = picture_test::ExportPicture(
        {0, 0, 4000, 4000},
        [&](zq::host::EmfBuilder& emf) {
          Comment(emf, header);
          Comment(emf, c.records);
          Comment(emf, sentinel);
        },
        "emfplus-malformed");
    // Guards the forms[0] below. A failure here ends the whole test, and the remaining cases do
    // not run.
    ASSERT_EQ(exported.forms.size(), 1u);
    const std::string& content = exported.forms[0].content;
    // Checks the colour and not the position, because a case may leave a changed transform in
    // force when the sentinel is drawn.
    EXPECT_NE(content.find("0.000000 0.000000 1.000000 rg"), std::string::npos);
    EXPECT_EQ(CountLines(content, "q"), CountLines(content, "Q"));
    // One shading a shape, however small the gradient.
    size_t shadings = 0;
    for (size_t at = content.find(" sh\n"); at != std::string::npos; at = content.find(" sh\n", at + 1)) ++shadings;
    // An upper bound, as most cases have no gradient and one whose brush is unusable may paint no
    // shading.
    EXPECT_LE(shadings, 1u);
  }
}

}  // namespace

namespace {

// Many small shapes over a narrow gradient each ask for thousands of tiles:
// each is one shading over all of them, whatever is left of the export's
// allowance.
TEST(EmfPlusMalformed, GradientTilesOfManyShapesAreOneShadingEach) {
  constexpr uint32_t kShapes = 40;
  Data rects;
  rects.U32(9).U32(kShapes);
  // Each shape spans x from -2000 to 2000 over tiles one unit wide, which is 4,000 tiles a shape
  // and 160,000 for all forty.
  for (uint32_t i = 0; i < kShapes; ++i) rects.Rect(-2000, 0, 4000, 100);
  const picture_test::ExportedPictures exported = picture_test::ExportPicture(
      {0, 0, 4000, 4000},
      [&](zq::host::EmfBuilder& emf) {
        Comment(emf, Record(0x4001, 0, Data().U32(0xDBC01002).U32(0).U32(96).U32(96)));
        // The fill's flags are 0, so the leading 9 in its data is read as the brush slot that the
        // object record before it has just filled.
        Comment(emf, Join({Record(kObject, 0x0100 | 9, Gradient(0, 1)), Record(0x400A, 0, rects)}));
      },
      "emfplus-tile-allowance");
  ASSERT_EQ(exported.forms.size(), 1u);
  const std::string& content = exported.forms[0].content;
  size_t shadings = 0;
  for (size_t at = content.find(" sh\n"); at != std::string::npos; at = content.find(" sh\n", at + 1)) ++shadings;
  // Exact, unlike the bound in the test above: fewer would mean that a shape lost its gradient,
  // more that a run was split into several shadings.
  EXPECT_EQ(shadings, kShapes);
  EXPECT_EQ(CountLines(content, "q"), CountLines(content, "Q"));
}

}  // namespace
