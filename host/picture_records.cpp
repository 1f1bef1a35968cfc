#include "host/picture_records.h"

#include <algorithm>

namespace zq::host {

void GradientFill(EmfBuilder& emf, uint32_t mode, std::span<const GradientVertex> vertices,
                  std::span<const uint32_t> mesh, std::optional<uint32_t> elements) {
  const size_t perElement = mode == 2 ? 3 : 2;
  ByteWriter body;
  RECT bounds{0, 0, -1, -1};
  for (const GradientVertex& v : vertices) {
    if (bounds.right < bounds.left) bounds = {v.x, v.y, v.x, v.y};
    bounds = {std::min(bounds.left, v.x), std::min(bounds.top, v.y), std::max(bounds.right, v.x),
              std::max(bounds.bottom, v.y)};
  }
  WriteRect(body, bounds);
  body.U32(static_cast<uint32_t>(vertices.size()));
  body.U32(elements.value_or(static_cast<uint32_t>(mesh.size() / perElement)));
  body.U32(mode);
  for (const GradientVertex& v : vertices) body.I32(v.x).I32(v.y).U16(v.red).U16(v.green).U16(v.blue).U16(0);
  for (uint32_t index : mesh) body.U32(index);
  emf.Record(emr::kGradientFill, body.bytes());
}

namespace {

// What EMR_BITBLT and EMR_STRETCHBLT share: bounds, destination, raster
// operation, source origin, an identity xformSrc and where the bitmap lies.
ByteWriter BlitFields(const RECT& destination, uint32_t rasterOp, int32_t xSrc, int32_t ySrc, const Dib& source,
                      uint32_t bitmapAt) {
  ByteWriter body;
  WriteRect(body, {destination.left, destination.top, destination.right - 1, destination.bottom - 1});
  body.I32(destination.left).I32(destination.top);
  body.I32(destination.right - destination.left).I32(destination.bottom - destination.top).U32(rasterOp);
  body.I32(xSrc).I32(ySrc);
  for (uint32_t word : {0x3F800000u, 0u, 0u, 0x3F800000u, 0u, 0u}) body.U32(word);  // identity xformSrc
  body.U32(0).U32(0);  // crBkColorSrc, DIB_RGB_COLORS
  const auto headerSize = static_cast<uint32_t>(source.header.size());
  body.U32(bitmapAt).U32(headerSize).U32(bitmapAt + headerSize).U32(static_cast<uint32_t>(source.bits.size()));
  return body;
}

}  // namespace

void BitBltBitmap(EmfBuilder& emf, const RECT& destination, uint32_t rasterOp, const Dib& source) {
  ByteWriter body = BlitFields(destination, rasterOp, 0, 0, source, 100);
  body.Append(source.header).Append(source.bits);
  emf.Record(emr::kBitBlt, body.bytes());
}

void StretchDiBitsPart(EmfBuilder& emf, const RECT& destination, const SourceRect& part, uint32_t rasterOp,
                       const Dib& source) {
  constexpr uint32_t kBitmapAt = 80;
  const auto headerSize = static_cast<uint32_t>(source.header.size());
  ByteWriter body;
  WriteRect(body, {destination.left, destination.top, destination.right - 1, destination.bottom - 1});
  body.I32(destination.left).I32(destination.top).I32(part.x).I32(part.y).I32(part.cx).I32(part.cy);
  body.U32(kBitmapAt).U32(headerSize).U32(kBitmapAt + headerSize).U32(static_cast<uint32_t>(source.bits.size()));
  body.U32(0).U32(rasterOp);  // DIB_RGB_COLORS
  body.I32(destination.right - destination.left).I32(destination.bottom - destination.top);
  body.Append(source.header).Append(source.bits);
  emf.Record(emr::kStretchDiBits, body.bytes());
}

void StretchBltPart(EmfBuilder& emf, const RECT& destination, const SourceRect& part, uint32_t rasterOp,
                    const Dib& source) {
  ByteWriter body = BlitFields(destination, rasterOp, part.x, part.y, source, 108);
  body.I32(part.cx).I32(part.cy);
  body.Append(source.header).Append(source.bits);
  emf.Record(emr::kStretchBlt, body.bytes());
}

}  // namespace zq::host
