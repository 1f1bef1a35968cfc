// The vertex and mesh lists of gradient-fill records and the text of the
// triangle shading's vertex data.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "picture/gradient_mesh.h"

namespace {

struct Vertex {
  int32_t x, y;
  uint16_t red, green, blue;
};

// An EMR_GRADIENTFILL with the vertices and the mesh indexes given.
std::vector<uint8_t> Record(uint32_t mode, const std::vector<Vertex>& vertices, const std::vector<uint32_t>& mesh,
                            uint32_t elements) {
  std::vector<uint8_t> r(36 + 16 * vertices.size() + 4 * mesh.size());
  auto put = [&](size_t at, const void* value, size_t n) { std::memcpy(r.data() + at, value, n); };
  const uint32_t type = 118, size = static_cast<uint32_t>(r.size()), count = static_cast<uint32_t>(vertices.size());
  put(0, &type, 4);
  put(4, &size, 4);
  put(24, &count, 4);
  put(28, &elements, 4);
  put(32, &mode, 4);
  for (size_t i = 0; i < vertices.size(); ++i) {
    put(36 + 16 * i, &vertices[i].x, 4);
    put(40 + 16 * i, &vertices[i].y, 4);
    put(44 + 16 * i, &vertices[i].red, 2);
    put(46 + 16 * i, &vertices[i].green, 2);
    put(48 + 16 * i, &vertices[i].blue, 2);
  }
  for (size_t i = 0; i < mesh.size(); ++i) put(36 + 16 * vertices.size() + 4 * i, &mesh[i], 4);
  return r;
}

const std::vector<Vertex> kTwo = {{0, 0, 0xFF00, 0, 0}, {2000, 1000, 0, 0, 0xFFFF}};
const std::vector<Vertex> kThree = {{0, 20, 0xFFFF, 0x8000, 0}, {100, 0, 0, 0, 0}, {0, 100, 0, 0, 0}};

TEST(GradientMesh, RecordsReadOnlyWhenSound) {
  struct Case {
    const char* name;
    std::vector<uint8_t> record;
    bool readable;
    uint32_t elements;
  } cases[] = {
      {"rectangle", Record(0, kTwo, {0, 1}, 1), true, 1},
      {"vertical", Record(1, kTwo, {1, 0}, 1), true, 1},
      {"triangle", Record(2, kThree, {0, 1, 2}, 1), true, 1},
      {"unknownMode", Record(3, kTwo, {0, 1}, 1), false, 0},
      {"meshPastRecord", Record(0, kTwo, {0, 1}, 2), false, 0},
      {"hugeVertexCount", [] {
         auto r = Record(0, kTwo, {0, 1}, 1);
         const uint32_t many = 0xFFFFFFFFu;
         std::memcpy(r.data() + 24, &many, 4);
         return r;
       }(), false, 0},
      {"hugeElementCount", Record(2, kThree, {0, 1, 2}, 0x40000000u), false, 0},
      {"noElements", Record(2, kThree, {}, 0), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = GradientFillRecord::Read(c.record.data(), c.record.size());
    ASSERT_EQ(read.has_value(), c.readable);
    if (read) {
      EXPECT_EQ(read->elementCount(), c.elements);
    }
  }
  EXPECT_FALSE(GradientFillRecord::Read(Record(0, kTwo, {0, 1}, 1).data(), 35));
}

TEST(GradientMesh, ElementsNameVerticesBelowTheCount) {
  const auto rects = Record(0, kTwo, {0, 1, 1, 0, 0, 2}, 3);
  const auto read = GradientFillRecord::Read(rects.data(), rects.size());
  ASSERT_TRUE(read);
  const auto first = read->Element(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->vertex[0].red, 0xFF00);
  EXPECT_EQ(first->vertex[1].x, 2000);
  EXPECT_EQ(read->Element(1)->vertex[0].y, 1000);
  EXPECT_FALSE(read->Element(2));  // index 2 of two vertices
  EXPECT_FALSE(read->Element(3));  // past the list

  const auto triangles = Record(2, kThree, {2, 1, 0}, 1);
  const auto tri = GradientFillRecord::Read(triangles.data(), triangles.size());
  ASSERT_TRUE(tri);
  EXPECT_EQ(tri->Element(0)->vertex[2].y, 20);
}

TEST(GradientMesh, CoordinateText) {
  struct Case {
    const char* name;
    int32_t coordinate;
    const char* text;
  } cases[] = {
      {"zero", 0, "7FFFFFFE"},
      {"twenty", 20, "80000026"},
      {"lowestOfTheRange", -939524095, "10000000"},
      {"belowItKeepsEightDigits", -1073741823, "00000000"},
      {"farBelowIsClamped", INT32_MIN, "00000000"},
      {"highest", 1073741824, "FFFFFFFE"},
      {"farAboveIsClamped", INT32_MAX, "FFFFFFFE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatMeshCoordinate(c.coordinate), c.text);
  }
}

TEST(GradientMesh, ChannelsAndVertexLines) {
  EXPECT_EQ(FormatHexByte(0), "00");
  EXPECT_EQ(FormatHexByte(0x7), "07");
  EXPECT_EQ(FormatHexByte(0x1AB), "AB");
  // The high byte: 0xFF00 is full intensity.
  EXPECT_EQ(MeshChannelByte(0xFF00), 255);
  EXPECT_EQ(MeshChannelByte(0xFFFF), 255);
  EXPECT_EQ(MeshChannelByte(0x8000), 128);
  EXPECT_EQ(MeshChannelByte(0x00FF), 0);
  const std::string line = MeshVertexLine({0, 20, 0xFFFF, 0x8000, 0});
  EXPECT_EQ(line, "00 7FFFFFFE 80000026 FF 80 00\n");
  EXPECT_EQ(line.size(), 30u);
}

}  // namespace
