// A picture of a page as a Form XObject: its content from the picture
// converter, its resource dictionary, then the resource objects its content
// names, each under the number reserved while the content was built. A
// large picture's form is written while it is converted (its length and
// resources then follow it as objects of their own).
#include "core/pdf_exporter.h"
#include "picture/gradient_brushes.h"
#include "picture/gradient_fill.h"
#include "picture/picture_content.h"
#include "picture/picture_converter.h"
#include "picture/picture_form.h"
#include "picture/picture_form_stream.h"
#include "picture/picture_images.h"

namespace {

void AppendNamedReference(std::string& out, const char* prefix, uint32_t object) {
  out += prefix;
  AppendUnsigned(out, object);
  out += ' ';
  AppendUnsigned(out, object);
  out += " 0 R\n";
}

}  // namespace

std::string PictureResourceDictionary(const PictureResources& resources) {
  std::string text = "<<";
  if (!resources.resourceText.empty()) {
    text += "\n/ExtGState\n<<\n";
    text += resources.resourceText;
    text += ">>\n";
  }
  if (!resources.images.empty() || !resources.forms.empty()) {
    text += "\n/XObject\n<<";
    for (const PictureImage& image : resources.images) AppendNamedReference(text, "/EmbBitmap", image.objectNumber);
    for (const GradientForm& form : resources.forms) AppendNamedReference(text, "/GradForm", form.objectNumber);
    text += ">>\n";
  }
  if (!resources.gradientFills.empty() || !resources.shadings.empty()) {
    text += "\n/Shading\n<<\n";
    for (const GradientFillRef& fill : resources.gradientFills)
      AppendNamedReference(text, "/ShadingDict", fill.objectNumber);
    for (const AxialShading& shading : resources.shadings)
      AppendNamedReference(text, "/ShadingDict", shading.objectNumber);
    text += ">>\n";
  }
  if (!resources.patterns.empty()) {
    text += "\n/Pattern <<\n";
    for (const ShadingPattern& pattern : resources.patterns)
      AppendNamedReference(text, "/PatternDict", pattern.objectNumber);
    text += ">>\n";
  }
  text += ">>\n";
  return text;
}

void PdfExporter::WritePictureForm(ImageEntry& entry) {
  // The form's number comes first; the resources reserve theirs while the
  // content is built, and the form's stream is still encrypted with its own.
  const uint32_t form = ReserveObjects(1);
  const TwipsRect& frame = entry.pictureRect;
  std::string box = "/BBox[0 0 ";
  AppendFixed(box, static_cast<float>(int64_t{frame.right} - frame.left) / 20);
  box += ' ';
  AppendFixed(box, static_cast<float>(int64_t{frame.bottom} - frame.top) / 20);
  box += "]\n";
  PictureResources resources;
  // A picture whose compressed content passes a window is written as it
  // grows; a smaller one is written whole when it ends.
  PictureFormStream stream(*this, form, box);
  PictureContent content(&stream);
  {
    PictureConverter converter(*this, picture_, entry, resources, content);
    converter.Convert();
  }
  // The content was compressed as it grew; only when the compressor could
  // not be had is it whole, and compressed here (or written as it is).
  bool compressed = content.Finish();
  entry.objectNumber = form;
  if (content.sent()) {
    stream.Close(resources);
  } else {
    const uint8_t* data = content.compressed().data();
    size_t length = content.compressed().size();
    if (!compressed) {
      const std::string& whole = content.window();
      data = reinterpret_cast<const uint8_t*>(whole.data());
      length = whole.size();
      compressed = Deflate(data, length);
      if (compressed) {
        data = CompressedData();
        length = CompressedLength();
      }
    }
    stream.WriteWhole(resources, compressed, data, length);
  }

  WriteGradientForms(*this, resources.forms);
  WriteShadingPatterns(*this, resources.patterns);
  WriteAxialShadings(*this, resources.shadings);
  WriteGradientFillShadings(*this, resources.gradientFills);
  WritePictureImages(*this, resources.images);
  WritePictureMasks(*this, resources.masks);
}
