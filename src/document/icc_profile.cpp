// The ICC profile stream of the PDF/A output intent: the built-in sRGB
// profile, written exactly as stored (a Flate stream).
#include <vector>

#include "core/pdf_exporter.h"
#include "data/srgb_profile.h"

void PdfExporter::WriteIccProfile() {
  if (pdfaPart_ == 0) return;
  iccProfileObject_ = BeginNewObject();
  Printf("<</Filter/FlateDecode/Length %zu/N 3>>\n", SrgbProfileCompressedSize());
  // A copy: writing a stream may encrypt its bytes in place.
  std::vector<uint8_t> bytes(SrgbProfileCompressed(), SrgbProfileCompressed() + SrgbProfileCompressedSize());
  WriteStream(bytes.data(), bytes.size());
  EndObject();
}
