// The objects of EMF+ linear-gradient runs, written after the picture's
// form: the forms that stroke a path with a pen's pattern, the pens'
// shading patterns, the fills' axial shadings, and the functions that
// repeat their ramps tile by tile.
#include "picture/gradient_brushes.h"

#include <cinttypes>
#include <string>

#include "core/pdf_exporter.h"
#include "picture/picture_numbers.h"

namespace {

float Channel(uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255; }

void AppendColour(std::string& out, uint32_t argb) {
  AppendFixed(out, Channel(argb, 16));
  out += ' ';
  AppendFixed(out, Channel(argb, 8));
  out += ' ';
  AppendFixed(out, Channel(argb, 0));
}

void AppendPoints(std::string& out, std::initializer_list<float> twips) {
  bool first = true;
  for (float v : twips) {
    if (!first) out += ' ';
    AppendFixed(out, v / 20);
    first = false;
  }
}

// The run's function and the end of the shading: the exponential function
// from the first colour to the second inline (after `opening`) for the
// base tile alone, else the repeating function over the run's tiles.
void AppendFunction(std::string& out, const GradientRamp& ramp, const char* opening) {
  if (ramp.function == 0) {
    out += opening;
    out += "/FunctionType 2\n/Domain [0 1]\n/C0 [";
    AppendColour(out, ramp.first);
    out += "]\n/C1 [";
    AppendColour(out, ramp.second);
    out += "]\n/N 1\n>>\n";
  } else {
    out += "/Domain [" + std::to_string(ramp.firstTile) + ' ' + std::to_string(ramp.lastTile + 1) + "]\n";
    out += "/Function " + std::to_string(ramp.function) + " 0 R\n";
  }
  out += "/Extend [false false]\n>>\n";
}

// The ramp once per tile of the input: its fraction (for mirrored ramps,
// of every pair of tiles, folded back in the second), then each colour
// channel from the first colour to the second.
void WriteRepeatingFunction(PdfExporter& exporter, const GradientRamp& ramp) {
  std::string program = ramp.mirrored ? "{ 2 div dup floor sub 2 mul dup 1 gt { 2 exch sub } if" : "{ dup floor sub";
  program += " dup dup";
  const char* const after[] = {" 3 1 roll", " exch", ""};
  for (int i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * i;
    program += ' ';
    AppendFixed(program, Channel(ramp.second, shift) - Channel(ramp.first, shift));
    program += " mul ";
    AppendFixed(program, Channel(ramp.first, shift));
    program += " add";
    program += after[i];
  }
  program += " }";
  exporter.BeginObject(ramp.function);
  exporter.Printf("<<\n/FunctionType 4\n/Domain [%" PRId64 " %" PRId64 "]\n/Range [0 1 0 1 0 1]\n/Length %zu\n>>\n",
                  -kFarthestRampTile, kFarthestRampTile + 1, program.size());
  exporter.WriteStream(reinterpret_cast<const uint8_t*>(program.data()), program.size());
  exporter.EndObject();
}

}  // namespace

void WriteGradientForms(PdfExporter& exporter, const std::vector<GradientForm>& forms) {
  for (const GradientForm& form : forms) {
    exporter.BeginObject(form.objectNumber);
    const float x = form.bounds[0], y = form.bounds[1];
    std::string head = "<<\n/Type /XObject\n/Subtype /Form\n/BBox[";
    AppendPoints(head, {x, y, x + form.bounds[2], y + form.bounds[3]});
    head += "]\n";
    // The pattern its content paints with.
    head += "/Resources << /Pattern << /PatternDict" + std::to_string(form.pattern) + ' ' +
            std::to_string(form.pattern) + " 0 R >> >>\n";
    exporter.WriteRaw(head.c_str());
    exporter.Printf("/Length %zu\n>>\n", form.content.size());
    exporter.WriteStream(reinterpret_cast<const uint8_t*>(form.content.data()), form.content.size());
    exporter.EndObject();
  }
}

void WriteShadingPatterns(PdfExporter& exporter, const std::vector<ShadingPattern>& patterns) {
  for (const ShadingPattern& pattern : patterns) {
    exporter.BeginObject(pattern.objectNumber);
    std::string text = "<<\n/Type /Pattern\n/PatternType 2\n";
    if (pattern.hasMatrix) {
      const float* m = pattern.matrix;
      text += "/Matrix [";
      for (int i = 0; i < 4; ++i) {
        AppendFixed(text, m[i]);
        text += ' ';
      }
      AppendPoints(text, {m[4], m[5]});
      text += "]\n";
    }
    text += "/Shading <<\n/ShadingType 2\n/ColorSpace /DeviceRGB\n/Coords [";
    // Both ends of the axis keep the first end's y.
    AppendPoints(text, {pattern.x0, pattern.y0, pattern.x1, pattern.y0});
    text += "]\n";
    AppendFunction(text, pattern.ramp, "/Function <<\n");
    text += ">>\n";
    exporter.WriteRaw(text.c_str());
    exporter.EndObject();
    if (pattern.ramp.writesFunction) WriteRepeatingFunction(exporter, pattern.ramp);
  }
}

void WriteAxialShadings(PdfExporter& exporter, const std::vector<AxialShading>& shadings) {
  for (const AxialShading& shading : shadings) {
    exporter.BeginObject(shading.objectNumber);
    exporter.Printf("<<\n/Type/Shading\n/ShadingType 2\n/ColorSpace %u 0 R\n", exporter.RgbColourSpaceObject());
    std::string text = "/Coords [";
    AppendPoints(text, {shading.x0, shading.y0, shading.x1, shading.y1});
    text += "]\n";
    AppendFunction(text, shading.ramp, "/Function\n<<\n");
    exporter.WriteRaw(text.c_str());
    exporter.EndObject();
    if (shading.ramp.writesFunction) WriteRepeatingFunction(exporter, shading.ramp);
  }
}
