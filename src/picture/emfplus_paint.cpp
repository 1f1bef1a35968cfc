// Painting EMF+ paths: fills with an ARGB colour or a brush object, strokes
// with a pen object whose own brush gives the stroke colour.
#include "picture/emfplus_picture.h"

#include <algorithm>
#include <cmath>

#include "picture/stroke_operators.h"

using emfplus::AppendOp;
using emfplus::PathHolder;

namespace {

enum PenData : uint32_t {
  kTransform = 0x0001,
  kStartCap = 0x0002,
  kEndCap = 0x0004,
  kJoin = 0x0008,
  kMiterLimit = 0x0010,
  kLineStyle = 0x0020,
  kDashedLineCap = 0x0040,
  kDashOffset = 0x0080,
  kDashedLine = 0x0100,
  kAlignment = 0x0200,
  kCompoundLine = 0x0400,
  kCustomStartCap = 0x0800,
  kCustomEndCap = 0x1000,
};

constexpr uint32_t kSolidBrush = 0;
constexpr uint32_t kLinearGradientBrush = 4;

// A width as a reader may take it: one that cannot be measured is the
// thinnest line, a negative one its size.
float UsableWidth(float width) { return std::isfinite(width) ? std::fabs(width) : 0.0f; }

// Dash pieces of pens thinner than a twip are those of a one-twip pen: no
// piece of zero length, and no line cut into millions of them.
constexpr float kThinnestDashPen = 1;

}  // namespace

bool emfplus::ReadLinearGradient(EmfPlusReader& data, LinearGradientData& g) {
  if (!(data.Read(g.flags) && data.Read(g.wrapMode) && data.Read(g.x) && data.Read(g.y) && data.Read(g.width) &&
        data.Read(g.height) && data.Read(g.startColor) && data.Read(g.endColor) && data.Skip(8)))
    return false;
  // A rectangle that cannot be measured gives no ramp: the brush is
  // unusable, as for a transform that cannot be written.
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.width) || !std::isfinite(g.height) ||
      !std::isfinite(g.x + g.width) || !std::isfinite(g.y + g.height))
    return false;
  g.hasTransform = (g.flags & 0x02) != 0;
  if (!g.hasTransform) return true;
  for (float& v : g.transform)
    if (!data.Read(v)) return false;
  // A transform that cannot be written is no transform.
  const Matrix m{g.transform[0], g.transform[1], g.transform[2], g.transform[3], g.transform[4], g.transform[5]};
  if (!IsUsable(m)) return false;
  return true;
}

void EmfPlusPicture::WritePathAndFill(PathHolder& path) {
  // No painting operator without a path: an empty or refused shape paints
  // nothing.
  if (canvas_.WriteGdiplusPath(path.get(), canvas_.content())) AppendOp(canvas_.content(), FillOperator());
}

void EmfPlusPicture::FillWithColor(uint32_t argb, PathHolder& path) {
  std::string& out = canvas_.content();
  AppendOp(out, "q");
  AppendFillColourArgb(out, argb);
  canvas_.SelectAlphaState(argb >> 24);
  WritePathAndFill(path);
  AppendOp(out, "Q");
}

void EmfPlusPicture::FillWithBrush(uint32_t brushId, PathHolder& path) {
  std::string& out = canvas_.content();
  const emfplus::Object* brush = objects_.Find(brushId, emfplus::kObjectBrush);
  EmfPlusReader data(brush != nullptr ? std::span<const uint8_t>(brush->data) : std::span<const uint8_t>());
  uint32_t version = 0, type = 0;
  AppendOp(out, "q");
  if (brush == nullptr || !data.Read(version) || !data.Read(type)) {
    AppendOp(out, {1, 1, 1}, "rg");
    WritePathAndFill(path);
    AppendOp(out, "Q");
    return;
  }
  uint32_t colour = 0;
  emfplus::LinearGradientData gradient;
  if (type == kSolidBrush && data.Read(colour)) {
    AppendFillColourArgb(out, colour);
    canvas_.SelectAlphaState(colour >> 24);
    WritePathAndFill(path);
  } else if (type == kLinearGradientBrush && emfplus::ReadLinearGradient(data, gradient)) {
    if (canvas_.WriteGdiplusPath(path.get(), out)) {
      AppendOp(out, state_.fillMode == 1 ? "W n" : "W* n");
      FillLinearGradient(gradient, path);
    }
  } else {
    AppendOp(out, {0, 0, 0}, "rg");
    WritePathAndFill(path);
  }
  AppendOp(out, "Q");
}

