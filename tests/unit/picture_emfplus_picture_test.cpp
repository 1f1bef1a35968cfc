// The EMF+ record loop on a recording canvas: the operators each record
// kind writes, transforms and the save stack, brushes, pens and gradient
// tiles, text as outlines, and malformed records that must be skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "picture/emfplus_picture.h"
#include "tests/support/emfplus_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Plays hand-built EMF+ records through EmfPlusPicture onto a canvas that keeps everything in
// memory, then compares the operators as exact text. Play feeds the records as one comment, calls
// Finish, which closes saves left open, and returns the content; shadings, patterns and forms
// collect in vectors beside it. Object numbers count up from 100, so names such as /ShadingDict100
// can be expected literally. Paths are recorded as operator letters without coordinates, which
// pins their structure and not their numbers. The two byte budgets are practically unlimited until
// a test lowers them.
class RecordingCanvas : public emfplus::Canvas {
 public:
  // The picture appends to this very string, as do the canvas's own methods, so the text shows the
  // true order of both.
  std::string& content() override { return content_; }
  uint32_t ReserveObject() override { return next_++; }
  // Keeps the alpha as the byte it came as: 0x80 is recorded as "/GS128 gs".
  void SelectAlphaState(uint32_t alpha) override { content_ += "/GS" + std::to_string(alpha) + " gs\n"; }
  // Writes one line per segment. A path without points gives false and writes nothing, and the
  // caller is then expected to paint nothing.
  bool WriteGdiplusPath(GpPath* path, std::string& out) override {
    INT count = 0;
    if (GdipGetPointCount(path, &count) != Ok || count < 1) return false;
    std::vector<GpPointF> points(static_cast<size_t>(count));
    std::vector<BYTE> types(static_cast<size_t>(count));
    GpPathIterator* it = nullptr;
    GdipCreatePathIter(&it, path);
    INT got = 0;
    GdipPathIterEnumerate(it, &got, points.data(), types.data(), count);
    GdipDeletePathIter(it);
    for (size_t i = 0; i < points.size(); ++i) {
      // The low three bits tell a start (0), a line (1) or a Bezier point (3); the flags sit above
      // them.
      const int kind = types[i] & 7;
      out += kind == 0 ? "m" : kind == 1 ? "l" : "c";
      // A Bezier takes three points. The skip has to come before the test for the closing flag,
      // because that flag is on the last of them: types 3, 3, 0x83 give "c h".
      if (kind == 3) i += 2;
      if ((types[i] & 0x80) != 0) out += " h";
      out += "\n";
    }
    return true;
  }
  // Alternate filling, which is why the expected clips read "W*".
  int32_t EmfPolyFillMode() const override { return 1; }
  void AddShading(const emfplus::ShadingTile& tile) override { shadings.push_back(tile); }
  void AddPattern(const emfplus::PatternTile& tile) override { patterns.push_back(tile); }
  void AddForm(emfplus::TileForm form) override { forms.push_back(std::move(form)); }
  bool Spend(uint64_t bytes) override { return Take(allowance, bytes); }
  // The allowance is tried first and the reserve only when it is too small. A request is met from
  // one of them in full, never split over both.
  bool SpendOnClip(uint64_t bytes) override { return Take(allowance, bytes) || Take(clipReserve, bytes); }
  void SetEmfRecordsResumed(bool value) override { resumed = value; }

  std::vector<emfplus::ShadingTile> shadings;
  std::vector<emfplus::PatternTile> patterns;
  std::vector<emfplus::TileForm> forms;
  bool resumed = false;
  uint64_t allowance = UINT64_MAX;
  uint64_t clipReserve = UINT64_MAX;

 private:
  // Compares before it subtracts, so the unsigned room cannot wrap, and a refused request leaves
  // it as it was: 12 asked of 10 gives false and the 10 remain.
  static bool Take(uint64_t& room, uint64_t bytes) {
    if (bytes > room) return false;
    room -= bytes;
    return true;
  }

  std::string content_;
  uint32_t next_ = 100;
};

using Data = zq::test::EmfPlusData;

using Records = zq::test::EmfPlusRecords;

