// A selected pen or brush becomes stroke or fill state at once: colour,
// width, cap, join and dash for a pen; colour and opacity for a brush, each
// with the picture's alpha graphics state.
#include "picture/picture_objects.h"

#include <algorithm>

#include "core/pdf_exporter.h"
#include "page/emf_record.h"
#include "page/pattern_colours.h"
#include "picture/picture_converter.h"
#include "picture/picture_operators.h"
#include "picture/stroke_operators.h"

namespace {

// EMR_CREATEBRUSHINDIRECT.
constexpr uint32_t kBrushStyle = 12;
constexpr uint32_t kBrushColour = 16;
constexpr uint32_t kBrushHatch = 20;
constexpr uint32_t kSolid = 0;    // BS_SOLID
constexpr uint32_t kHatched = 2;  // BS_HATCHED
// EMR_CREATEPEN.
constexpr uint32_t kPenStyle = 12;
constexpr uint32_t kPenWidth = 16;
constexpr uint32_t kPenColour = 24;
// EMR_EXTCREATEPEN.
constexpr uint32_t kExtPenStyle = 28;
constexpr uint32_t kExtPenWidth = 32;
constexpr uint32_t kExtBrushStyle = 36;
constexpr uint32_t kExtPenColour = 40;
constexpr uint32_t kPenTypeMask = 0xF0000;
constexpr uint32_t kCosmetic = 0x00000;
constexpr uint32_t kGeometric = 0x10000;

constexpr uint32_t kStockColours[5] = {0x00FFFFFF, 0x00C0C0C0, 0x00808080, 0x00404040, 0};
constexpr uint32_t kOpaque = 255;

bool IsStock(uint32_t handle) { return (handle & stock::kBit) != 0; }
uint32_t StockIndex(uint32_t handle) { return handle & ~stock::kBit; }

void ApplyBrush(PictureConverter& picture) {
  PictureState& state = picture.state();
  const uint32_t handle = state.brush;
  std::optional<uint32_t> colour;
  uint32_t alpha = kOpaque;
  if (IsStock(handle)) {
    if (StockIndex(handle) < 5) colour = kStockColours[StockIndex(handle)];
  } else {
    const uint8_t* bytes = picture.objects().Find(handle);
    if (bytes == nullptr) return;
    const EmfRecord record(bytes);
    switch (record.type()) {
      case emr::kCreateBrushIndirect: {
        const uint32_t style = record.U32(kBrushStyle);
        const uint32_t hatch = record.U32(kBrushHatch);
        // The hatch lines themselves are not drawn: the area takes the
        // colour the hatch style names.
        if (style == kSolid || (style == kHatched && hatch <= 7)) {
          colour = record.U32(kBrushColour);
        } else if (style == kHatched && hatch <= 9) {
          colour = state.textColour;
        } else if (style == kHatched && hatch <= 11) {
          colour = state.backgroundColour;
        }
        break;
      }
      case emr::kCreateMonoBrush: colour = 0x00FFFFFF; break;
      case emr::kCreateDibPatternBrushPt: {
        const PatternPaint pattern = picture.objects().PatternOf(handle);
        if (pattern.colours) {
          // A pattern of colours paints opaque in their mean colour (or,
          // when that cannot be read, in the fill colour it finds).
          colour = pattern.meanColour;
          break;
        }
        // A 1-bit pattern keeps the fill colour and changes only its
        // opacity; a pattern whose bitmap lies outside its record paints
        // opaque.
        alpha = pattern.density ? static_cast<uint32_t>(std::clamp<int16_t>(*pattern.density, 0, 255)) : kOpaque;
        break;
      }
      default: return;
    }
  }
  if (colour) AppendFillColour(picture.content(), *colour);
  SelectAlphaState(picture, alpha);
  state.currentAlpha = static_cast<uint16_t>(alpha);
}

void ApplyStrokeStyle(std::string& content, uint32_t style, float width) {
  const bool dashed = WritePenDash(style, width, content);
  const std::optional<int32_t> cap = dashed ? 0 : CapFromPenStyle(style);
  if (cap) AppendLineCap(content, *cap);
  if (const std::optional<int32_t> join = JoinFromPenStyle(style)) AppendLineJoin(content, *join);
}

void ApplyPen(PictureConverter& picture) {
  PictureState& state = picture.state();
  std::string& content = picture.content();
  const uint32_t handle = state.pen;
  if (handle == stock::kWhitePen || handle == stock::kBlackPen) {
    AppendStrokeColour(content, handle == stock::kWhitePen ? 0x00FFFFFF : 0);
    AppendLineWidth(content, 1);
    // Solid, as a created PS_SOLID pen: no dash of an earlier pen survives.
    ApplyStrokeStyle(content, 0, 1);
  } else if (!IsStock(handle)) {
    const uint8_t* bytes = picture.objects().Find(handle);
    if (bytes == nullptr) return;
    const EmfRecord record(bytes);
    if (record.type() == emr::kCreatePen) {
      const uint32_t style = record.U32(kPenStyle);
      const auto width = static_cast<float>(record.I32(kPenWidth));
      AppendStrokeColour(content, record.U32(kPenColour));
      AppendLineWidth(content, width);
      ApplyStrokeStyle(content, style, width);
    } else if (record.type() == emr::kExtCreatePen) {
      const uint32_t style = record.U32(kExtPenStyle);
      const auto width = static_cast<float>(record.U32(kExtPenWidth));
      const uint32_t brushStyle = record.U32(kExtBrushStyle);
      if ((style & kPenTypeMask) == kCosmetic) {
        AppendStrokeColour(content, record.U32(kExtPenColour));
        AppendLineWidth(content, 1);
      } else if ((style & kPenTypeMask) == kGeometric) {
        AppendLineWidth(content, width);
        if (brushStyle == kSolid || brushStyle == kHatched) AppendStrokeColour(content, record.U32(kExtPenColour));
      }
      ApplyStrokeStyle(content, style, width);
    } else {
      return;
    }
  }
  // Strokes are always opaque; the state keeps the brush's fill opacity,
  // so that a pen selected after a pattern brush leaves its fills
  // translucent.
  SelectAlphaState(picture, state.currentAlpha);
}

}  // namespace

