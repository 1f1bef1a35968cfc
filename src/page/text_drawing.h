// Text drawing's own state and helpers: the font resource counter, the
// fields of the text records it reads, and the rectangles of synthetic
// underline, strikeout and the link area of a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

class PdfFont;

namespace text_record {
// EMR_EXTTEXTOUTW / EMR_EXTTEXTOUTA fields.
constexpr size_t kBoundsAt = 8;
constexpr size_t kReferenceAt = 36;
constexpr size_t kNCharsAt = 44;
constexpr size_t kOffStringAt = 48;
constexpr size_t kOptionsAt = 52;
constexpr size_t kRectAt = 56;
constexpr size_t kOffDxAt = 72;
constexpr size_t kFixedSize = 76;
constexpr uint32_t kOpaque = 0x2;
constexpr uint32_t kPdy = 0x2000;
// EMR_EXTCREATEFONTINDIRECTW fields.
constexpr size_t kIhFontAt = 8;
constexpr size_t kUnderlineAt = 12 + 21;
constexpr size_t kStrikeOutAt = 12 + 22;
}  // namespace text_record

struct TextDrawingState {
  uint32_t fontResources = 0;  // the last "/F" number given
};

// A band between two baselines-relative positions (twips, y downwards).
struct TextBand {
  int32_t top = 0;
  int32_t bottom = 0;
};

// For a run of em size `em` (twips) on the baseline `y`; empty when the
// font has no usable metric or switches the decoration off.
std::optional<TextBand> UnderlineBand(const PdfFont& font, int32_t y, int32_t em);
std::optional<TextBand> StrikeoutBand(const PdfFont& font, int32_t y, int32_t em);
TextBand LinkBand(const PdfFont& font, int32_t y, int32_t em);
