// The raster records that paint areas: BitBlt and StretchBlt with a
// constant or brush colour (and the translucent "destination AND pattern"
// fill), and AlphaBlend, whose source bitmap gives one translucent colour.
#include <optional>

#include "core/pdf_exporter.h"

namespace {

// EMR_BITBLT, EMR_STRETCHBLT and EMR_ALPHABLEND share these offsets.
constexpr uint32_t kBounds = 8;
constexpr uint32_t kXDest = 24;
constexpr uint32_t kYDest = 28;
constexpr uint32_t kCxDest = 32;
constexpr uint32_t kCyDest = 36;
constexpr uint32_t kRop = 40;
constexpr uint32_t kOffBmiSrc = 84;
constexpr uint32_t kCbBmiSrc = 88;
constexpr uint32_t kOffBitsSrc = 92;
constexpr uint32_t kCbBitsSrc = 96;

// The colour a brush record holds at offset 16 (lbColor of a solid brush).
constexpr uint32_t kBrushColour = 16;

constexpr uint32_t kBitmapHeader = 40;
constexpr uint32_t kBitCount = 14;
constexpr uint32_t kCompression = 16;
constexpr uint32_t kSrcAlpha = 1;  // AlphaFormat AC_SRC_ALPHA

TwipsRect Destination(const EmfRecord& record) {
  const int32_t x = record.I32(kXDest);
  const int32_t y = record.I32(kYDest);
  return {x, y, ClampToInt32(int64_t{x} + record.I32(kCxDest)), ClampToInt32(int64_t{y} + record.I32(kCyDest))};
}

uint32_t Bgr(const uint8_t* pixel) {
  return uint32_t{pixel[2]} | uint32_t{pixel[1]} << 8 | uint32_t{pixel[0]} << 16;
}

// Paints the pieces already cut from `rect`: in a level of its own with the
// alpha when one is given, opaque under PDF/A-1, which has no transparency.
void FillPieces(PdfExporter& e, uint32_t colour, const TwipsRect& rect, std::optional<uint32_t> alpha) {
  const bool translucent = alpha.has_value() && e.TransparencyAllowed();
  if (translucent) {
    e.SaveState();
    e.WriteAlphaState(e.UseAlphaState(*alpha));
  }
  e.SetFillColour(colour);
  e.FillRectangle(rect, true);
  if (translucent) e.RestoreState();
}

}  // namespace

bool PdfExporter::TransparencyAllowed() const {
  return (flags_ & ExporterFlags::kPdfAMask) != ExporterFlags::kPdfA1;
}

void PdfExporter::PaintBitBlt(const EmfRecord& record) {
  PaintRasterFill(record.U32(kRop), Destination(record), record.Rect(kBounds));
}

void PdfExporter::PaintRasterFill(uint32_t rasterOp, const TwipsRect& destination, const TwipsRect& bounds) {
  if (!IsIdentityMapping()) return;
  uint32_t colour = kNoColour;
  TwipsRect rect = destination;
  bool translucent = false;
  const uint8_t* brush = engine_.state.brush;
  switch (rasterOp) {
    case rop::kBlackness:
      colour = 0x000000;
      break;
    case rop::kWhiteness:
      colour = 0xFFFFFF;
      break;
    case rop::kPatCopy:
      if (brush != nullptr && EmfRecord(brush).type() == emr::kCreateBrushIndirect)
        colour = EmfRecord(brush).U32(kBrushColour);
      break;
    case rop::kDestAndPattern:
      if (brush != nullptr && EmfRecord(brush).U32(kBrushColour) != kNoColour) {
        colour = EmfRecord(brush).U32(kBrushColour);
        // A pattern of colours is not the host's dots over the solid brush,
        // whose density would read 0: it paints opaque, in its own colour
        // when that can be read.
        translucent = !engine_.colourPattern;
        if (engine_.colourPattern && engine_.patternColour != kNoColour) colour = engine_.patternColour;
        rect = bounds;
      }
      break;
    default:
      break;
  }
  if (SubtractExclusions(rect)) return;
  FillPieces(*this, colour, rect,
             translucent ? std::optional<uint32_t>(static_cast<uint32_t>(engine_.patternDensity)) : std::nullopt);
}

void PdfExporter::PaintStretchBlt(uint8_t* bytes) {
  const EmfRecord record(bytes);
  const uint32_t rasterOp = record.U32(kRop);
  if (rasterOp == rop::kBlackness || rasterOp == rop::kPatCopy || rasterOp == rop::kWhiteness) {
    // The fill covers the record's bounds, not its destination fields.
    const TwipsRect bounds = record.Rect(kBounds);
    PaintRasterFill(rasterOp, bounds, bounds);
    return;
  }
  // The page images check the bitmap and skip one that is not sound.
  if (rasterOp == rop::kSrcCopy) PlaceStretchBltBitmap(bytes);
}

void PdfExporter::PaintAlphaBlend(const EmfRecord& record) {
  if ((flags_ & ExporterFlags::kFieldOpen) || !IsIdentityMapping()) return;
  record.RequireDescribedPart(kOffBmiSrc);
  const uint32_t header = record.U32(kOffBmiSrc);
  const uint32_t headerSize = record.U32(kCbBmiSrc);
  if (headerSize < kBitmapHeader) RaiseError(kErrorInternal);
  if (record.U32(header + kCompression) != 0) return;  // BI_RGB only

  const uint32_t blend = record.U32(kRop);
  const uint32_t constantAlpha = blend >> 16 & 0xFF;
  const uint32_t alphaFormat = blend >> 24 & 0xFF;
  const uint16_t bitCount = record.U16(header + kBitCount);
  record.RequireDescribedPart(kOffBitsSrc);
  const uint32_t bits = record.U32(kOffBitsSrc);
  const uint32_t bitsSize = record.U32(kCbBitsSrc);
  // The first pixel, and the colour-table entry it selects.
  auto pixel = [&](uint32_t n) -> const uint8_t* {
    if (bitsSize < n) RaiseError(kErrorInternal);
    return record.bytes() + bits;
  };
  // The colour table follows the header's own size (biSize).
  auto tableEntry = [&](uint32_t index) -> uint32_t {
    const uint64_t offset = uint64_t{record.U32(header)} + uint64_t{index} * 4;
    if (offset + 4 > headerSize) RaiseError(kErrorInternal);
    return Bgr(record.bytes() + header + offset);
  };

  uint32_t alpha = 0;
  uint32_t colour = 0;
  if (alphaFormat == kSrcAlpha) {
    if (bitCount != 32) return;
    const uint8_t* first = pixel(4);
    alpha = constantAlpha * first[3] / 255;
    colour = Bgr(first);
  } else {
    if (constantAlpha == 0) return;
    alpha = constantAlpha;
    switch (bitCount) {
      case 1: colour = tableEntry(pixel(1)[0] & 0x01); break;
      case 4: colour = tableEntry(pixel(1)[0] & 0x0F); break;
      case 8: colour = tableEntry(pixel(1)[0]); break;
      case 24: colour = Bgr(pixel(3)); break;
      case 32: colour = Bgr(pixel(4)); break;
      default: return;
    }
  }
  if (alpha == 0) return;

  const TwipsRect rect = Destination(record);
  if (SubtractExclusions(rect)) return;
  FillPieces(*this, colour, rect, alpha);
}