// Takes the caller's canvas so that a test can set budgets first and look at the collected tiles
// and forms afterwards.
std::string Play(const Records& records, RecordingCanvas& canvas) {
  EmfPlusPicture picture(canvas);
  picture.PlayComment(records.bytes());
  picture.Finish();
  return canvas.content();
}

std::string Play(const Records& records) {
  RecordingCanvas canvas;
  return Play(records, canvas);
}

// The pen's own fields come first, then the optional ones, then its brush. The optional data must
// hold exactly the fields the flags announce, in the order of their bits, or the brush is read
// from the wrong place.
Data SolidPen(float width, uint32_t argb, uint32_t flags = 0, const Data& optional = {}) {
  Data d;
  d.U32(0xDBC01002).U32(0).U32(flags).U32(0).F(width);
  d.bytes.insert(d.bytes.end(), optional.bytes.begin(), optional.bytes.end());
  d.U32(0xDBC01002).U32(0).U32(argb);
  return d;
}

// One tile runs from x to x + w, and beyond it the gradient repeats; a wrap of 1 mirrors alternate
// tiles.
Data LinearGradient(float x, float w, uint32_t start, uint32_t end, int32_t wrap = 0) {
  Data d;
  d.U32(0xDBC01002).U32(4).U32(0).I32(wrap).Rect(x, 0, w, 100).U32(start).U32(end).U32(0).U32(0);
  return d;
}

// The flags of an object record carry its kind in the high byte and its slot in the low one:
// 0x0100 | 1 is a brush in slot 1, 0x0200 | 3 a pen in slot 3.
constexpr uint16_t kObject = 0x4008;

// The 0x8000 flag makes the first word a colour and not a brush slot. 0x80FF0000 is alpha 128 over
// pure red, hence "/GS128 gs" and "1.000000 0.000000 0.000000 rg".
TEST(PictureEmfPlusPicture, ColourFillsPaintEachRectangleInItsOwnPath) {
  const std::string content =
      Play(Records().Add(0x400A, 0x8000, Data().U32(0x80FF0000).U32(2).Rect(0, 0, 100, 50).Rect(200, 0, 10, 10)));
  const std::string one = "q\n1.000000 0.000000 0.000000 rg\n/GS128 gs\nm\nl\nl\nl h\nf*\nQ\n";
  EXPECT_EQ(content, one + one);
}

TEST(PictureEmfPlusPicture, BrushObjectsAndMissingOnes) {
  Records records;
  records.Add(kObject, 0x0100 | 1, Data().U32(0xDBC01002).U32(0).U32(0xFF00FF00));  // solid
  records.Add(kObject, 0x0100 | 2, Data().U32(0xDBC01002).U32(1).U32(0));           // hatch
  records.Add(0x400E, 0, Data().U32(1).Rect(0, 0, 10, 10));
  records.Add(0x400E, 0, Data().U32(2).Rect(0, 0, 10, 10));
  // Slot 9 was never filled and paints white; the hatch brush paints black. Neither selects an
  // alpha state.
  records.Add(0x400E, 0, Data().U32(9).Rect(0, 0, 10, 10));
  const std::string ellipse = "m\nc\nc\nc\nc h\n";
  EXPECT_EQ(Play(records), "q\n0.000000 1.000000 0.000000 rg\n/GS255 gs\n" + ellipse + "f*\nQ\n" +
                               "q\n0.000000 0.000000 0.000000 rg\n" + ellipse + "f*\nQ\n" +
                               "q\n1.000000 1.000000 1.000000 rg\n" + ellipse + "f*\nQ\n");
}

// The 0x2000 flag closes the figure, so the last line carries "h". Slot 7 is empty, and the stroke
// falls back to black at 0.05 points.
TEST(PictureEmfPlusPicture, LinesClosedByTheFlagAndStrokedWithAMissingPen) {
  const std::string content =
      Play(Records().Add(0x400D, 0x2000 | 7, Data().U32(3).F(0).F(0).F(100).F(0).F(100).F(100)));
  EXPECT_EQ(content, "0.000000 0.000000 0.000000 RG\n0.050000 w\nq\nm\nl\nl h\ns\nQ\n");
}

