// Pictures as Form XObjects: the set-up of their content, state and
// transform records, clipping, and the form's box and resources.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <regex>

#include "host/picture_records.h"
#include "tests/e2e/picture_export.h"

namespace {

using namespace picture_test;
using zq::host::Xform;
namespace emr = ::emr;

TEST(PictureForms, AnEmptyPictureIsItsWhiteFrame) {
  const ExportedPictures result = ExportPicture({100, 200, 1540, 920}, [](EmfBuilder&) {});
  ASSERT_EQ(result.forms.size(), 1u);
  const PictureForm& form = result.forms[0];
  EXPECT_EQ(form.content,
            "1.000000 0.000000 0.000000 1.000000 -5.000000 10.000000 cm\n"
            "1.000000 0.000000 0.000000 -1.000000 0.000000 36.000000 cm\n"
            // the starting pen, as BLACK_PEN selects it
            "0 0 0 RG\n0.050000 w\n[] 0 d\n1 J\n0 j\n/GS10 gs\n"
            "1.000000 1.000000 1.000000 rg\n"
            "5.000000 10.000000 72.000000 36.000000 re\n"
            "f*");
  EXPECT_NE(form.dictionary.find("/BBox[0 0 72.000000 36.000000]"), std::string::npos) << form.dictionary;
  // Its only resource is the opaque state of the starting pen.
  EXPECT_NE(form.dictionary.find("/ExtGState"), std::string::npos) << form.dictionary;
  EXPECT_EQ(form.dictionary.find("/EmbBitmap"), std::string::npos) << form.dictionary;
  EXPECT_EQ(form.dictionary.find("/GS11"), std::string::npos) << form.dictionary;
  EXPECT_NE(form.dictionary.find("/Type/XObject"), std::string::npos);
  // The page draws it through its image name.
  const auto pages = result.check.model.Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(page_test::PageContent(result.check.model, *pages[0]).find("/I1 Do"), std::string::npos);
}

TEST(PictureForms, SavedStatesPairUp) {
  const ExportedPictures result = ExportPicture({0, 0, 1000, 1000}, [](EmfBuilder& emf) {
    emf.SaveDc().SaveDc().RestoreDc(-2);  // two levels: two Q
    emf.RestoreDc(-1);                    // none saved: nothing
    emf.SaveDc().RestoreDc(-2);           // beyond the depth: nothing
    emf.RestoreDc(1).RestoreDc(0);        // absolute restores: nothing
    emf.SaveDc();                         // left open: closed at the end
  });
  ASSERT_EQ(result.forms.size(), 1u);
  EXPECT_EQ(Drawing(result.forms[0].content), "q\nq\nQ\nQ\nq\nq\nQ\nQ");
  EXPECT_TRUE(page_test::StatesBalance(result.forms[0].content));
}

TEST(PictureForms, WorldTransformsUndoTheOneInForce) {
  const Xform m{2, 0, 0, 4, 200, 400};
  const ExportedPictures result = ExportPicture({0, 0, 1000, 1000}, [&](EmfBuilder& emf) {
    zq::host::SetWorldTransformRecord(emf, m);
    zq::host::SetWorldTransformRecord(emf, m);
    zq::host::ModifyWorldTransformRecord(emf, Xform{1, 0, 0, 1, 20, 0}, 2);  // left multiply
    zq::host::ModifyWorldTransformRecord(emf, Xform{1, 0, 0, 1, 0, 40}, 3);  // right multiply
    zq::host::ModifyWorldTransformRecord(emf, Xform{}, 1);                   // identity
    zq::host::ModifyWorldTransformRecord(emf, Xform{}, 9);                   // no such mode
  });
  ASSERT_EQ(result.forms.size(), 1u);
  EXPECT_EQ(Drawing(result.forms[0].content),
            // identity undone, M; M undone (its zeros negated), M
            "1.000000 -0.000000 -0.000000 1.000000 0.000000 0.000000 cm\n"
            "2.000000 0.000000 0.000000 4.000000 10.000000 20.000000 cm\n"
            "0.500000 -0.000000 -0.000000 0.250000 -5.000000 -5.000000 cm\n"
            "2.000000 0.000000 0.000000 4.000000 10.000000 20.000000 cm\n"
            // left: the record alone; current = (2 0 0 4 240 400)
            "1.000000 0.000000 0.000000 1.000000 1.000000 0.000000 cm\n"
            // right: current undone, current x record = (2 0 0 4 240 440)
            "0.500000 -0.000000 -0.000000 0.250000 -6.000000 -5.000000 cm\n"
            "2.000000 0.000000 0.000000 4.000000 12.000000 22.000000 cm\n"
            // identity: current undone
            "0.500000 -0.000000 -0.000000 0.250000 -6.000000 -5.500000 cm");
}

TEST(PictureForms, TransformsWithoutAnInverseAreSkipped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const ExportedPictures result = ExportPicture({0, 0, 1000, 1000}, [&](EmfBuilder& emf) {
    zq::host::SetWorldTransformRecord(emf, Xform{0, 0, 0, 0, 0, 0});
    zq::host::SetWorldTransformRecord(emf, Xform{1, 2, 2, 4, 0, 0});
    zq::host::SetWorldTransformRecord(emf, Xform{1, 0, 0, 1, nan, 0});
    zq::host::ModifyWorldTransformRecord(emf, Xform{inf, 0, 0, 1, 0, 0}, 4);
    zq::host::ModifyWorldTransformRecord(emf, Xform{0, 0, 0, 0, 0, 0}, 2);
    // A determinant beyond the float range.
    zq::host::SetWorldTransformRecord(emf, Xform{1e20f, 0, 0, 1e20f, 0, 0});
    // Invertible in floats, but written as zeros: a singular "cm".
    zq::host::SetWorldTransformRecord(emf, Xform{4e-7f, 0, 0, 4e-7f, 0, 0});
    zq::host::ModifyWorldTransformRecord(emf, Xform{0, 4e-7f, -4e-7f, 0, 0, 0}, 2);
    // Written well, but its undoing would be written as zeros.
    zq::host::SetWorldTransformRecord(emf, Xform{1e7f, 0, 0, 1e7f, 0, 0});
    // Each usable alone, the product cannot be undone.
    zq::host::SetWorldTransformRecord(emf, Xform{1e5f, 0, 0, 1e5f, 0, 0});
    zq::host::ModifyWorldTransformRecord(emf, Xform{1e5f, 0, 0, 1e5f, 0, 0}, 3);
    zq::host::ModifyWorldTransformRecord(emf, Xform{1e5f, 0, 0, 1e5f, 0, 0}, 2);
  });
  ASSERT_EQ(result.forms.size(), 1u);
  EXPECT_EQ(Drawing(result.forms[0].content),
            "1.000000 -0.000000 -0.000000 1.000000 0.000000 0.000000 cm\n"
            "100000.000000 0.000000 0.000000 100000.000000 0.000000 0.000000 cm");
}

TEST(PictureForms, ClipRectanglesFollowTheFillMode) {
  const ExportedPictures result = ExportPicture({0, 0, 1000, 1000}, [](EmfBuilder& emf) {
    zq::host::IntersectClipRecord(emf, {20, 40, 220, 140});
    zq::host::ValueRecord(emf, emr::kSetPolyFillMode, 2);
    zq::host::IntersectClipRecord(emf, {INT32_MIN, 0, INT32_MAX, 20});
  });
  ASSERT_EQ(result.forms.size(), 1u);
  EXPECT_EQ(Drawing(result.forms[0].content),
            "1.000000 2.000000 10.000000 5.000000 re\nW* n\n"
            "-107374184.000000 0.000000 214748368.000000 1.000000 re\nW n");
}

TEST(PictureForms, MiterLimitsAsTheRecordHoldsThem) {
  const ExportedPictures result = ExportPicture({0, 0, 1000, 1000}, [](EmfBuilder& emf) {
    zq::host::ValueRecord(emf, emr::kSetMiterLimit, 10);           // an integer
    zq::host::ValueRecord(emf, emr::kSetMiterLimit, 0x40800000u);  // 4.0 as GDI writes it
    zq::host::ValueRecord(emf, emr::kSetMiterLimit, 0);            // below PDF's least limit
    zq::host::ValueRecord(emf, emr::kSetMiterLimit, 0x7FC00000u);  // not a number
  });
  ASSERT_EQ(result.forms.size(), 1u);
  EXPECT_EQ(Drawing(result.forms[0].content), "10 M\n4.000000 M");
}

}  // namespace

