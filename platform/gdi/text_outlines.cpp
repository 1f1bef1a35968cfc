// ExtTextOutW into a path: the selected font's glyph outlines, laid out by
// the font's advances or the caller's (in visual order when the text reads
// right to left anywhere), placed by the text alignment and
// turned by the font's escapement and orientation. The background box of
// OPAQUE mode comes first, underline and strike-out bands last.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "fonts/font_objects.h"
#include "fonts/font_scale.h"
#include "fonts/font_state.h"
#include "gdi/shape_frame.h"
#include "gdi/text_visual_order.h"

namespace {

using zq::platform::DPoint;
using zq::platform::OutlinePoint;
using zq::platform::PathBuilder;
using zq::platform::ShapeFrame;

constexpr double kRadiansPerTenthDegree = 3.14159265358979323846 / 1800;

// The text in the baseline's own frame (x along the baseline, y upwards,
// logical units), from the pen's start before alignment.
struct TextLayout {
  std::vector<OutlinePoint> points;
  DPoint end;  // the pen after the last character
  double ascent = 0, descent = 0;
  double underlineTop = 0, underlineSize = 0;
  double strikeoutTop = 0, strikeoutSize = 0;
  double escapement = 0;  // radians, counterclockwise
  double orientation = 0;
};

DPoint Rotate(DPoint p, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// False with the last error set when the text cannot be laid out.
bool LayOut(HDC dc, UINT options, const WCHAR* text, UINT count, const INT* dx, TextLayout* layout) {
  zq::platform::SelectedFont selected;
  if (!zq::platform::GetSelectedFont(dc, &selected)) return false;
  if (selected.face == nullptr) return zq::platform::Refuse(ERROR_INVALID_HANDLE);
  const zq::platform::FontFace& face = *selected.face;
  const zq::platform::FaceValues& v = face.values();
  const zq::platform::FontScale scale(selected.logfont, v);
  const double sx = scale.XFactor(), sy = scale.YFactor();
  const bool advanced = zq::platform::WithContext(
      dc, false, [](zq::platform::DeviceContext& c) { return c.drawing.graphicsMode == GM_ADVANCED; });
  layout->ascent = v.winAscent * sy;
  layout->descent = v.winDescent * sy;
  layout->underlineTop = v.underlinePosition * sy;
  layout->underlineSize = selected.logfont.lfUnderline ? v.underlineThickness * sy : 0;
  layout->strikeoutTop = v.strikeoutPosition * sy;
  layout->strikeoutSize = selected.logfont.lfStrikeOut ? v.strikeoutSize * sy : 0;
  layout->escapement = selected.logfont.lfEscapement * kRadiansPerTenthDegree;
  // A compatible context turns the characters with the baseline.
  layout->orientation = (advanced ? selected.logfont.lfOrientation : selected.logfont.lfEscapement) * kRadiansPerTenthDegree;
  const double turn = layout->orientation - layout->escapement;

  const bool pairs = (options & ETO_PDY) != 0;
  // Characters are shaped into visual order when the text reads right to
  // left somewhere; glyph indices come in drawing order already.
  std::vector<zq::platform::PlacedGlyph> placed;
  DPoint placedEnd;
  auto order = zq::platform::VisualOrder::kLeftToRight;
  if ((options & ETO_GLYPH_INDEX) == 0) {
    const UINT align =
        zq::platform::WithContext(dc, 0u, [](zq::platform::DeviceContext& c) { return c.drawing.textAlign; });
    const bool rightToLeft = (options & ETO_RTLREADING) != 0 || (align & TA_RTLREADING) != 0;
    order = zq::platform::PlaceInVisualOrder(dc, text, count, dx, pairs, rightToLeft, &placed, &placedEnd);
    if (order == zq::platform::VisualOrder::kFailed) return false;
  }

  std::vector<OutlinePoint> glyph;
  std::lock_guard lock(zq::platform::FontLock());
  // False when the outlines grow past what a path holds.
  const auto addGlyph = [&](uint32_t id, DPoint pen) {
    // A glyph without a readable outline draws nothing but still advances.
    glyph.clear();
    face.AppendOutline(id, 0, 0, zq::platform::Path::kMaxPoints, &glyph);
    for (const OutlinePoint& g : glyph) {
      const DPoint p = Rotate(DPoint{g.x * sx, g.y * sy}, turn);
      layout->points.push_back(OutlinePoint{pen.x + p.x, pen.y + p.y, g.type});
    }
    return layout->points.size() <= zq::platform::Path::kMaxPoints;
  };
  if (order == zq::platform::VisualOrder::kPlaced) {
    for (const zq::platform::PlacedGlyph& p : placed)
      if (!addGlyph(p.glyph, p.origin)) return zq::platform::Refuse(ERROR_NOT_ENOUGH_MEMORY);
    layout->end = placedEnd;
    return true;
  }
  DPoint pen;
  for (UINT i = 0; i < count; ++i) {
    uint32_t code = text[i];
    UINT units = 1;
    if ((options & ETO_GLYPH_INDEX) == 0 && IsHighSurrogate(code) && i + 1 < count && IsLowSurrogate(text[i + 1])) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      units = 2;
    }
    const uint32_t id = (options & ETO_GLYPH_INDEX) != 0 ? code : face.GlyphFor(code);
    if (!addGlyph(id, pen)) return zq::platform::Refuse(ERROR_NOT_ENOUGH_MEMORY);
    if (dx == nullptr) {
      pen.x += scale.X(face.AdvanceOf(id));
    } else {
      // The caller's advances are per UTF-16 unit, in logical units.
      for (size_t k = i; k < size_t{i} + units; ++k) {
        pen.x += pairs ? dx[2 * k] : dx[k];
        if (pairs) pen.y += dx[2 * k + 1];
      }
    }
    i += units - 1;
  }
  layout->end = pen;
  return true;
}

// A closed box in the baseline frame, from x0 to x1 and y0 to y1.
template <class Place>
void AddBand(PathBuilder& builder, const Place& place, double x0, double x1, double y0, double y1) {
  builder.MoveTo(place({x0, y1}));
  builder.LineTo(place({x0, y0}));
  builder.LineTo(place({x1, y0}));
  builder.LineTo(place({x1, y1}));
  builder.CloseFigure();
  builder.EndFigure();
}

}  // namespace