TEST(PictureEmfPlusPicture, PenObjectsWriteWidthJoinMiterDashAndColour) {
  Data optional;
  // Same order as the flag bits 0x08, 0x10 and 0x20 passed below.
  optional.U32(1).F(4.5f).U32(1);  // join bevel, miter 4.5, dash
  Records records;
  // Twenty units make a point, so width 40 is written as 2. The dash pattern is three widths on
  // and one off, here 6 and 2.
  records.Add(kObject, 0x0200 | 3, SolidPen(40, 0x800000FF, 0x08 | 0x10 | 0x20, optional));
  records.Add(kObject, 0x0200 | 4, SolidPen(20, 0xFF000000));
  records.Add(0x4012, 3, Data().F(0).F(90).Rect(0, 0, 100, 100));
  records.Add(0x4012, 4, Data().F(0).F(90).Rect(0, 0, 100, 100));
  EXPECT_EQ(Play(records),
            "2.000000 w\n0 J\n2 j\n4.500000 M\n[6.000000 2.000000] 0 d\n0.000000 0.000000 1.000000 RG\n/GS128 gs\n"
            "q\nm\nc\nS\nQ\n"
            "1.000000 w\n0.000000 0.000000 0.000000 RG\n/GS255 gs\nq\nm\nc\nS\nQ\n");
}

TEST(PictureEmfPlusPicture, SavesAndRestoresBalanceTheirOperators) {
  // Restoring the outer save also ends the inner one, so a single record writes two "Q" lines.
  EXPECT_EQ(Play(Records().Add(0x4025, 0, Data().U32(0)).Add(0x4025, 0, Data().U32(1)).Add(0x4026, 0, Data().U32(0))),
            "q\nq\nQ\nQ\n");
  EXPECT_EQ(Play(Records().Add(0x4025, 0, Data().U32(0)).Add(0x4025, 0, Data().U32(1)).Add(0x4026, 0, Data().U32(2))),
            "q\nq\nQ\nQ\n");  // nothing restored; the picture's end closes both
  // A restore without a save writes nothing, since a lone "Q" would unbalance the content around
  // the picture.
  EXPECT_EQ(Play(Records().Add(0x4026, 0, Data().U32(0))), "");
}

TEST(PictureEmfPlusPicture, TransformsBeforeAndAfterTheCurrentOneAndUnusableOnesSkipped) {
  EXPECT_EQ(Play(Records().Add(0x402D, 0, Data().F(200).F(400))),
            "1.000000 0.000000 0.000000 1.000000 10.000000 20.000000 cm\n");
  // The 0x2000 flag puts the move after the scale, so 200 units stay 10 points and do not double
  // to 20. A "cm" can only be added in front of the transform in force, so the scale is undone
  // with 0.5 and the combined matrix is written whole.
  EXPECT_EQ(Play(Records().Add(0x402E, 0, Data().F(2).F(2)).Add(0x402D, 0x2000, Data().F(200).F(0))),
            "2.000000 0.000000 0.000000 2.000000 0.000000 0.000000 cm\n"
            "0.500000 -0.000000 -0.000000 0.500000 0.000000 0.000000 cm\n"
            "2.000000 0.000000 0.000000 2.000000 10.000000 0.000000 cm\n");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // All six are played in one picture. Had one of them changed the transform in force, or been
  // written in part, the content would not be empty.
  EXPECT_EQ(Play(Records()
                     .Add(0x402A, 0, Data().F(1).F(2).F(2).F(4).F(0).F(0))  // singular
                     .Add(0x402E, 0, Data().F(0).F(1))                       // singular
                     .Add(0x402F, 0, Data().F(nan))                          // not finite
                     .Add(0x402C, 0, Data().F(1e20f).F(0).F(0).F(1e20f).F(0).F(0))  // its inverse underflows
                     .Add(0x402E, 0, Data().F(4e-7f).F(4e-7f))                        // written as zeros
                     .Add(0x402A, 0, Data().F(1e7f).F(0).F(0).F(1e7f).F(0).F(0))),    // undone by zeros
            "");
}

