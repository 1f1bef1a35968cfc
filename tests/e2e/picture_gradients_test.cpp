// Gradient fills inside pictures through ZQ_Export: rectangles as axial
// shadings (horizontal and vertical) and triangles as meshes, against the
// same gradients drawn by cairo, and the shading objects they become.
#include <gtest/gtest.h>

#include "tests/e2e/picture_render.h"

namespace {

using picture_test::ExportPicture;
using picture_test::kWholePage;
using picture_test::Reference;
using zq::host::EmfBuilder;
using zq::host::GradientVertex;

constexpr uint32_t kRectH = 0;
constexpr uint32_t kRectV = 1;
constexpr uint32_t kTriangle = 2;

// Red at (40, 40) points, blue at (160, 160).
const GradientVertex kCorners[] = {{800, 800, 0xFF00, 0, 0}, {3200, 3200, 0, 0, 0xFFFF}};

// A TRIVERTEX channel's intensity: its high byte (0xFF00 is full).
double Share(uint16_t channel) { return (channel >> 8) / 255.0; }

void AddRgbStop(cairo_pattern_t* pattern, double offset, const GradientVertex& v) {
  cairo_pattern_add_color_stop_rgb(pattern, offset, Share(v.red), Share(v.green), Share(v.blue));
}

void FillLinear(Reference& reference, double x0, double y0, double x1, double y1, const GradientVertex& from,
                const GradientVertex& to, double left, double top, double width, double height) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
  AddRgbStop(pattern, 0, from);
  AddRgbStop(pattern, 1, to);
  cairo_set_source(reference.cr(), pattern);
  cairo_rectangle(reference.cr(), left, top, width, height);
  cairo_fill(reference.cr());
  cairo_pattern_destroy(pattern);
}