extern "C" {

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT*, const WCHAR* text, UINT count, const INT* dx) {
  if (count > zq::platform::Path::kMaxPoints || (count > 0 && text == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TextLayout layout;
  try {
    if (!LayOut(dc, options, text, count, dx, &layout)) return FALSE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  using Current = std::optional<DPoint>;
  return zq::platform::DrawShape(dc, [&](const ShapeFrame& frame, PathBuilder& builder, Current& current) {
    const UINT align = frame.drawing->textAlign;
    const bool updates = (align & TA_UPDATECP) != 0;
    const DPoint reference = updates ? frame.toLogical.Apply(frame.current) : DPoint{double(x), double(y)};
    const double width = layout.end.x;
    DPoint shift;
    switch (align & TA_CENTER) {
      case TA_RIGHT:
        shift.x = -width;
        break;
      case TA_CENTER:
        shift.x = -width / 2;
        break;
      default:
        break;
    }
    switch (align & TA_BASELINE) {
      case TA_BASELINE:
        break;
      case TA_BOTTOM:
        shift.y = layout.descent;
        break;
      default:
        shift.y = -layout.ascent;
        break;
    }
    // Upright on the device: logical y runs down unless the mapping turns
    // it up; a compatible context also keeps the text left to right.
    const double xs = frame.compatible && frame.pageFlipsX ? -1 : 1;
    const double ys = frame.pageFlipsY ? 1 : -1;
    const auto place = [&](DPoint p) {
      const DPoint r = Rotate(DPoint{p.x + shift.x, p.y + shift.y}, layout.escapement);
      return frame.fromLogical.Apply(DPoint{reference.x + xs * r.x, reference.y + ys * r.y});
    };
    if (frame.drawing->backgroundMode == OPAQUE) AddBand(builder, place, 0, width, -layout.descent, layout.ascent);
    for (size_t i = 0; i < layout.points.size(); ++i) {
      const OutlinePoint& p = layout.points[i];
      const BYTE kind = p.type & ~PT_CLOSEFIGURE;
      if (kind == PT_MOVETO) {
        builder.MoveTo(place({p.x, p.y}));
      } else if (kind == PT_LINETO) {
        builder.LineTo(place({p.x, p.y}));
      } else if (i + 2 < layout.points.size()) {
        const OutlinePoint& q = layout.points[i + 1];
        const OutlinePoint& r = layout.points[i + 2];
        builder.BezierTo(place({p.x, p.y}), place({q.x, q.y}), place({r.x, r.y}));
        i += 2;
      }
      if ((layout.points[i].type & PT_CLOSEFIGURE) != 0) builder.CloseFigure();
    }
    builder.EndFigure();
    if (layout.underlineSize > 0)
      AddBand(builder, place, 0, width, layout.underlineTop - layout.underlineSize, layout.underlineTop);
    if (layout.strikeoutSize > 0)
      AddBand(builder, place, 0, width, layout.strikeoutTop - layout.strikeoutSize, layout.strikeoutTop);
    if (updates) {
      // The position moves past the text in the direction it was drawn.
      const double advance = (align & TA_CENTER) == TA_CENTER ? 0 : (align & TA_CENTER) == TA_RIGHT ? -width : width;
      const DPoint r = Rotate(DPoint{advance, 0}, layout.escapement);
      current = frame.fromLogical.Apply(DPoint{reference.x + xs * r.x, reference.y + ys * r.y});
    }
    return true;
  });
}

}  // extern "C"
