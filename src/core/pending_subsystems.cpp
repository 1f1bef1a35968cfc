// Entry points of subsystems that are not in the build yet. Each stands
// where the document flow calls it and does the least that keeps the output
// valid and honest: a request the filter cannot serve yet fails with its
// status instead of being ignored. Each goes away when its subsystem lands.
#include "core/pdf_exporter.h"
#include "support/error.h"
#include "support/host_memory.h"

// Page lifecycle: pages are begun and ended by the page interpreter.
void PdfExporter::EndPage() { openPage_ = 0; currentPage_ = -1; }
void PdfExporter::FreeStreamBuffers() { pageContent_.Clear(); }

// Embedded files: a host that hands over attachments cannot be served yet.
void PdfExporter::ReadAttachments(HGLOBAL block) {
  if (block != nullptr) RaiseError(kErrorInternal);
}
void PdfExporter::WriteAttachments() {}

// The document location is kept; parsing it as a URL comes with the URI
// parser, until then no base URI is written.
void PdfExporter::ParseDocumentLocation() {}
void PdfExporter::WriteBaseUri(const std::u16string&) {}

// Run-time loaded system libraries.
void PdfExporter::LoadSystemLibraries() {}
void PdfExporter::FreeLibraries() {}

// Encryption: a password the filter cannot honour yet must not produce an
// unprotected file.
void PdfExporter::SetupEncryption() {
  for (const char16_t* password : {settings_ ? settings_->OwnerPassword() : nullptr,
                                   settings_ ? settings_->UserPassword() : nullptr}) {
    if (password != nullptr && SafeWcsnlen(password, 1) > 0) RaiseError(kErrorInternal);
  }
}
void PdfExporter::ReleaseSecurity() {}
void PdfExporter::EncryptObjectData(uint8_t*, size_t) { RaiseError(kErrorInternal); }

// Document JavaScript.
void PdfExporter::CollectJavaScript() {}
void PdfExporter::WriteDocumentJavaScript() {}

// Fonts, images, links, destinations and fields are written by their own
// subsystems; none of them reaches a page yet.
void PdfExporter::WriteFonts() {}
void PdfExporter::CreateFontRecord(uint8_t*, uint32_t) {}
uint32_t PdfExporter::ImageObject(int32_t) { RaiseError(kErrorInternal); }
uint32_t PdfExporter::ImageColourSpace(int32_t) { RaiseError(kErrorInternal); }
bool PdfExporter::WriteLinkAnnotations(PageRecord&) { return false; }
void PdfExporter::WriteAnnotationRefs(PageRecord&) {}
void PdfExporter::WriteNamedDestinations() {}
uint32_t PdfExporter::WriteAcroForm() { RaiseError(kErrorInternal); }

// Metadata and PDF/A identification.
uint32_t PdfExporter::WriteXmpMetadata() { return 0; }
void PdfExporter::WriteIccProfile() {}
void PdfExporter::WriteOutputIntents() {}

// Signatures: signing is not available yet, so a requested signature fails.
void PdfExporter::WriteSignatureFieldWidget(SignatureFieldRecord&) { RaiseError(kErrorSigning); }
void PdfExporter::WriteSignatureObjects() {}
void PdfExporter::PrepareSignature(bool, const std::u16string&) { RaiseError(kErrorSigning); }
void PdfExporter::FinishSignature() { RaiseError(kErrorSigning); }
void PdfExporter::ReleaseSignatureResources() {}
