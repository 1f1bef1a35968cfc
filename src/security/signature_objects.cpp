// The document's own signature: an invisible widget, the signature
// dictionary with the placeholders the signer fills, and its appearances.
#include <string>

#include "core/pdf_exporter.h"

namespace {

constexpr char kProcSet[] = " [/PDF/Text/ImageB/ImageC/ImageI]\n";

}  // namespace

void PdfExporter::WriteSignatureForm(uint32_t object, int32_t width, const char* xobjects, const char* content) {
  BeginObject(object);
  WriteDictBegin();
  WriteKeyIntArray4(PdfName::BBox, 0, 0, width, 100);
  WriteIdentityMatrix();
  WriteKeyUInt(PdfName::FormType, 1);
  WriteKeyDictBegin(PdfName::Resources);
  if (xobjects != nullptr) {
    WriteKeyDictBegin(PdfName::XObject);
    WriteRaw(xobjects);
    WriteDictEnd();
  }
  WriteName(PdfName::ProcSet);
  WriteRaw(kProcSet);
  WriteDictEnd();
  WriteType(PdfName::XObject);
  WriteSubtype(PdfName::Form);
  const std::string text(content);
  WriteKeyUInt(PdfName::Length, static_cast<uint32_t>(text.size()));
  WriteDictEnd();
  WriteStream(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EndObject();
}

void PdfExporter::WriteSignatureObjects() {
  if (!(flags_ & ExporterFlags::kSign)) return;
  const uint32_t a = firstSignatureObject_;

  BeginObject(a);
  WriteDictBegin();
  WriteName(PdfName::Rect);
  WriteRaw(" [0.0 0.0 0.0 0.0]\n");
  WriteKeyDictBegin(PdfName::AP);
  WriteKeyRefInline(PdfName::N, a + 5);
  WriteDictEnd();
  WriteKeyRef(PdfName::P, pages_.front().pageObject);
  WriteKeyName(PdfName::FT, PdfName::Sig);
  WriteKeyUInt(PdfName::F, 132);
  WriteKeyUInt(PdfName::Ff, 1);
  WriteSubtype(PdfName::Widget);
  WriteKeyRef(PdfName::V, a + 1);
  WriteType(PdfName::Annot);
  WriteName(PdfName::T);
  WriteStringLiteral("Signature1", 0, 0);
  WriteNewline();
  WriteDictEnd();
  EndObject();

  BeginObject(a + 1);
  WriteDictBegin();
  if (!signerState_.name.empty()) {
    WriteName(PdfName::Name);
    WriteTextStringLine(signerState_.name, 0);
  }
  if (!signerState_.locality.empty()) {
    WriteName(PdfName::Location);
    WriteTextStringLine(signerState_.locality, 0);
  }
  std::string date;
  if (creationTime_.ToPdfDate(date)) {
    WriteName(PdfName::M);
    WriteStringLiteral(date.data(), date.size(), 0);
    WriteNewline();
  }
  WriteSignaturePlaceholders();
  WriteName(PdfName::SubFilter);
  WriteRaw("/adbe.pkcs7.detached\n");
  WriteName(PdfName::Filter);
  WriteRaw("/Adobe.PPKLite\n");
  WriteType(PdfName::Sig);
  WriteDictEnd();
  EndObject();

  WriteSignatureForm(a + 2, 200, nullptr, "% DSBlank\n");
  WriteSignatureForm(a + 3, 100, nullptr, "% DSBlank\n");
  const std::string frame = "/n2 " + std::to_string(a + 2) + " 0 R /n0 " + std::to_string(a + 3) + " 0 R\n";
  WriteSignatureForm(a + 4, 200, frame.c_str(), "q 1 0 0 1 0 0 cm /n0 Do Q\nq 1 0 0 1 0 0 cm /n2 Do Q\n");
  const std::string appearance = "/FRM " + std::to_string(a + 4) + " 0 R\n";
  WriteSignatureForm(a + 5, 200, appearance.c_str(), "q 1 0 0 1 0 0 cm /FRM Do Q\n");
}
