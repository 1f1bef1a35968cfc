// The interactive form dictionary: every widget of every page, and the
// signature flags when the document carries signatures.
#include "core/pdf_exporter.h"

uint32_t PdfExporter::WriteAcroForm() {
  const uint32_t object = BeginNewObject();
  WriteDictBegin();
  BeginLongList();
  // Signatures exist and the file must be appended to, never rewritten.
  if ((flags_ & ExporterFlags::kSign) || !signatureFields_.empty()) WriteKeyUInt(PdfName::SigFlags, 3);
  WriteKeyArrayBegin(PdfName::Fields);
  for (uint32_t field : acroFormFields_) {
    BreakLongLine();
    Printf(" %u 0 R", field);
  }
  acroFormFields_.clear();
  WriteArrayEnd();
  WriteDictEnd();
  EndObject();
  return object;
}
