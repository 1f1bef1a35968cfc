// Text added to a path as glyph outlines: the string is broken into lines
// (line breaks, and word wrap inside a layout rectangle of some width),
// each line is placed by the format's alignments, and every glyph's
// contours become closed figures (quadratic pieces raised to cubics).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gdiplus/calls.h"
#include "gdiplus/family_faces.h"
#include "gdiplus/figure_builder.h"

namespace zq::platform {
namespace {

// Strings longer than this are refused rather than laid out.
constexpr size_t kMaxStringLength = size_t{1} << 20;
// Em sizes beyond this are not text any more.
constexpr double kMaxEmSize = 1e7;

struct Glyph {
  uint32_t code;
  uint32_t index;
  double advance;  // in world units
};

using Line = std::vector<Glyph>;

double Width(const Line& line, size_t from, size_t to) {
  double width = 0;
  for (size_t i = from; i < to; ++i) width += line[i].advance;
  return width;
}

// Code points of the string, with the hotkey prefix applied: under Show and
// Hide a single '&' marks the next character and is dropped, "&&" is '&'.
std::vector<uint32_t> CodePoints(const WCHAR* text, size_t length, INT hotkeyPrefix) {
  std::vector<uint32_t> codes;
  codes.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    uint32_t code = text[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    }
    if (code == '&' && hotkeyPrefix != HotkeyPrefixNone) {
      if (i + 1 < length && text[i + 1] == '&') ++i;
      else continue;
    }
    codes.push_back(code);
  }
  return codes;
}

class Layout {
 public:
  Layout(std::shared_ptr<FontFace> face, double emSize, const GpStringFormat& format, GpRectF rect)
      : face_(std::move(face)), format_(format), rect_(rect), scale_(emSize / face_->values().unitsPerEm) {
    const FaceValues& v = face_->values();
    ascent_ = v.winAscent * scale_;
    descent_ = v.winDescent * scale_;
    lineHeight_ = (v.winAscent + v.winDescent + std::max<int>(v.lineGap, 0)) * scale_;
    // Layouts other than the typographic one keep a sixth of an em free on
    // either side.
    padding_ = format.typographic ? 0 : emSize / 6;
    vertical_ = (format.flags & StringFormatFlagsDirectionVertical) != 0;
    double stop = format.firstTabOffset;
    for (REAL step : format.tabStops) {
      stop += step;
      stops_.push_back(stop);
      reach_.push_back(reach_.empty() ? stop : std::max(reach_.back(), stop));
    }
  }

  // Each line's width is kept as it grows, so a tab costs no more than
  // any other character.
  std::vector<Line> Break(const std::vector<uint32_t>& codes) const {
    std::vector<Line> lines(1);
    double width = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
      const uint32_t code = codes[i];
      if (code == '\r' || code == '\n') {
        if (code == '\r' && i + 1 < codes.size() && codes[i + 1] == '\n') ++i;
        lines.emplace_back();
        width = 0;
        continue;
      }
      const uint32_t glyph = face_->GlyphFor(code == '\t' ? ' ' : code);
      double advance = face_->AdvanceOf(glyph) * scale_;
      if (code == '\t') advance = TabAdvance(width, advance);
      lines.back().push_back({code, glyph, advance});
      width += advance;
    }
    return Wrap(std::move(lines));
  }

  // Adds every line's outlines to the builder.
  void Place(const std::vector<Line>& lines, FigureBuilder& out, int style) const {
    const double extent = static_cast<double>(lines.size() - 1) * lineHeight_ + ascent_ + descent_;
    const double across = vertical_ ? rect_.Width : rect_.Height;
    const double start = vertical_ ? rect_.X : rect_.Y;
    double top = start;
    if (format_.lineAlign == StringAlignmentCenter) top = start + (across - extent) / 2;
    if (format_.lineAlign == StringAlignmentFar) top = start + across - extent;
    for (size_t i = 0; i < lines.size(); ++i) {
      const double baseline = top + (vertical_ ? descent_ : ascent_) + static_cast<double>(i) * lineHeight_;
      PlaceLine(lines[i], baseline, out, style);
    }
  }

 private:
  double Available() const { return (vertical_ ? rect_.Height : rect_.Width) - 2 * padding_; }

  double TabAdvance(double x, double space) const {
    // The first stop past x: stops_[i] is the i-th stop, reach_[i] the
    // furthest of the first i + 1, so the first reach past x is that stop.
    const auto past = std::upper_bound(reach_.begin(), reach_.end(), x);
    if (past != reach_.end()) return stops_[static_cast<size_t>(past - reach_.begin())] - x;
    // Past the last stop (or with none) a tab is as wide as a space.
    return space;
  }

