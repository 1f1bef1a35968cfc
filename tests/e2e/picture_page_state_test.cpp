// A picture draws from its own starting state, not from what the page's
// content left around its form: a synthetic-bold text run leaves a red
// stroke of 0.1 point behind it, and the picture's first strokes are still
// those of its black pen.
#include <gtest/gtest.h>

#include <cairo.h>

#include "tests/e2e/picture_render.h"
#include "tests/e2e/text_export.h"

namespace {

using picture_test::Reference;
using zq::host::EmfBuilder;

constexpr uint32_t kRed = 0x0000FF;
const POINT kZigzag[] = {{600, 3000}, {1600, 1000}, {2600, 3000}, {3600, 1000}};

TEST(PicturePageState, StrokesStartWithTheBlackPen) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000);
  // The picture's white frame covers the letter; its stroke state stays.
  zq::host::LogicalFont font = text_test::Font(u"ZQ Test", -1440);
  font.weight = 700;
  text_test::UseFont(emf, 1, font);
  emf.SetTextColor(kRed).ExtTextOutW(1440, 2000, u"B");
  emf.PictureStart(picture_test::kWholePage);
  zq::host::PolyRecord(emf, emr::kPolyline, kZigzag);
  emf.PictureEnd().PageEnd();

  const picture_test::ExportedPictures exported = picture_test::ExportPictures(emf, "picture-page-state");
  ASSERT_EQ(exported.exported.status, ZQ_OK);
  ASSERT_EQ(exported.forms.size(), 1u);

  // The page does leave a stroke state of its own before the form.
  const auto pages = exported.check.model.Pages();
  ASSERT_EQ(pages.size(), 1u);
  const std::string page = page_test::PageContent(exported.check.model, *pages[0]);
  ASSERT_NE(page.find("0.1 w"), std::string::npos) << page;
  ASSERT_LT(page.find("0.1 w"), page.find("Do"));
  // The form sets what BLACK_PEN sets before it draws anything.
  EXPECT_EQ(exported.forms[0].content.find("0 0 0 RG\n0.050000 w\n[] 0 d\n1 J\n0 j\n/GS10 gs\n"),
            exported.forms[0].content.find(" cm\n0 0 0 RG") + 4)
      << exported.forms[0].content;

  Reference reference;
  cairo_t* cr = reference.cr();
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);  // a one-twip line is drawn one pixel wide
  cairo_move_to(cr, kZigzag[0].x / 20.0, kZigzag[0].y / 20.0);
  for (const POINT& p : kZigzag) cairo_line_to(cr, p.x / 20.0, p.y / 20.0);
  cairo_stroke(cr);
  picture_test::ExpectLooksLike(exported, reference, 64, 10);
}

}  // namespace