TEST(PictureGradients, RectanglesAsAxialShadings) {
  struct Case {
    const char* name;
    uint32_t mode;
    bool vertical;
  } cases[] = {{"Horizontal", kRectH, false}, {"Vertical", kRectV, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t mesh[] = {0, 1};
    const auto draw = [&](EmfBuilder& e) { zq::host::GradientFill(e, c.mode, kCorners, mesh); };
    Reference reference;
    if (c.vertical) {
      FillLinear(reference, 0, 40, 0, 160, kCorners[0], kCorners[1], 40, 40, 120, 120);
    } else {
      FillLinear(reference, 40, 0, 160, 0, kCorners[0], kCorners[1], 40, 40, 120, 120);
    }
    picture_test::ExpectDrawsLike(draw, reference, std::string("picture-gradient-") + c.name, 6, 0);
  }
}

// A TRIVERTEX colour is its channels' high bytes: 0xFF00 is full red, in
// the axial shading's function and in the triangle data alike.
TEST(PictureGradients, ChannelsOfFullIntensity) {
  const GradientVertex vertices[] = {
      {800, 800, 0xFF00, 0x80FF, 0}, {3200, 3200, 0xFF00, 0, 0x00FF}, {800, 3200, 0, 0, 0}};
  const uint32_t rectangle[] = {0, 1};
  const uint32_t triangle[] = {0, 1, 2};
  const auto exported = ExportPicture(kWholePage, [&](EmfBuilder& e) {
    zq::host::GradientFill(e, kRectH, vertices, rectangle);
    zq::host::GradientFill(e, kTriangle, vertices, triangle);
  });
  bool axial = false;
  bool mesh = false;
  for (const auto& [number, object] : exported.check.model.objects) {
    if (object.Get("/ShadingType").value_or("") == "2") {
      axial = true;
      EXPECT_NE(object.text.find("/C0 [1.000000 0.501961 0.000000]"), std::string::npos) << object.text;
      EXPECT_NE(object.text.find("/C1 [1.000000 0.000000 0.000000]"), std::string::npos) << object.text;
    }
    if (object.Get("/ShadingType").value_or("") == "4") {
      mesh = true;
      EXPECT_NE(object.streamData.find(" FF 80 00\n"), std::string::npos) << object.streamData;
      EXPECT_NE(object.streamData.find(" FF 00 00\n"), std::string::npos) << object.streamData;
    }
  }
  EXPECT_TRUE(axial);
  EXPECT_TRUE(mesh);
}

TEST(PictureGradients, TwoRectanglesOfOneRecord) {
  // Green to white over the left half, white to green over the right.
  const GradientVertex vertices[] = {{400, 400, 0, 0xFFFF, 0},
                                     {2000, 3600, 0xFFFF, 0xFFFF, 0xFFFF},
                                     {2000, 400, 0xFFFF, 0xFFFF, 0xFFFF},
                                     {3600, 3600, 0, 0xFFFF, 0}};
  const uint32_t mesh[] = {0, 1, 2, 3};
  const auto draw = [&](EmfBuilder& e) { zq::host::GradientFill(e, kRectH, vertices, mesh); };
  Reference reference;
  FillLinear(reference, 20, 0, 100, 0, vertices[0], vertices[1], 20, 20, 80, 160);
  FillLinear(reference, 100, 0, 180, 0, vertices[2], vertices[3], 100, 20, 80, 160);
  picture_test::ExpectDrawsLike(draw, reference, "picture-gradient-two", 6, 0);
}

TEST(PictureGradients, TrianglesAsMeshes) {
  const GradientVertex vertices[] = {{400, 400, 0xFFFF, 0, 0},
                                     {3600, 400, 0, 0xFFFF, 0},
                                     {400, 3600, 0, 0, 0xFFFF},
                                     {3600, 3600, 0xFFFF, 0xFFFF, 0}};
  const uint32_t mesh[] = {0, 1, 2, 1, 3, 2};
  const auto draw = [&](EmfBuilder& e) { zq::host::GradientFill(e, kTriangle, vertices, mesh); };
  Reference reference;
  cairo_pattern_t* pattern = cairo_pattern_create_mesh();
  for (const uint32_t* t : {mesh, mesh + 3}) {
    cairo_mesh_pattern_begin_patch(pattern);
    for (int k = 0; k < 3; ++k) {
      const GradientVertex& v = vertices[t[k]];
      if (k == 0) {
        cairo_mesh_pattern_move_to(pattern, v.x / 20.0, v.y / 20.0);
      } else {
        cairo_mesh_pattern_line_to(pattern, v.x / 20.0, v.y / 20.0);
      }
    }
    for (unsigned k = 0; k < 3; ++k) {
      const GradientVertex& v = vertices[t[k]];
      cairo_mesh_pattern_set_corner_color_rgb(pattern, k, Share(v.red), Share(v.green), Share(v.blue));
    }
    cairo_mesh_pattern_end_patch(pattern);
  }
  cairo_set_source(reference.cr(), pattern);
  cairo_paint(reference.cr());
  cairo_pattern_destroy(pattern);
  // The shared diagonal is drawn twice by the two triangles' edges.
  picture_test::ExpectDrawsLike(draw, reference, "picture-gradient-mesh", 10, 200);
}

// The shading objects: one per element, named from the form's resources.
TEST(PictureGradients, OneShadingPerElement) {
  const GradientVertex vertices[] = {{0, 20, 0xFFFF, 0x8000, 0}, {2000, 0, 0, 0, 0}, {0, 2000, 0, 0, 0}};
  const uint32_t mesh[] = {0, 1, 2, 2, 1, 0, 1, 0, 2};
  const auto exported = ExportPicture(
      kWholePage, [&](EmfBuilder& e) { zq::host::GradientFill(e, kTriangle, vertices, mesh); }, "picture-gradient-objects");
  const zq::test::PdfModel& model = exported.check.model;
  // Each shading named in the form's resources and drawn by its content.
  ASSERT_EQ(exported.forms.size(), 1u);
  int meshes = 0;
  for (const auto& [number, object] : model.objects) {
    if (object.Get("/ShadingType").value_or("") != "4") continue;
    ++meshes;
    const std::string name = "/ShadingDict" + std::to_string(number);
    EXPECT_NE(exported.forms[0].dictionary.find(name + " " + std::to_string(number) + " 0 R"), std::string::npos);
    EXPECT_NE(exported.forms[0].content.find(name + " sh"), std::string::npos);
    EXPECT_EQ(object.Get("/Length").value_or(""), "89");
    EXPECT_EQ(object.Get("/Filter").value_or(""), "/ASCIIHexDecode");
    EXPECT_NE(object.streamData.find("00 7FFFFFFE 80000026 FF 80 00"), std::string::npos) << object.streamData;
  }
  EXPECT_EQ(meshes, 3);
}

}  // namespace