namespace {

using namespace picture_test;

TEST(PictureForms, PathsAreHeldUntilTheirPaintingRecord) {
  const ExportedPictures result = ExportPicture({0, 0, 2000, 2000}, [](EmfBuilder& emf) {
    // A move outside a bracket only moves: no path is opened for it.
    zq::host::MoveToRecord(emf, 100, 100);
    zq::host::BoundsRecord(emf, emr::kBeginPath);
    zq::host::BoxRecord(emf, emr::kRectangle, {200, 200, 1000, 600});
    zq::host::BoundsRecord(emf, emr::kEndPath);
    // The pen selected between the bracket and its painting comes first.
    emf.CreatePen(1, 0, 40, 0x0000FF).SelectObject(1);
    zq::host::BoundsRecord(emf, emr::kStrokePath);
    // A painting record without a path paints nothing.
    zq::host::BoundsRecord(emf, emr::kFillPath);
    zq::host::BoundsRecord(emf, emr::kBeginPath);
    zq::host::LineToRecord(emf, 400, 400);
    zq::host::BoundsRecord(emf, emr::kAbortPath);
    zq::host::BoundsRecord(emf, emr::kStrokePath);
    // Area fills in their own colour.
    emf.BitBlt({0, 0, 200, 200}, zq::host::rop::kBlackness);
  });
  ASSERT_EQ(result.forms.size(), 1u);
  const std::string drawing = Drawing(result.forms[0].content);
  EXPECT_TRUE(PathsArePaintedAtOnce(result.forms[0].content)) << drawing;
  const size_t colour = drawing.find("1 0 0 RG");
  const size_t path = drawing.find("50.000000 10.000000 m\n");
  ASSERT_NE(colour, std::string::npos) << drawing;
  ASSERT_NE(path, std::string::npos) << drawing;
  EXPECT_LT(colour, path) << drawing;
  // One path, stroked once (the rectangle as the context gives it back),
  // then the area fill with its colour first.
  EXPECT_EQ(drawing.substr(path),
            "50.000000 10.000000 m\n10.000000 10.000000 l\n10.000000 30.000000 l\n50.000000 30.000000 l\nh\nS\n"
            "q\n0.000000 0.000000 0.000000 rg\n0.000000 0.000000 10.000000 10.000000 re\nf*\nQ")
      << drawing;
}

TEST(PictureForms, ResourcesNameTheirOwnObjects) {
  const zq::host::Dib dib = zq::host::MakeDib(2, 2, 24);
  const zq::host::GradientVertex vertices[] = {{0, 0, 0xFF00, 0, 0}, {2000, 1000, 0, 0, 0xFFFF}};
  const uint32_t mesh[] = {0, 1};
  const ExportedPictures result = ExportPicture({0, 0, 2000, 2000}, [&](EmfBuilder& emf) {
    emf.SelectStockObject(4);  // BLACK_BRUSH: an alpha state
    emf.StretchDiBits({0, 0, 400, 400}, zq::host::rop::kSrcCopy, dib);
    zq::host::GradientFill(emf, 0, vertices, mesh);
  });
  ASSERT_EQ(result.forms.size(), 1u);
  const std::string& dictionary = result.forms[0].dictionary;
  const std::regex expected(
      "/Resources\n<<\n/ExtGState\n<<\n/GS10 (\\d+) 0 R\n>>\n\n/XObject\n<</EmbBitmap(\\d+) \\2 0 R\n>>\n"
      "\n/Shading\n<<\n/ShadingDict(\\d+) \\3 0 R\n>>\n>>\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(dictionary, match, expected)) << dictionary;
  // Each named object is written: an ExtGState, an image and a shading.
  const zq::test::PdfModel& model = result.check.model;
  for (int i = 1; i <= 3; ++i) ASSERT_NE(model.Find(static_cast<uint32_t>(std::stoul(match[i]))), nullptr) << i;
  EXPECT_NE(model.Find(static_cast<uint32_t>(std::stoul(match[2])))->dictionary.find("/Subtype/Image"),
            std::string::npos);
  EXPECT_NE(model.Find(static_cast<uint32_t>(std::stoul(match[3])))->dictionary.find("/ShadingType 2"),
            std::string::npos);
  // The content uses the same names.
  const std::string& content = result.forms[0].content;
  EXPECT_NE(content.find("/GS10 gs"), std::string::npos);
  EXPECT_NE(content.find("/EmbBitmap" + match[2].str() + " Do"), std::string::npos);
  EXPECT_NE(content.find("/ShadingDict" + match[3].str() + " sh"), std::string::npos);
  EXPECT_NE(dictionary.find("/BBox[0 0 100.000000 100.000000]"), std::string::npos);
}

}  // namespace
