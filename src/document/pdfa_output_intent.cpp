// The catalog's output intent of a PDF/A document: sRGB, through the
// embedded ICC profile.
#include "core/pdf_exporter.h"

void PdfExporter::WriteOutputIntents() {
  if (pdfaPart_ == 0 || iccProfileObject_ == 0) return;
  WriteName(PdfName::OutputIntents);
  WriteRaw(" [\n");
  WriteDictBegin();
  WriteType(PdfName::OutputIntent);
  // PDF/A-3 keeps the intent subtype of PDF/A-1.
  WriteRaw("/S/GTS_PDFA1\n");
  WriteName(PdfName::Info);
  WriteStringLiteral("sRGB IEC61966-2.1", 0, 0);
  WriteNewline();
  WriteRaw("/OutputCondition");
  WriteStringLiteral("", 0, 0);
  WriteNewline();
  WriteRaw("/OutputConditionIdentifier");
  WriteStringLiteral("Custom", 0, 0);
  WriteNewline();
  WriteRaw("/RegistryName");
  WriteStringLiteral("http://www.color.org", 0, 0);
  WriteNewline();
  WriteKeyRef(PdfName::DestOutputProfile, iccProfileObject_);
  WriteDictEnd();
  WriteArrayEnd();
}
