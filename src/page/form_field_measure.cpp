// Measuring a check box or a choice: a field too narrow for its glyphs or
// its widest item is widened, and a choice gets room for its list button.
#include <algorithm>

#include "core/pdf_exporter.h"
#include "platform/gdi.h"

namespace {

using namespace form_field;

constexpr int32_t kMinimumDpi = 96;
constexpr int32_t kCheckBoxMargin = 15;
constexpr int32_t kChoiceMargin = 30;
constexpr int32_t kListButton = 300;

// The screen context with the field's font selected and a mapping in which
// the font's twips come out as twips; everything is put back on the way out.
class MeasureContext {
 public:
  explicit MeasureContext(const LOGFONTW& font) {
    dc_ = GetDC(nullptr);
    if (dc_ == nullptr) return;
    font_ = CreateFontIndirectW(&font);
    if (font_ != nullptr) previousFont_ = SelectObject(dc_, font_);
    const int dpiX = std::max(GetDeviceCaps(dc_, LOGPIXELSX), kMinimumDpi);
    const int dpiY = std::max(GetDeviceCaps(dc_, LOGPIXELSY), kMinimumDpi);
    extentsSet_ = SetWindowExtEx(dc_, kMinimumDpi, kMinimumDpi, &window_) != 0;
    if (extentsSet_) SetViewportExtEx(dc_, dpiX, dpiY, &viewport_);
  }
  ~MeasureContext() {
    if (dc_ == nullptr) return;
    if (extentsSet_) {
      SetWindowExtEx(dc_, window_.cx, window_.cy, nullptr);
      SetViewportExtEx(dc_, viewport_.cx, viewport_.cy, nullptr);
    }
    if (font_ != nullptr) {
      if (previousFont_ != nullptr) SelectObject(dc_, previousFont_);
      DeleteObject(font_);
    }
    ReleaseDC(nullptr, dc_);
  }
  MeasureContext(const MeasureContext&) = delete;
  MeasureContext& operator=(const MeasureContext&) = delete;

  int32_t Width(const char16_t* text, size_t n) const {
    if (dc_ == nullptr || font_ == nullptr || n == 0 || n > INT32_MAX) return 0;
    SIZE size{};
    if (!GetTextExtentPoint32W(dc_, text, static_cast<int>(n), &size)) return 0;
    return std::max<int32_t>(size.cx, 0);
  }

 private:
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ previousFont_ = nullptr;
  SIZE window_{}, viewport_{};
  bool extentsSet_ = false;
};

}  // namespace

int32_t PdfExporter::MeasureField(const LOGFONTW& font, bool onlyListed) {
  FormFieldState& f = field_;
  if (f.type != kCheckBox && f.type != kChoice) return -1;
  const MeasureContext context(font);
  int32_t width = 0, margin = 0, extra = 0, selected = -1;
  if (f.type == kCheckBox) {
    if (f.onGlyph != 0) width = context.Width(&f.onGlyph, 1);
    if (f.offGlyph != 0) width = std::max(width, context.Width(&f.offGlyph, 1));
    margin = kCheckBoxMargin;
  } else {
    for (const std::u16string& item : f.items) width = std::max(width, context.Width(item.data(), item.size()));
    if (!f.items.empty()) margin = kChoiceMargin;
    if (!f.text.empty()) {
      const auto match = std::find(f.items.begin(), f.items.end(), f.text);
      if (match != f.items.end()) selected = static_cast<int32_t>(match - f.items.begin());
    }
    extra = kListButton;
    if (onlyListed) {
      if (selected < 0) {
        f.text.clear();
        f.codes.clear();
      }
      if (f.items.empty()) extra = 0;
    }
  }
  const bool widen = int64_t{f.rect[2]} - f.rect[0] < width;
  if (widen) f.rect[2] = ClampToInt32(int64_t{f.rect[0]} + width + margin);
  if (widen || extra != 0) {
    f.rect[2] = ClampToInt32(int64_t{f.rect[2]} + extra);
    engine_.box.right = f.rect[2];
    engine_.boxWidth = ClampToInt32(int64_t{f.rect[2]} - f.rect[0]);
    const PageRecord* page = CurrentPage();
    const int64_t left = page != nullptr ? page->box[0] : 0;
    f.pageRect[2] = ClampToInt32(int64_t{f.rect[2]} - left);
  }
  return selected;
}