void SelectOpaqueState(PictureConverter& picture) {
  if (picture.state().currentAlpha != kOpaque) SelectAlphaState(picture, kOpaque);
}

void SelectAlphaState(PictureConverter& picture, uint32_t alpha) {
  PdfExporter& exporter = picture.exporter();
  // PDF/A-1 allows no transparency: what would be translucent is opaque.
  if (!exporter.TransparencyAllowed()) alpha = kOpaque;
  const uint32_t object = exporter.AlphaStateObject(alpha);
  std::vector<uint32_t>& states = picture.resources().alphaStates;
  auto it = std::find(states.begin(), states.end(), object);
  if (it == states.end()) it = states.insert(states.end(), object);
  AppendAlphaState(picture.content(), 10 + static_cast<uint32_t>(it - states.begin()));
}

void ApplySelectedObject(PictureConverter& picture, uint32_t handle) {
  if (IsStock(handle)) {
    const uint32_t index = StockIndex(handle);
    if (index <= 5 || index == 18) ApplyBrush(picture);
    if ((index >= 6 && index <= 8) || index == 19) ApplyPen(picture);
    return;
  }
  switch (picture.objects().RecordType(handle)) {
    case emr::kCreatePen:
    case emr::kExtCreatePen: ApplyPen(picture); break;
    case emr::kCreateBrushIndirect:
    case emr::kCreateMonoBrush:
    case emr::kCreateDibPatternBrushPt: ApplyBrush(picture); break;
    default: break;
  }
}
