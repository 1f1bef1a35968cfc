// The vertices and mesh elements of an EMR_GRADIENTFILL record, read only
// after the mode, both lists and every index of an element were found
// sound, and the text of the triangle shading's vertex data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace gradient {
constexpr uint32_t kRectH = 0;     // GRADIENT_FILL_RECT_H
constexpr uint32_t kRectV = 1;     // GRADIENT_FILL_RECT_V
constexpr uint32_t kTriangle = 2;  // GRADIENT_FILL_TRIANGLE
// The value range the triangle shading's 32-bit coordinates decode to.
constexpr int64_t kCoordinateOffset = 0x3FFFFFFF;
}  // namespace gradient

// One TRIVERTEX: a position in twips and 16-bit colour channels.
struct TriVertex {
  int32_t x = 0;
  int32_t y = 0;
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
};

class GradientFillRecord {
 public:
  // The record of `size` bytes, when its mode is one of the three and its
  // vertex and mesh lists lie inside it.
  static std::optional<GradientFillRecord> Read(const uint8_t* record, uint64_t size);

  uint32_t mode() const { return mode_; }
  uint32_t vertexCount() const { return vertexCount_; }
  uint32_t elementCount() const { return elementCount_; }
  // The corners of mesh element i (two for a rectangle, three for a
  // triangle); empty when i is past the list or a corner's index is not
  // below the vertex count.
  struct Corners {
    TriVertex vertex[3];
  };
  std::optional<Corners> Element(uint32_t i) const;

 private:
  GradientFillRecord(const uint8_t* record, uint64_t size, uint32_t mode, uint32_t vertices, uint32_t elements)
      : record_(record), size_(size), mode_(mode), vertexCount_(vertices), elementCount_(elements) {}
  uint32_t CornerCount() const { return mode_ == gradient::kTriangle ? 3 : 2; }
  TriVertex Vertex(uint32_t index) const;

  const uint8_t* record_;
  uint64_t size_;
  uint32_t mode_;
  uint32_t vertexCount_;
  uint32_t elementCount_;
};

// Upper-case hexadecimal of 2 × (coordinate + 0x3FFFFFFF), always eight
// digits: the decoder of the hexadecimal stream ignores blanks, so a shorter
// number would shift every value after it. Coordinates outside the range
// the shading's /Decode covers are brought to its nearest end.
std::string FormatMeshCoordinate(int32_t coordinate);
// The low 8 bits as two upper-case hexadecimal digits.
std::string FormatHexByte(uint32_t value);
// A 16-bit channel as the byte of the triangle data: its high byte, as the
// context reads a TRIVERTEX colour (0xFF00 is 255).
uint8_t MeshChannelByte(uint16_t channel);
// The data line of one vertex: edge flag, x, y, red, green, blue.
std::string MeshVertexLine(const TriVertex& vertex);