TEST(PictureEmfPlusPicture, AResetUndoesTheTransformAsItsTextReads) {
  // 0.0012345678 is written 0.001235: the undo is of that, 1 / 0.001235.
  EXPECT_EQ(Play(Records().Add(0x402E, 0, Data().F(0.0012345678f).F(0.0012345678f)).Add(0x402B, 0)),
            "0.001235 0.000000 0.000000 0.001235 0.000000 0.000000 cm\n"
            "809.716614 -0.000000 -0.000000 809.716614 0.000000 0.000000 cm\n");
}

TEST(PictureEmfPlusPicture, AGradientTransformWrittenAsZerosMakesTheBrushUnusable) {
  // Invertible in floats; its text, 0.000000, is not.
  Data brush = LinearGradient(0, 1000, 0xFFFF0000, 0xFF0000FF);
  // The flag word follows two four-byte fields, and byte 8 is its lowest. With the bit set, the
  // six floats appended below are read as the brush's transform.
  brush.bytes[8] = 0x02;  // BrushDataTransform
  for (float v : {4e-7f, 0.0f, 0.0f, 4e-7f, 0.0f, 0.0f}) brush.F(v);
  RecordingCanvas canvas;
  const std::string content =
      Play(Records().Add(kObject, 0x0100 | 1, brush).Add(0x400A, 0, Data().U32(1).U32(1).Rect(0, 0, 10, 10)), canvas);
  // The unusable brush paints plain black without an alpha state, as the hatch brush does.
  EXPECT_EQ(content, "q\n0.000000 0.000000 0.000000 rg\nm\nl\nl\nl h\nf*\nQ\n");
  EXPECT_TRUE(canvas.shadings.empty());
}

TEST(PictureEmfPlusPicture, LinearGradientFillsAreOneShadingOverTheirTilesInsideTheShapesClip) {
  Records records;
  records.Add(kObject, 0x0100 | 1, LinearGradient(0, 1000, 0xFFFF0000, 0xFF0000FF, 1));
  records.Add(kObject, 0x0100 | 2, LinearGradient(0, 1000, 0x80FF0000, 0xFF0000FF, 1));
  // The first rectangle runs from -500 to 2500. With tiles 1000 wide it touches tiles -1 to 2, so
  // the shading spans -1000 to 3000.
  records.Add(0x400A, 0, Data().U32(1).U32(2).Rect(-500, 0, 3000, 500).Rect(0, 0, 500, 500));
  // Colours differing only in alpha share the first fill's function.
  records.Add(0x400A, 0, Data().U32(2).U32(1).Rect(0, 0, 1500, 500));
  RecordingCanvas canvas;
  // Numbers are taken as needed: 100 and 101 for the first shading and its function, 102 for the
  // plain ramp, 103 for the last, which reuses function 101.
  EXPECT_EQ(Play(records, canvas),
            "q\nm\nl\nl\nl h\nW* n\n/ShadingDict100 sh\nQ\n"
            "q\nm\nl\nl\nl h\nW* n\n/ShadingDict102 sh\nQ\n"
            "q\nm\nl\nl\nl h\nW* n\n/ShadingDict103 sh\nQ\n");
  ASSERT_EQ(canvas.shadings.size(), 3u);
  // Tiles -1 to 2 through one function of the tile position, mirrored.
  const emfplus::ShadingTile& run = canvas.shadings[0];
  EXPECT_EQ(run.x0, -1000);
  EXPECT_EQ(run.x1, 3000);
  EXPECT_EQ(run.ramp.firstTile, -1);
  EXPECT_EQ(run.ramp.lastTile, 2);
  EXPECT_EQ(run.ramp.function, 101u);
  EXPECT_TRUE(run.ramp.writesFunction);
  EXPECT_TRUE(run.ramp.mirrored);
  EXPECT_EQ(run.ramp.first, 0xFFFF0000u);
  // The base tile alone keeps its plain ramp.
  EXPECT_EQ(canvas.shadings[1].x0, 0);
  EXPECT_EQ(canvas.shadings[1].x1, 1000);
  EXPECT_EQ(canvas.shadings[1].ramp.function, 0u);
  EXPECT_EQ(canvas.shadings[2].ramp.function, 101u);
  // The function is written once, by the first fill; a second copy under the same number would
  // define the object twice.
  EXPECT_FALSE(canvas.shadings[2].ramp.writesFunction);
}

