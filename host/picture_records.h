// Records of pictures' fills and bitmaps that pages never need: gradient
// fills and bitmaps blitted with their source, written into an EmfBuilder
// between its picture comments (shapes: emf_picture_records.h).
#pragma once

#include <cstdint>
#include <span>

#include "host/emf_builder.h"

namespace zq::host {

// One TRIVERTEX: a point in twips and 16-bit colour channels.
struct GradientVertex {
  int32_t x = 0;
  int32_t y = 0;
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
};

// EMR_GRADIENTFILL of mode 0 (rectangles, horizontal), 1 (vertical) or 2
// (triangles); `mesh` holds two (or three) vertex indexes per element.
// `elements` overrides the element count the record declares.
void GradientFill(EmfBuilder& emf, uint32_t mode, std::span<const GradientVertex> vertices,
                  std::span<const uint32_t> mesh, std::optional<uint32_t> elements = std::nullopt);

// EMR_BITBLT carrying its source bitmap.
void BitBltBitmap(EmfBuilder& emf, const RECT& destination, uint32_t rasterOp, const Dib& source);

// A part of a bitmap: the source rectangle's corner and extent in pixels
// (the extent may be negative, for a mirrored copy).
struct SourceRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t cx = 0;
  int32_t cy = 0;
};
// EMR_STRETCHDIBITS and EMR_STRETCHBLT of that part of `source` over the
// destination.
void StretchDiBitsPart(EmfBuilder& emf, const RECT& destination, const SourceRect& part, uint32_t rasterOp,
                       const Dib& source);
void StretchBltPart(EmfBuilder& emf, const RECT& destination, const SourceRect& part, uint32_t rasterOp,
                    const Dib& source);

}  // namespace zq::host