  // Every piece is measured once from its start: advances are never
  // negative, so the rest fits exactly when the measure reaches the end.
  std::vector<Line> Wrap(std::vector<Line> lines) const {
    const double available = Available();
    if ((format_.flags & StringFormatFlagsNoWrap) != 0 || (vertical_ ? rect_.Height : rect_.Width) <= 0) return lines;
    std::vector<Line> wrapped;
    for (Line& line : lines) {
      size_t begin = 0;
      while (begin < line.size()) {
        // Break after the last space that leaves the rest fitting; a word
        // wider than the line breaks where it overflows.
        double width = 0;
        size_t fit = begin, lastSpace = begin;
        while (fit < line.size() && width + line[fit].advance <= available) {
          width += line[fit].advance;
          if (line[fit].code == ' ') lastSpace = fit + 1;
          ++fit;
        }
        if (fit == line.size()) break;
        size_t end = lastSpace > begin ? lastSpace : std::max(fit, begin + 1);
        wrapped.emplace_back(line.begin() + static_cast<std::ptrdiff_t>(begin), line.begin() + static_cast<std::ptrdiff_t>(end));
        while (end < line.size() && line[end].code == ' ') ++end;
        begin = end;
      }
      wrapped.emplace_back(line.begin() + static_cast<std::ptrdiff_t>(begin), line.end());
    }
    return wrapped;
  }

  void PlaceLine(const Line& line, double baseline, FigureBuilder& out, int style) const {
    const double width = Width(line, 0, line.size());
    const double origin = vertical_ ? rect_.Y : rect_.X;
    const double length = vertical_ ? rect_.Height : rect_.Width;
    StringAlignment align = format_.align;
    if ((format_.flags & StringFormatFlagsDirectionRightToLeft) != 0 && align != StringAlignmentCenter)
      align = align == StringAlignmentNear ? StringAlignmentFar : StringAlignmentNear;
    double pen = origin + padding_;
    if (align == StringAlignmentCenter) pen = length > 0 ? origin + (length - width) / 2 : origin - width / 2;
    if (align == StringAlignmentFar) pen = length > 0 ? origin + length - padding_ - width : origin - padding_ - width;
    const double lineStart = pen;
    for (const Glyph& glyph : line) {
      // Past the cap the commit fails anyway: stop staging.
      if (out.size() > kMaxPathPoints) return;
      if (glyph.code != ' ' && glyph.code != '\t') AddGlyph(glyph.index, pen, baseline, out);
      pen += glyph.advance;
    }
    const FaceValues& v = face_->values();
    const double thickness = std::max<double>(v.underlineThickness, 1) * scale_;
    if ((style & FontStyleUnderline) != 0) AddBar(lineStart, pen, baseline - v.underlinePosition * scale_, thickness, out);
    if ((style & FontStyleStrikeout) != 0)
      AddBar(lineStart, pen, baseline - v.strikeoutPosition * scale_, std::max<double>(v.strikeoutSize, 1) * scale_, out);
  }

  // A point of the glyph (font units, y up) at the pen position.
  GpPointF Map(double pen, double baseline, FT_Pos fx, FT_Pos fy) const {
    const double x = static_cast<double>(fx) * scale_, y = static_cast<double>(fy) * scale_;
    // Vertical lines run down the page with the glyphs turned a quarter
    // clockwise: their tops face the following column.
    if (vertical_) return {static_cast<REAL>(baseline + y), static_cast<REAL>(pen + x)};
    return {static_cast<REAL>(pen + x), static_cast<REAL>(baseline - y)};
  }

  void AddBar(double from, double to, double centre, double thickness, FigureBuilder& out) const {
    if (to <= from) return;
    const double half = thickness / 2;
    const auto at = [&](double along, double offset) {
      return vertical_ ? GpPointF{static_cast<REAL>(centre + offset), static_cast<REAL>(along)}
                       : GpPointF{static_cast<REAL>(along), static_cast<REAL>(centre + offset)};
    };
    out.Start(at(from, -half));
    out.Line(at(to, -half));
    out.Line(at(to, half));
    out.Line(at(from, half));
    out.Close();
  }

  struct Walk {
    const Layout* layout;
    FigureBuilder* out;
    double pen, baseline;
    FT_Vector last{};
    bool open = false;
  };

