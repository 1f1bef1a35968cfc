// Pictures exported through ZQ_Export and judged by their pixels: the page
// is rendered by pdftoppm at 72 dpi (one pixel a point, 20 twips) and
// compared with a reference that cairo draws from the same geometry.
#pragma once

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "host/picture_records.h"
#include "tests/e2e/picture_export.h"

namespace picture_test {

// The picture fills the 200-point square page: its twips are the page's.
constexpr RECT kWholePage{0, 0, 4000, 4000};

// A cairo drawing of the page: white, 200 × 200 pixels, units of points
// with y downwards like the picture's twips / 20.
class Reference {
 public:
  Reference()
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 200), cairo_surface_destroy),
        cr_(cairo_create(surface_.get()), cairo_destroy) {
    cairo_set_source_rgb(cr_.get(), 1, 1, 1);
    cairo_paint(cr_.get());
  }
  cairo_t* cr() { return cr_.get(); }

  uint32_t At(int x, int y) {
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    uint32_t pixel;
    std::memcpy(&pixel, data + y * stride + x * 4, 4);
    return pixel & 0xFFFFFF;
  }

 private:
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface_;
  std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr_;
};

// The reference's font as pictures draw theirs: outlines as they are,
// unhinted, at `size` points.
inline void UseOutlineFont(cairo_t* cr, const char* family, double size) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

struct Difference {
  int differing = 0;  // pixels with a channel further off than the tolerance
  int worst = 0;      // the largest channel difference among them
};

inline int ChannelDistance(uint32_t a, uint32_t b) {
  int off = 0;
  for (int shift : {0, 8, 16})
    off = std::max(off, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return off;
}

// Each rendered pixel against the nearest match among the reference pixels
// around it: an edge that one renderer puts a pixel further than the other
// is not a difference.
// The pixels compared: the whole page, or a part of it.
struct Area {
  int left = 0, top = 0, right = 200, bottom = 200;
};

inline Difference Compare(const page_test::Raster& rendered, Reference& reference, int tolerance, Area area = {}) {
  Difference d;
  for (int y = std::max(area.top, 0); y < std::min(area.bottom, 200); ++y) {
    for (int x = std::max(area.left, 0); x < std::min(area.right, 200); ++x) {
      const uint32_t a = rendered.At(x, y);
      int off = 255;
      for (int dy = -1; dy <= 1 && off > tolerance; ++dy)
        for (int dx = -1; dx <= 1 && off > tolerance; ++dx) {
          if (x + dx < 0 || y + dy < 0 || x + dx >= 200 || y + dy >= 200) continue;
          off = std::min(off, ChannelDistance(a, reference.At(x + dx, y + dy)));
        }
      if (off <= tolerance) continue;
      ++d.differing;
      d.worst = std::max(d.worst, off);
    }
  }
  return d;
}

// The rendered picture matches the reference: channels within
// `tolerance`, but for at most `edgePixels` pixels (anti-aliased edges
// are shaded differently by the two renderers).
inline void ExpectLooksLike(const ExportedPictures& exported, Reference& reference, int tolerance = 24,
                            int edgePixels = 400) {
  if (exported.path.empty()) return;
  const page_test::Raster rendered = page_test::Render(exported.path, 1);
  ASSERT_EQ(rendered.width, 200);
  ASSERT_EQ(rendered.height, 200);
  const Difference d = Compare(rendered, reference, tolerance);
  EXPECT_LE(d.differing, edgePixels) << "worst channel difference " << d.worst;
}

// The picture drawn by `draw` over the whole page looks like the reference.
inline void ExpectDrawsLike(const std::function<void(EmfBuilder&)>& draw, Reference& reference,
                            const std::string& stem, int tolerance = 24, int edgePixels = 400) {
  ExpectLooksLike(ExportPicture(kWholePage, draw, stem), reference, tolerance, edgePixels);
}

}  // namespace picture_test
