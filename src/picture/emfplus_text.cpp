// EMF+ strings and driver strings as filled glyph outlines, laid out by the
// GDI+ layer with the record's font and string format. A glyph of two
// bytes of record becomes hundreds of bytes of outline, so the outlines
// are charged to the export's allowance; text past it is not drawn.
#include <string>
#include <vector>

#include "picture/emfplus_picture.h"

using emfplus::AppendOp;
using emfplus::PathHolder;

namespace {

// What one point of an outline takes in the content (two coordinates and
// its share of the operator).
constexpr uint64_t kBytesPerOutlinePoint = 22;

// Charges the outlines of the path; false when the allowance cannot pay.
bool ChargeOutlines(emfplus::Canvas& canvas, const PathHolder& path) {
  INT points = 0;
  if (GdipGetPointCount(path.get(), &points) != Ok || points <= 0) return true;
  return canvas.Spend(static_cast<uint64_t>(points) * kBytesPerOutlinePoint);
}

struct Font {
  float emSize = 0;
  uint32_t unit = 0;
  int32_t style = 0;
  std::u16string family;

  // The em size in the units the layout takes (points and millimetres as
  // the 96-dpi pixels of the world).
  float EmSize() const {
    if (unit == 3) return emSize * 96.0f / 72.0f;
    if (unit == 6) return emSize * 3.7795277f;
    return emSize;
  }
};

bool ReadFont(const emfplus::Object& object, Font& font) {
  EmfPlusReader data(object.data);
  uint32_t version = 0, reserved = 0, length = 0;
  if (!(data.Read(version) && data.Read(font.emSize) && data.Read(font.unit) && data.Read(font.style) &&
        data.Read(reserved) && data.Read(length) && data.Holds(length, 2)))
    return false;
  // The name is Length characters, up to any terminator inside them.
  for (uint32_t i = 0; i < length; ++i) {
    uint16_t c = 0;
    data.Read(c);
    if (c == 0) break;
    font.family.push_back(static_cast<char16_t>(c));
  }
  return true;
}

// A family handle, deleted with its holder.
class FamilyHolder {
 public:
  explicit FamilyHolder(const std::u16string& name) {
    if (!name.empty() && GdipCreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(name.c_str()), nullptr, &family_) != Ok)
      family_ = nullptr;
  }
  ~FamilyHolder() {
    if (family_ != nullptr) GdipDeleteFontFamily(family_);
  }
  FamilyHolder(const FamilyHolder&) = delete;
  FamilyHolder& operator=(const FamilyHolder&) = delete;
  GpFontFamily* get() const { return family_; }

 private:
  GpFontFamily* family_ = nullptr;
};

class FormatHolder {
 public:
  FormatHolder() = default;
  ~FormatHolder() {
    if (format_ != nullptr) GdipDeleteStringFormat(format_);
  }
  FormatHolder(const FormatHolder&) = delete;
  FormatHolder& operator=(const FormatHolder&) = delete;
  GpStringFormat** out() { return &format_; }
  GpStringFormat* get() const { return format_; }

 private:
  GpStringFormat* format_ = nullptr;
};

// The format of the string-format object; false when it is cut short.
bool ApplyFormat(const emfplus::Object& object, GpStringFormat* format) {
  EmfPlusReader data(object.data);
  uint32_t version = 0, flags = 0, language = 0, align = 0, lineAlign = 0, digitSubstitution = 0, digitLanguage = 0;
  uint32_t trimming = 0;
  int32_t hotkey = 0, tabCount = 0, rangeCount = 0;
  float firstTab = 0, leading = 0, trailing = 0, tracking = 0;
  if (!(data.Read(version) && data.Read(flags) && data.Read(language) && data.Read(align) && data.Read(lineAlign) &&
        data.Read(digitSubstitution) && data.Read(digitLanguage) && data.Read(firstTab) && data.Read(hotkey) &&
        data.Read(leading) && data.Read(trailing) && data.Read(tracking) && data.Read(trimming) &&
        data.Read(tabCount) && data.Read(rangeCount)))
    return false;
  // Values as the record holds them: the setters refuse those outside their
  // enumerations, and the format keeps its defaults.
  GdipSetStringFormatLineAlign(format, static_cast<StringAlignment>(lineAlign));
  GdipSetStringFormatDigitSubstitution(format, static_cast<LANGID>(digitLanguage & 0xFFFF),
                                       static_cast<StringDigitSubstitute>(digitSubstitution));
  GdipSetStringFormatFlags(format, static_cast<INT>(flags));
  GdipSetStringFormatHotkeyPrefix(format, hotkey);
  GdipSetStringFormatAlign(format, static_cast<StringAlignment>(align));
  GdipSetStringFormatTrimming(format, static_cast<StringTrimming>(trimming));
  if (tabCount > 0 && data.Holds(static_cast<uint32_t>(tabCount), 4)) {
    std::vector<REAL> stops(static_cast<size_t>(tabCount));
    for (REAL& stop : stops) data.Read(stop);
    GdipSetStringFormatTabStops(format, firstTab, tabCount, stops.data());
  }
  if (rangeCount > 0 && data.Holds(static_cast<uint32_t>(rangeCount), 8)) {
    std::vector<CharacterRange> ranges(static_cast<size_t>(rangeCount));
    for (CharacterRange& range : ranges) data.Read(range.First) && data.Read(range.Length);
    GdipSetStringFormatMeasurableCharacterRanges(format, rangeCount, ranges.data());
  }
  return true;
}

}  // namespace

