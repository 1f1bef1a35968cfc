// EMR_GRADIENTFILL in pictures: each rectangle becomes an axial shading
// between its two corners' colours, each triangle a free-form mesh of one
// triangle (in twips, so its "sh" is drawn under a scale to points). A
// record is read only once its mode, its lists and the element's vertex
// indexes were found sound, before any object number is reserved. An
// element of 8 or 12 bytes becomes an object of a few hundred, so each one
// is charged to the export's allowance; past it, the record's remaining
// elements are not drawn.
#include "picture/gradient_fill.h"

#include <cstdio>

#include "core/pdf_exporter.h"
#include "page/emf_record.h"
#include "picture/gradient_mesh.h"
#include "picture/picture_converter.h"
#include "picture/picture_objects.h"
#include "picture/picture_operators.h"

namespace {

// The /Decode of the mesh: 32-bit coordinates over the twips range the
// coordinate text covers, colour bytes over 0..1.
constexpr const char* kMeshDecode = "[-1073741823 1073741823 -1073741823 1073741823 0 1 0 1 0 1]\n";

// What one element adds to the file: its shading object, its cross-reference
// entry, its line of the resource dictionary and its drawing.
constexpr uint64_t kElementBytes = 420;

float Points(int32_t twips) { return static_cast<float>(twips) / 20.0f; }
float Middle(int32_t a, int32_t b) {
  const auto fa = static_cast<float>(a);
  return ((static_cast<float>(b) - fa) * 0.5f + fa) / 20.0f;
}
// The channel's share of full intensity, from the byte the context uses.
float Share(uint16_t channel) { return static_cast<float>(MeshChannelByte(channel)) / 255.0f; }

std::string NumberArray(std::initializer_list<float> values, bool blankBeforeClose) {
  std::string text = "[";
  bool first = true;
  for (float value : values) {
    if (!first) text += ' ';
    AppendFixed(text, value);
    first = false;
  }
  text += blankBeforeClose ? " ]\n" : "]\n";
  return text;
}

void WriteAxialShading(PdfExporter& out, uint32_t mode, const TriVertex& ul, const TriVertex& lr) {
  out.WriteRaw("<<\n/Type/Shading\n/ShadingType 2\n");
  out.Printf("/ColorSpace %u 0 R\n", out.rgb_colour_space_object());
  std::string box;
  std::string coords;
  if (mode == gradient::kRectH) {
    box = NumberArray({Points(ul.x), Points(lr.y), Points(lr.x), Points(ul.y)}, true);
    const float ym = Middle(ul.y, lr.y);
    coords = NumberArray({Points(ul.x), ym, Points(lr.x), ym}, true);
  } else {
    box = NumberArray({Points(ul.x), Points(ul.y), Points(lr.x), Points(lr.y)}, true);
    const float xm = Middle(ul.x, lr.x);
    coords = NumberArray({xm, Points(ul.y), xm, Points(lr.y)}, true);
  }
  out.WriteRaw("/BBox ");
  out.WriteRaw(box.c_str());
  out.WriteRaw("/Coords ");
  out.WriteRaw(coords.c_str());
  out.WriteRaw("/Function\n<<\n/FunctionType 2\n/Domain [0 1]\n/C0 ");
  out.WriteRaw(NumberArray({Share(ul.red), Share(ul.green), Share(ul.blue)}, false).c_str());
  out.WriteRaw("/C1 ");
  out.WriteRaw(NumberArray({Share(lr.red), Share(lr.green), Share(lr.blue)}, false).c_str());
  out.WriteRaw("/N 1\n>>\n>>\n");
}

void WriteTriangleShading(PdfExporter& out, const GradientFillRecord::Corners& corners) {
  out.WriteRaw("<<\n/Type/Shading\n/ShadingType 4\n");
  out.Printf("/ColorSpace %u 0 R\n", out.rgb_colour_space_object());
  out.WriteRaw("/BitsPerCoordinate 32\n/BitsPerFlag  8\n/BitsPerComponent 8\n/Decode ");
  out.WriteRaw(kMeshDecode);
  std::string data;
  for (const TriVertex& vertex : corners.vertex) data += MeshVertexLine(vertex);
  data.pop_back();  // the stream ends where the last line does
  out.Printf("/Length %zu\n/Filter/ASCIIHexDecode>>\n", data.size());
  out.WriteStream(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

}  // namespace

void DrawGradientFill(PictureConverter& picture, const EmfRecord& record) {
  const std::optional<GradientFillRecord> fill = GradientFillRecord::Read(record.bytes(), record.size());
  if (!fill) return;
  std::string& content = picture.content();
  const bool triangles = fill->mode() == gradient::kTriangle;
  for (uint32_t i = 0; i < fill->elementCount(); ++i) {
    if (!fill->Element(i)) continue;  // a corner past the vertex list
    if (!picture.budget().Spend(kElementBytes)) break;
    AppendOperator(content, "q");
    SelectOpaqueState(picture);
    GradientFillRef ref;
    ref.objectNumber = picture.ReserveObject();
    ref.record = record.bytes();
    ref.recordSize = record.size();
    ref.meshIndex = i;
    if (triangles) {
      AppendOperator(content, "q");
      AppendMatrix(content, 0.05f, 0, 0, 0.05f, 0, 0);
    }
    char text[40];
    std::snprintf(text, sizeof text, "/ShadingDict%u sh", ref.objectNumber);
    AppendOperator(content, text);
    if (triangles) AppendOperator(content, "Q");
    picture.resources().gradientFills.push_back(ref);
    AppendOperator(content, "Q");
  }
}

void WriteGradientFillShadings(PdfExporter& exporter, const std::vector<GradientFillRef>& fills) {
  for (const GradientFillRef& ref : fills) {
    // Each entry was filed after its record and element were read whole.
    const std::optional<GradientFillRecord> fill = GradientFillRecord::Read(ref.record, ref.recordSize);
    const auto corners = fill ? fill->Element(ref.meshIndex) : std::nullopt;
    if (!corners) RaiseError(kErrorInternal);
    exporter.BeginObject(ref.objectNumber);
    if (fill->mode() == gradient::kTriangle) {
      WriteTriangleShading(exporter, *corners);
    } else {
      WriteAxialShading(exporter, fill->mode(), corners->vertex[0], corners->vertex[1]);
    }
    exporter.EndObject();
  }
}
