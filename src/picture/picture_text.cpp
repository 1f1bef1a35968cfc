// Text of pictures: EMR_EXTTEXTOUTW drawn as filled glyph outlines (never as
// PDF text), through the font selected into the scratch context.
#include <cstring>
#include <vector>

#include "page/emf_record.h"
#include "picture/picture_converter.h"
#include "picture/picture_objects.h"
#include "picture/picture_operators.h"

namespace {

// Of EMR_EXTTEXTOUTW: the EMRTEXT part.
constexpr uint32_t kReference = 36;
constexpr uint32_t kCharCount = 44;
constexpr uint32_t kStringOffset = 48;
constexpr uint32_t kOptions = 52;
constexpr uint32_t kRectangle = 56;
constexpr uint32_t kAdvanceOffset = 72;
// The box an opaque background adds before the outlines.
constexpr int64_t kBackgroundPoints = 4;

}  // namespace

void PictureConverter::DrawText(const EmfRecord& record) {
  const uint64_t count = record.U32(kCharCount);
  const uint32_t options = record.U32(kOptions);
  const uint64_t stringAt = record.U32(kStringOffset);
  if (count > kMaxRecordPoints || !record.Holds(stringAt, count * 2)) return;
  std::vector<WCHAR> text(count);
  if (count != 0) std::memcpy(text.data(), record.bytes() + stringAt, count * 2);
  // The advances: one per character, two with ETO_PDY; none when absent.
  std::vector<INT> advances;
  const uint64_t advanceAt = record.U32(kAdvanceOffset);
  if (advanceAt != 0 && count != 0) {
    const uint64_t perCharacter = (options & ETO_PDY) ? 2 : 1;
    if (!record.Holds(advanceAt, count * perCharacter * 4)) return;
    advances.resize(count * perCharacter);
    std::memcpy(advances.data(), record.bytes() + advanceAt, advances.size() * 4);
  }
  const TwipsRect box = record.Rect(kRectangle);
  const RECT rect{box.left, box.top, box.right, box.bottom};

  const bool bracket = state_.inPathBracket;
  if (!bracket) ::BeginPath(dc_);
  ::ExtTextOutW(dc_, record.I32(kReference), record.I32(kReference + 4), options, &rect, text.data(),
                static_cast<UINT>(count), advances.empty() ? nullptr : advances.data());
  if (bracket) return;  // the outlines join the open path
  ::EndPath(dc_);
  const GdiPathPoints path = ReadGdiPath();
  ::AbortPath(dc_);

  // The colour comes before each path, so nothing stands between a path and
  // its fill; glyph outlines always fill under the winding rule.
  AppendOperator(content_, "q");
  // Text is drawn in its colour at full opacity, whatever the brush left.
  SelectOpaqueState(*this);
  int64_t first = 0;
  if (::GetBkMode(dc_) == OPAQUE) {
    AppendFillColour(content_, state_.backgroundColour);
    if (WritePathPoints(content_, path, 0, kBackgroundPoints)) AppendOperator(content_, "f");
    first = kBackgroundPoints;
  }
  if (first < static_cast<int64_t>(path.points.size())) {
    AppendFillColour(content_, state_.textColour);
    if (WritePathPoints(content_, path, first, INT64_MAX)) AppendOperator(content_, "f");
  }
  AppendOperator(content_, "Q");
}