void EmfPlusPicture::DrawString(const EmfPlusRecord& record) {
  EmfPlusReader data(record.data);
  uint32_t brush = 0, formatId = 0, length = 0;
  GpRectF rect{};
  if (!(data.Read(brush) && data.Read(formatId) && data.Read(length) && data.Read(rect.X) && data.Read(rect.Y) &&
        data.Read(rect.Width) && data.Read(rect.Height) && data.Holds(length, 2)))
    return;
  const emfplus::Object* fontObject = objects_.Find(record.flags & 0xFF, emfplus::kObjectFont);
  const emfplus::Object* formatObject = objects_.Find(formatId, emfplus::kObjectStringFormat);
  Font font;
  if (fontObject == nullptr || formatObject == nullptr || !ReadFont(*fontObject, font)) return;
  std::vector<WCHAR> text(length);
  for (WCHAR& c : text) {
    uint16_t unit = 0;
    data.Read(unit);
    c = static_cast<WCHAR>(unit);
  }
  std::string& out = canvas_.content();
  AppendOp(out, "q");
  FormatHolder format;
  if (GdipCreateStringFormat(0, 0, format.out()) == Ok) ApplyFormat(*formatObject, format.get());
  FamilyHolder named(font.family);
  FamilyHolder fallback(named.get() == nullptr ? std::u16string(u"Arial") : std::u16string());
  PathHolder path(state_.fillMode);
  path.Record(GdipAddPathString(path.get(), text.data(), static_cast<INT>(length),
                                named.get() != nullptr ? named.get() : fallback.get(), font.style, font.EmSize(),
                                &rect, format.get()));
  if (ChargeOutlines(canvas_, path)) Fill(record.flags, brush, path);
  AppendOp(out, "Q");
}

void EmfPlusPicture::DrawDriverString(const EmfPlusRecord& record) {
  EmfPlusReader data(record.data);
  uint32_t brush = 0, options = 0, matrixPresent = 0, count = 0;
  if (!(data.Read(brush) && data.Read(options) && data.Read(matrixPresent) && data.Read(count))) return;
  // Glyph codes and positions must both be inside the record.
  if (!data.Holds(count, 2 + 8)) return;
  if ((options & 1) == 0) return;  // glyph indices, not characters: not drawn
  const emfplus::Object* fontObject = objects_.Find(record.flags & 0xFF, emfplus::kObjectFont);
  Font font;
  if (fontObject == nullptr || !ReadFont(*fontObject, font)) return;
  std::vector<uint16_t> codes(count);
  for (uint16_t& code : codes) data.Read(code);
  std::vector<GpPointF> positions(count);
  for (GpPointF& p : positions) data.Read(p.X) && data.Read(p.Y);
  emfplus::Matrix matrix;
  const bool hasMatrix = matrixPresent == 1 && data.Read(matrix.m11) && data.Read(matrix.m12) && data.Read(matrix.m21) &&
                         data.Read(matrix.m22) && data.Read(matrix.dx) && data.Read(matrix.dy) &&
                         emfplus::IsUsable(matrix);
  FamilyHolder family(font.family);
  const float em = font.EmSize();
  float descent = 0;
  UINT16 cellDescent = 0, emHeight = 0;
  if (family.get() != nullptr && GdipGetCellDescent(family.get(), font.style, &cellDescent) == Ok &&
      GdipGetEmHeight(family.get(), font.style, &emHeight) == Ok && emHeight != 0)
    descent = static_cast<float>(cellDescent) / static_cast<float>(emHeight) * em;
  const bool vertical = (options & 2) != 0;
  FormatHolder typographic, format;
  if (GdipStringFormatGetGenericTypographic(typographic.out()) == Ok &&
      GdipCloneStringFormat(typographic.get(), format.out()) == Ok) {
    GdipSetStringFormatLineAlign(format.get(), vertical ? StringAlignmentCenter : StringAlignmentFar);
    if (vertical) {
      INT flags = 0;
      GdipGetStringFormatFlags(format.get(), &flags);
      GdipSetStringFormatFlags(format.get(), flags | StringFormatFlagsDirectionVertical);
    }
  }
  std::string& out = canvas_.content();
  const GpRectF layout{0, vertical ? 0 : descent, 0, 0};
  for (uint32_t i = 0; i < count; ++i) {
    AppendOp(out, "q");
    AppendOp(out, {1, 0, 0, 1, positions[i].X / 20.0, positions[i].Y / 20.0}, "cm");
    PathHolder path(state_.fillMode);
    const WCHAR character = static_cast<WCHAR>(codes[i]);
    if (family.get() != nullptr)
      path.Record(GdipAddPathString(path.get(), &character, 1, family.get(), font.style, em, &layout, format.get()));
    if (hasMatrix) AppendTransform(out, matrix);
    const bool charged = ChargeOutlines(canvas_, path);
    if (charged) Fill(record.flags, brush, path);
    AppendOp(out, "Q");
    if (!charged) return;  // the allowance is spent: the rest is not laid out
  }
}