TEST(PictureEmfPlusPicture, GradientRunsTakeNothingFromTheAllowance) {
  Records records;
  records.Add(kObject, 0x0100 | 1, LinearGradient(0, 1, 0xFFFF0000, 0xFF0000FF));
  records.Add(0x400A, 0, Data().U32(1).U32(2).Rect(-5000, 0, 100000, 500).Rect(0, 0, 4000, 500));
  RecordingCanvas canvas;
  // With nothing to spend, both fills must still appear: a run is one shading however many tiles
  // it covers.
  canvas.allowance = 0;
  Play(records, canvas);
  ASSERT_EQ(canvas.shadings.size(), 2u);
  EXPECT_EQ(canvas.shadings[0].ramp.firstTile, -5000);
  // The rectangle ends at 95000 and tiles are one unit wide, so the last one touched starts at
  // 94999.
  EXPECT_EQ(canvas.shadings[0].ramp.lastTile, 94999);
  EXPECT_EQ(canvas.shadings[1].ramp.lastTile, 3999);
}

// As SolidPen, but the brush is passed in whole, with its own header.
Data GradientPen(float width, const Data& brush, uint32_t flags = 0, const Data& optional = {}) {
  Data pen;
  pen.U32(0xDBC01002).U32(0).U32(flags).U32(0).F(width);
  pen.bytes.insert(pen.bytes.end(), optional.bytes.begin(), optional.bytes.end());
  pen.bytes.insert(pen.bytes.end(), brush.bytes.begin(), brush.bytes.end());
  return pen;
}

TEST(PictureEmfPlusPicture, GradientPensStrokeThroughAFormOfOnePattern) {
  Records records;
  records.Add(kObject, 0x0200 | 5, GradientPen(100, LinearGradient(0, 1000, 0xFF00FF00, 0xFFFFFF00)));
  records.Add(0x400D, 5, Data().U32(2).F(0).F(0).F(1500).F(0));
  RecordingCanvas canvas;
  const std::string content = Play(records, canvas);
  // Pattern 100 and function 101 are reserved before form 102. Width and alpha are set outside the
  // form, which holds only the pattern colour and the path.
  EXPECT_EQ(content, "5.000000 w\n/GS255 gs\nq\nq\n/GradForm102 Do\nQ\nQ\n");
  ASSERT_EQ(canvas.forms.size(), 1u);
  ASSERT_EQ(canvas.patterns.size(), 1u);
  // The colour before the path: nothing stands between it and its paint.
  EXPECT_EQ(canvas.forms[0].content, "/Pattern CS\n/PatternDict100 SCN\nm\nl\nS\n");
  EXPECT_EQ(canvas.forms[0].pattern, 100u);
  // The line lies at y = 0 and the pen is 100 wide, so the bounds reach 50 to either side.
  EXPECT_NEAR(canvas.forms[0].bounds.Y, -50, 0.01);
  EXPECT_NEAR(canvas.forms[0].bounds.Height, 100, 0.01);
  EXPECT_EQ(canvas.patterns[0].x0, 0);
  // The line ends at 1500, within the second tile, so the pattern runs to the end of that tile.
  EXPECT_EQ(canvas.patterns[0].x1, 2000);
  EXPECT_EQ(canvas.patterns[0].ramp.function, 101u);
}

