// Linear-gradient brushes and pens as runs of tiles: a fill paints one
// axial shading over its tiles inside the shape's clip; a pen is a shading
// pattern over its tiles and a small form that strokes the path with it.
#include "picture/emfplus_picture.h"

#include <algorithm>
#include <cmath>

using emfplus::AppendOp;
using emfplus::PathHolder;

namespace {

// The world bounds of the stroke: those of the path widened with a pen of
// the same width; when it cannot be widened, the path's own padded by as
// far as the stroke reaches from it, its half width or a miter's tip.
GpRectF StrokeBounds(PathHolder& path, const emfplus::PenSize& size) {
  GpRectF bounds{};
  GpPen* pen = nullptr;
  path.Record(GdipCreatePen1(0xFF000000, size.width, UnitWorld, &pen));
  GpPath* widened = nullptr;
  path.Record(GdipClonePath(path.get(), &widened));
  const GpStatus status = GdipWidenPath(widened, pen, nullptr, 0.25f);
  path.Record(status);
  if (status == Ok) {
    path.Record(GdipGetPathWorldBounds(widened, &bounds, nullptr, nullptr));
  } else {
    path.Record(GdipGetPathWorldBounds(path.get(), &bounds, nullptr, nullptr));
    const float reach = size.width / 2 * std::max(1.0f, size.miterLimit);
    bounds = {bounds.X - reach, bounds.Y - reach, bounds.Width + 2 * reach, bounds.Height + 2 * reach};
  }
  if (widened != nullptr) GdipDeletePath(widened);
  if (pen != nullptr) GdipDeletePen(pen);
  return bounds;
}

}  // namespace

void EmfPlusPicture::FillLinearGradient(const emfplus::LinearGradientData& g, PathHolder& path) {
  std::string& out = canvas_.content();
  GpRectF bounds{};
  path.Record(GdipGetPathWorldBounds(path.get(), &bounds, nullptr, nullptr));
  if (g.hasTransform) {
    const float* t = g.transform;
    AppendTransform(out, emfplus::Matrix{t[0], t[1], t[2], t[3], t[4], t[5]});
  }
  const emfplus::TileRun run = emfplus::TilesCovering(g, bounds);
  const uint32_t number = canvas_.ReserveObject();
  out += "/ShadingDict";
  AppendUnsigned(out, number);
  out += " sh\n";
  canvas_.AddShading({number, run.x0, g.y, run.x1, g.y, ramps_.For(g, run, canvas_)});
}

void EmfPlusPicture::StrokeLinearGradient(const emfplus::LinearGradientData& g, const emfplus::PenSize& size,
                                          bool closed, PathHolder& path) {
  std::string& out = canvas_.content();
  AppendOp(out, "q");
  const GpRectF bounds = StrokeBounds(path, size);
  std::string strokePath;
  if (canvas_.WriteGdiplusPath(path.get(), strokePath)) {
    const emfplus::TileRun run = emfplus::TilesCovering(g, bounds);
    emfplus::PatternTile pattern{canvas_.ReserveObject(), g.hasTransform, {}, run.x0, g.y, run.x1, g.y,
                                 ramps_.For(g, run, canvas_)};
    std::copy(std::begin(g.transform), std::end(g.transform), pattern.matrix);
    canvas_.AddPattern(pattern);
    // The colour first: no operator may stand between a path and its paint.
    emfplus::TileForm form{0, "/Pattern CS\n/PatternDict", bounds, pattern.objectNumber};
    AppendUnsigned(form.content, pattern.objectNumber);
    form.content += " SCN\n";
    form.content += strokePath;
    form.content += closed ? "s\n" : "S\n";
    form.objectNumber = canvas_.ReserveObject();
    out += "q\n/GradForm";
    AppendUnsigned(out, form.objectNumber);
    out += " Do\nQ\n";
    canvas_.AddForm(std::move(form));
  }
  AppendOp(out, "Q");
}