bool EmfPlusPicture::ApplyPen(const emfplus::Object& pen, emfplus::LinearGradientData& gradient,
                              emfplus::PenSize& size) {
  std::string& out = canvas_.content();
  EmfPlusReader data(pen.data);
  uint32_t version = 0, type = 0, flags = 0, unit = 0;
  float width = 0;
  size = {};
  if (!(data.Read(version) && data.Read(type) && data.Read(flags) && data.Read(unit) && data.Read(width))) {
    canvas_.SelectAlphaState(255);
    return false;
  }
  width = UsableWidth(width);
  size.width = width;
  // The width is taken in twips whatever the unit.
  AppendLineWidth(out, width);
  bool readable = true;
  if (flags != 0) {
    if ((flags & (kStartCap | kEndCap)) == 0) AppendLineCap(out, 0);
    uint32_t skip = 0, join = 0, style = 0;
    float miter = 0;
    bool hasJoin = false, hasMiter = false, hasStyle = false;
    readable = ((flags & kTransform) == 0 || data.Skip(24)) && ((flags & kStartCap) == 0 || data.Read(skip)) &&
               ((flags & kEndCap) == 0 || data.Read(skip)) && ((flags & kJoin) == 0 || (hasJoin = data.Read(join))) &&
               ((flags & kMiterLimit) == 0 || (hasMiter = data.Read(miter))) &&
               ((flags & kLineStyle) == 0 || (hasStyle = data.Read(style)));
    if (!hasJoin || join == 0 || join == 3) AppendLineJoin(out, 0);
    else if (join == 1) AppendLineJoin(out, 2);
    else if (join == 2) AppendLineJoin(out, 1);
    // A limit below one is one; one that cannot be measured leaves the
    // limit in force.
    if (hasMiter && std::isfinite(miter)) {
      size.miterLimit = std::max(miter, 1.0f);
      AppendOp(out, {size.miterLimit}, "M");
    }
    WriteEmfPlusDash(hasStyle ? style : 0, std::max(width, kThinnestDashPen), out);
    // The rest of the optional data, each part by its size, up to the brush.
    const auto counted = [&](uint64_t itemSize) {
      uint32_t count = 0;
      return data.Read(count) && data.Holds(count, itemSize) && data.Skip(uint64_t{count} * itemSize);
    };
    readable = readable && ((flags & kDashedLineCap) == 0 || data.Skip(4)) && ((flags & kDashOffset) == 0 || data.Skip(4)) &&
               ((flags & kDashedLine) == 0 || counted(4)) && ((flags & kAlignment) == 0 || data.Skip(4)) &&
               ((flags & kCompoundLine) == 0 || counted(4)) && ((flags & kCustomStartCap) == 0 || counted(1)) &&
               ((flags & kCustomEndCap) == 0 || counted(1));
  }
  uint32_t alpha = 255, brushVersion = 0, brushType = 0, colour = 0;
  bool isGradient = false;
  if (readable && data.Read(brushVersion) && data.Read(brushType)) {
    if (brushType == kSolidBrush && data.Read(colour)) {
      AppendStrokeColourArgb(out, colour);
      alpha = colour >> 24;
    } else if (brushType == kLinearGradientBrush) {
      isGradient = emfplus::ReadLinearGradient(data, gradient);
    }
  }
  canvas_.SelectAlphaState(alpha);
  return isGradient;
}

void EmfPlusPicture::Stroke(uint32_t penId, bool closed, PathHolder& path) {
  std::string& out = canvas_.content();
  const char* paint = closed ? "s" : "S";
  const emfplus::Object* pen = objects_.Find(penId, emfplus::kObjectPen);
  if (pen == nullptr) {
    AppendOp(out, {0, 0, 0}, "RG");
    AppendOp(out, {0.05}, "w");
  }
  emfplus::LinearGradientData gradient;
  emfplus::PenSize size;
  if (pen != nullptr && ApplyPen(*pen, gradient, size)) {
    StrokeLinearGradient(gradient, size, closed, path);
    return;
  }
  AppendOp(out, "q");
  if (canvas_.WriteGdiplusPath(path.get(), out)) AppendOp(out, paint);
  AppendOp(out, "Q");
}