// A pen's width and miter limit as a reader may take them, and dash pieces
// never shorter than those of a one-twip pen.
TEST(PictureEmfPlusPicture, PenOperandsAreValidated) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* label;
    float width, miter;
    const char* expected;
  };
  // A width that is not finite becomes 0, and such a miter limit is left out. A negative width
  // counts by its size, -50 giving 2.5 points, and a miter limit below 1 is raised to 1. Dashes
  // use at least 0.05 points, so the shortest pattern is 0.15 and 0.05.
  const Case cases[] = {
      {"NaN", nan, nan, "0.000000 w\n0 J\n0 j\n[0.150000 0.050000] 0 d\n"},
      {"infinite", inf, inf, "0.000000 w\n0 J\n0 j\n[0.150000 0.050000] 0 d\n"},
      {"negative", -50, -2, "2.500000 w\n0 J\n0 j\n1.000000 M\n[7.500000 2.500000] 0 d\n"},
      {"tiny", 1e-7f, 0.5f, "0.000000 w\n0 J\n0 j\n1.000000 M\n[0.150000 0.050000] 0 d\n"},
      {"ordinary", 20, 4, "1.000000 w\n0 J\n0 j\n4.000000 M\n[3.000000 1.000000] 0 d\n"},
  };
  for (const Case& c : cases) {
    Records records;
    records.Add(kObject, 0x0200 | 5, SolidPen(c.width, 0xFF000000, 0x10 | 0x20, Data().F(c.miter).U32(1)));
    records.Add(0x400D, 5, Data().U32(2).F(0).F(0).F(1500).F(0));
    const std::string content = Play(records);
    // Only the text before the stroke colour is compared, which is where the operands in question
    // stand.
    EXPECT_EQ(content.substr(0, content.find("0.000000 0.000000 0.000000 RG")), c.expected) << c.label;
  }
}

TEST(PictureEmfPlusPicture, PathObjectsAndClipsAndTheGate) {
  Data path;
  path.U32(0xDBC01002).U32(5).U32(0);
  for (float v : {0.f, 0.f, 100.f, 0.f, 100.f, 100.f, 50.f, 150.f, 0.f, 100.f}) path.F(v);
  // A start, a line and one Bezier whose last point closes the figure; the canvas records "m", "l"
  // and "c h".
  const uint8_t types[] = {0, 1, 3, 3, 0x83};
  path.Raw(types, sizeof types);
  Records records;
  records.Add(0x4004, 0);
  records.Add(kObject, 0x0300 | 2, path);
  records.Add(0x4014, 0x8000 | 2, Data().U32(0xFF000000));
  records.Add(0x4033, 0x0100 | 2);  // intersect
  // A PDF clip can only be narrowed, so a record that would replace it leaves no text.
  records.Add(0x4033, 0x0000 | 2);  // replace: not acted on
  records.Add(0x4032, 0x0100, Data().Rect(0, 0, 10, 10));
  RecordingCanvas canvas;
  // The clips take the EMF poly fill mode (alternate here).
  EXPECT_EQ(Play(records, canvas),
            "q\n0.000000 0.000000 0.000000 rg\n/GS255 gs\nm\nl\nc h\nf*\nQ\nm\nl\nc h\nW* n\nm\nl\nl\nl h\nW* n\n");
  EXPECT_TRUE(canvas.resumed);
}

TEST(PictureEmfPlusPicture, PathObjectsDrawnAgainStopWhenTheAllowanceIsSpentButClipsApply) {
  Data path;
  path.U32(0xDBC01002).U32(2).U32(0).F(0).F(0).F(100).F(0);
  const uint8_t types[] = {0, 1};
  path.Raw(types, sizeof types);
  Records records;
  records.Add(kObject, 0x0300 | 2, path);
  // The allowance holds one drawing of the object: the second fill is
  // skipped, but the clip after it still applies.
  records.Add(0x4014, 0x8000 | 2, Data().U32(0xFF000000));
  records.Add(0x4014, 0x8000 | 2, Data().U32(0xFF000000));
  records.Add(0x4033, 0x0100 | 2);
  RecordingCanvas canvas;
  // Drawing the object again costs twice its size, so the first fill uses up the allowance
  // exactly.
  canvas.allowance = 2 * path.bytes.size();
  // Kept for clips alone: a skipped fill only loses a shape, while a skipped clip would let later
  // drawing spill over.
  canvas.clipReserve = 2 * path.bytes.size();
  // Past the clips' reserve as well, a further clip lets nothing through.
  records.Add(0x4033, 0x0100 | 2);
  EXPECT_EQ(Play(records, canvas),
            "q\n0.000000 0.000000 0.000000 rg\n/GS255 gs\nm\nl\nf*\nQ\nm\nl\nW* n\nm\nl\nl\nl h\nW* n\n");
  // Both end at exactly 0, so the refused fill and the refused clip took nothing.
  EXPECT_EQ(canvas.allowance, 0u);
  EXPECT_EQ(canvas.clipReserve, 0u);
}

