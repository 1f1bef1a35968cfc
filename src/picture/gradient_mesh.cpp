#include "picture/gradient_mesh.h"

#include <algorithm>
#include <cstdio>

#include "page/emf_record.h"
namespace {

// EMR_GRADIENTFILL: type, size, rclBounds, nVer, nTri, ulMode, then the
// TRIVERTEX list and the mesh list.
constexpr uint64_t kVertexCount = 24;
constexpr uint64_t kElementCount = 28;
constexpr uint64_t kMode = 32;
constexpr uint64_t kVertices = 36;
constexpr uint64_t kVertexSize = 16;

}  // namespace

std::optional<GradientFillRecord> GradientFillRecord::Read(const uint8_t* record, uint64_t size) {
  if (record == nullptr || size < kVertices) return std::nullopt;
  const uint32_t mode = ReadChecked<uint32_t>(record, size, kMode);
  if (mode != gradient::kRectH && mode != gradient::kRectV && mode != gradient::kTriangle) return std::nullopt;
  const uint32_t vertices = ReadChecked<uint32_t>(record, size, kVertexCount);
  const uint32_t elements = ReadChecked<uint32_t>(record, size, kElementCount);
  const uint64_t elementSize = mode == gradient::kTriangle ? 12 : 8;
  // Both counts are 32-bit, so the sum cannot wrap in 64 bits.
  if (kVertices + uint64_t{vertices} * kVertexSize + uint64_t{elements} * elementSize > size) return std::nullopt;
  return GradientFillRecord(record, size, mode, vertices, elements);
}

TriVertex GradientFillRecord::Vertex(uint32_t index) const {
  const uint64_t at = kVertices + uint64_t{index} * kVertexSize;
  TriVertex v;
  v.x = ReadChecked<int32_t>(record_, size_, at);
  v.y = ReadChecked<int32_t>(record_, size_, at + 4);
  v.red = ReadChecked<uint16_t>(record_, size_, at + 8);
  v.green = ReadChecked<uint16_t>(record_, size_, at + 10);
  v.blue = ReadChecked<uint16_t>(record_, size_, at + 12);
  return v;
}

std::optional<GradientFillRecord::Corners> GradientFillRecord::Element(uint32_t i) const {
  if (i >= elementCount_) return std::nullopt;
  const uint64_t at = kVertices + uint64_t{vertexCount_} * kVertexSize + uint64_t{i} * CornerCount() * 4;
  Corners corners;
  for (uint32_t k = 0; k < CornerCount(); ++k) {
    const uint32_t index = ReadChecked<uint32_t>(record_, size_, at + 4 * k);
    if (index >= vertexCount_) return std::nullopt;
    corners.vertex[k] = Vertex(index);
  }
  return corners;
}

std::string FormatMeshCoordinate(int32_t coordinate) {
  const int64_t clamped = std::clamp<int64_t>(coordinate, -gradient::kCoordinateOffset, gradient::kCoordinateOffset + 1);
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<uint32_t>(2 * (clamped + gradient::kCoordinateOffset)));
  return text;
}

std::string FormatHexByte(uint32_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
  return text;
}

uint8_t MeshChannelByte(uint16_t channel) {
  // The colour is the channel's high byte: 0xFF00 is full intensity.
  return static_cast<uint8_t>(channel >> 8);
}

std::string MeshVertexLine(const TriVertex& vertex) {
  return "00 " + FormatMeshCoordinate(vertex.x) + " " + FormatMeshCoordinate(vertex.y) + " " +
         FormatHexByte(MeshChannelByte(vertex.red)) + " " + FormatHexByte(MeshChannelByte(vertex.green)) + " " +
         FormatHexByte(MeshChannelByte(vertex.blue)) + "\n";
}