  static int MoveTo(const FT_Vector* to, void* user) {
    Walk& w = *static_cast<Walk*>(user);
    if (w.open) w.out->Close();
    w.out->Start(w.layout->Map(w.pen, w.baseline, to->x, to->y));
    w.last = *to;
    w.open = true;
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user) {
    Walk& w = *static_cast<Walk*>(user);
    w.out->Line(w.layout->Map(w.pen, w.baseline, to->x, to->y));
    w.last = *to;
    return 0;
  }
  static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    Walk& w = *static_cast<Walk*>(user);
    // A quadratic piece raised to a cubic: its controls two thirds of the
    // way from each end to the quadratic control.
    const auto third = [&](const FT_Vector& from) {
      return FT_Vector{from.x + (2 * (control->x - from.x)) / 3, from.y + (2 * (control->y - from.y)) / 3};
    };
    const FT_Vector c1 = third(w.last), c2 = third(*to);
    w.out->Bezier(w.layout->Map(w.pen, w.baseline, c1.x, c1.y), w.layout->Map(w.pen, w.baseline, c2.x, c2.y),
                  w.layout->Map(w.pen, w.baseline, to->x, to->y));
    w.last = *to;
    return 0;
  }
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Walk& w = *static_cast<Walk*>(user);
    w.out->Bezier(w.layout->Map(w.pen, w.baseline, c1->x, c1->y), w.layout->Map(w.pen, w.baseline, c2->x, c2->y),
                  w.layout->Map(w.pen, w.baseline, to->x, to->y));
    w.last = *to;
    return 0;
  }

  void AddGlyph(uint32_t index, double pen, double baseline, FigureBuilder& out) const {
    WithOutlineFace(face_, [&](FT_Face ft) {
      if (FT_Load_Glyph(ft, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return;
      if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
      FT_Outline_Funcs funcs{};
      funcs.move_to = MoveTo;
      funcs.line_to = LineTo;
      funcs.conic_to = ConicTo;
      funcs.cubic_to = CubicTo;
      Walk walk{this, &out, pen, baseline};
      FT_Outline_Decompose(&ft->glyph->outline, &funcs, &walk);
      if (walk.open) out.Close();
    });
  }

 private:
  std::shared_ptr<FontFace> face_;
  const GpStringFormat& format_;
  GpRectF rect_;
  double scale_;
  double ascent_ = 0, descent_ = 0, lineHeight_ = 0, padding_ = 0;
  bool vertical_ = false;
  std::vector<double> stops_, reach_;
};

bool UsableRect(const GpRectF& r) {
  return IsFinite(r.X) && IsFinite(r.Y) && IsFinite(r.Width) && IsFinite(r.Height) && std::fabs(r.X) < 1e30f &&
         std::fabs(r.Y) < 1e30f && std::fabs(r.Width) < 1e30f && std::fabs(r.Height) < 1e30f;
}

}  // namespace
}  // namespace zq::platform

extern "C" {

GpStatus GdipAddPathString(GpPath* path, const WCHAR* string, INT length, const GpFontFamily* family, INT style,
                           REAL emSize, const GpRectF* layoutRect, const GpStringFormat* format) {
  using namespace zq::platform;
  if (string == nullptr || layoutRect == nullptr || length < -1 || !IsFinite(emSize) || emSize <= 0 ||
      emSize > kMaxEmSize || !UsableRect(*layoutRect))
    return InvalidParameter;
  size_t count = static_cast<size_t>(length);
  if (length == -1) {
    count = 0;
    while (count <= kMaxStringLength && string[count] != 0) ++count;
  }
  if (count > kMaxStringLength) return ValueOverflow;
  GdiplusObjects& objects = GdiplusObjects::Instance();
  GdiplusObjects::Lock lock = objects.Acquire();
  GpPath* target = objects.Find(lock, path);
  GpFontFamily* fontFamily = objects.Find(lock, family);
  if (target == nullptr || fontFamily == nullptr) return InvalidParameter;
  const GpStringFormat defaults;
  const GpStringFormat* layoutFormat = &defaults;
  if (format != nullptr) {
    layoutFormat = objects.Find(lock, format);
    if (layoutFormat == nullptr) return InvalidParameter;
  }
  try {
    const std::shared_ptr<FontFace> face = FaceOf(fontFamily->name, style);
    if (face == nullptr || face->values().unitsPerEm == 0) return FontStyleNotFound;
    Layout layout(face, emSize, *layoutFormat, *layoutRect);
    std::vector<Line> lines;
    {
      std::lock_guard<std::recursive_mutex> fontLock(FamilyFontLock());
      lines = layout.Break(CodePoints(string, count, layoutFormat->hotkeyPrefix));
    }
    FigureBuilder builder(*target);
    builder.Close();  // the string's figures stand on their own
    layout.Place(lines, builder, style);
    return builder.Commit();
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
}

}  // extern "C"