TEST(PictureEmfPlusPicture, GetDcAndEndOfFileResumeTheEmfRecords) {
  RecordingCanvas canvas;
  // One picture plays all three comments, because the switch between EMF and EMF+ records has to
  // carry over from one to the next.
  EmfPlusPicture picture(canvas);
  picture.PlayComment(Records().Add(0x4004, 0).bytes());
  EXPECT_TRUE(canvas.resumed);
  picture.PlayComment(Records().Add(0x4001, 0, Data().U32(0).U32(0).U32(96).U32(96)).bytes());
  EXPECT_FALSE(canvas.resumed);
  picture.PlayComment(Records().Add(0x4002, 0).bytes());
  EXPECT_TRUE(canvas.resumed);
}

// The name's length is in UTF-16 units, and the name follows without a terminator.
Data FontObject(const std::u16string& family, float em, uint32_t unit = 2) {
  Data d;
  d.U32(0xDBC01002).F(em).U32(unit).I32(0).U32(0).U32(static_cast<uint32_t>(family.size()));
  for (char16_t c : family) d.U16(c);
  return d;
}

Data StringFormat() {
  Data d;
  d.U32(0xDBC01002).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).F(0).I32(0).F(0).F(0).F(0).U32(0).I32(0).I32(0);
  return d;
}

TEST(PictureEmfPlusPicture, StringsAndDriverStringsAreFilledOutlines) {
  Records records;
  records.Add(kObject, 0x0600 | 1, FontObject(u"Liberation Sans", 200));
  records.Add(kObject, 0x0700 | 2, StringFormat());
  records.Add(kObject, 0x0600 | 3, FontObject(u"No Such Family Anywhere", 200));
  Data text;
  // Colour, format slot, length, an empty layout rectangle and then the characters.
  text.U32(0xFF000000).U32(2).U32(2).Rect(0, 0, 0, 0).U16('H').U16('i');
  records.Add(0x401C, 0x8000 | 1, text);
  records.Add(0x401C, 0x8000 | 3, text);  // falls back to Arial
  records.Add(0x401C, 0x8000 | 9, text);  // no such font object: skipped
  Data glyphs;
  // The two positions come after the characters. At twenty units to the point, (100, 200) is 5 and
  // 10, and (300, 200) is 15 and 10, the moves looked for below.
  glyphs.U32(0xFF000000).U32(1).U32(0).U32(2).U16('A').U16('B').F(100).F(200).F(300).F(200);
  records.Add(0x4036, 0x8000 | 1, glyphs);
  records.Add(0x4036, 0x8000 | 3, glyphs);  // unknown family: empty paths, nothing painted
  const std::string content = Play(records);
  // Two strings and two glyphs, each its own q and Q around a filled path
  // of contours.
  size_t strings = 0;
  // The fill is followed by two "Q" lines, one for its own group and one for the outline's, so
  // this sequence occurs once per painted outline: two strings and two glyphs.
  for (size_t at = content.find("f*\nQ\nQ\n"); at != std::string::npos; at = content.find("f*\nQ\nQ\n", at + 1)) ++strings;
  EXPECT_EQ(strings, 4u);
  EXPECT_NE(content.find("1.000000 0.000000 0.000000 1.000000 5.000000 10.000000 cm\n"), std::string::npos);
  EXPECT_NE(content.find("1.000000 0.000000 0.000000 1.000000 15.000000 10.000000 cm\n"), std::string::npos);
  EXPECT_EQ(content.find("rg\nQ"), std::string::npos);  // no paint without a path
}

TEST(PictureEmfPlusPicture, MalformedRecordsAreSkippedAndTheRestPlays) {
  // Large enough that a count multiplied by the size of a point no longer fits 32 bits, so a
  // length check done in that width would go wrong.
  const uint32_t huge = 0x7FFFFFFF;
  struct Case {
    const char* label;
    uint16_t type, flags;
    Data data;
  };
  Data pathObject;
  pathObject.U32(0xDBC01002).U32(huge).U32(0).F(0).F(0);
  Data bezierAtTheEnd;
  // The last value holds both type bytes, 0 and 3: a start, then a Bezier point without the two
  // that should follow it.
  bezierAtTheEnd.U32(0xDBC01002).U32(2).U32(0).F(0).F(0).F(1).F(1).U16(0x0300);
  Data penWithHugeDash = SolidPen(10, 0xFF000000, 0x100, Data().U32(huge));
  const Case cases[] = {
      {"rectangles past the record", 0x400A, 0x8000, Data().U32(0).U32(huge).Rect(0, 0, 1, 1)},
      {"negative rectangle count", 0x400B, 1, Data().I32(-5).Rect(0, 0, 1, 1)},
      {"polygon count past the record", 0x400C, 0x8000, Data().U32(0).U32(huge).F(0).F(0)},
      {"lines count past the record", 0x400D, 1, Data().U32(huge).F(0).F(0)},
      {"Beziers count past the record", 0x4019, 1, Data().U32(huge)},
      {"curve segments past the points", 0x4018, 1, Data().F(0.5f).U32(1).U32(huge).U32(2).F(0).F(0).F(1).F(1)},
      {"curve count past the record", 0x4018, 1, Data().F(0.5f).U32(0).U32(1).U32(huge).F(0).F(0)},
      {"closed curve count past the record", 0x4016, 0x8000, Data().U32(0).F(0.5f).U32(huge)},
      {"cut-short ellipse", 0x400E, 0, Data().U32(0).F(1)},
      {"cut-short pie", 0x4010, 0, Data().U32(0).F(1).F(2)},
      {"driver string count past the record", 0x4036, 1, Data().U32(0).U32(1).U32(0).U32(huge).U16(65)},
      {"string length past the record", 0x401C, 1, Data().U32(0).U32(2).U32(huge).Rect(0, 0, 0, 0)},
      {"path object with a huge count", kObject, 0x0300 | 7, pathObject},
      {"fill of that path", 0x4014, 0x8000 | 7, Data().U32(0)},
      {"path object ending in a Bezier", kObject, 0x0300 | 8, bezierAtTheEnd},
      {"draw of that path", 0x4015, 8, Data().U32(1)},
      {"pen with a huge dash count", kObject, 0x0200 | 9, penWithHugeDash},
      {"stroke with that pen", 0x4012, 9, Data().F(0).F(90).Rect(0, 0, 10, 10)},
      {"restore without index", 0x4026, 0, Data()},
      {"transform cut short", 0x402A, 0, Data().F(1)},
      {"object part without its total", kObject, 0x8000 | 0x0100 | 1, Data().U16(1)},
  };
  Records records;
  // All go into one stream, in table order, so that a bad object is stored before the record that
  // uses it, and losing the place in one record would spoil those after it.
  for (const Case& c : cases) records.Add(c.type, c.flags, c.data);
  // After them all, a well-formed fill still plays.
  records.Add(0x400A, 0x8000, Data().U32(0xFF0000FF).U32(1).Rect(0, 0, 10, 10));
  const std::string content = Play(records);
  // Searched for and not compared whole, so the test does not depend on what the earlier records
  // may have written.
  EXPECT_NE(content.find("q\n0.000000 0.000000 1.000000 rg\n/GS255 gs\nm\nl\nl\nl h\nf*\nQ\n"), std::string::npos);
  size_t q = 0, Q = 0;
  for (size_t at = 0; at < content.size(); ++at) {
    // Counts the letter only when it is alone on its line, which is how the operator is written,
    // and so ignores it within names.
    if (content[at] == 'q' && (at + 1 == content.size() || content[at + 1] == '\n') && (at == 0 || content[at - 1] == '\n')) ++q;
    if (content[at] == 'Q' && (at + 1 == content.size() || content[at + 1] == '\n') && (at == 0 || content[at - 1] == '\n')) ++Q;
  }
  // A record given up halfway must not leave a save open or close one too many.
  EXPECT_EQ(q, Q);
}

}  // namespace
