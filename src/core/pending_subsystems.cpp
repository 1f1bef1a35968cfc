// Entry points of subsystems that are not in the build yet. Each stands
// where the document flow calls it and does the least that keeps the output
// valid and honest: a request the filter cannot serve yet fails with its
// status instead of being ignored. Each goes away when its subsystem lands.
#include "core/pdf_exporter.h"
#include "support/error.h"
#include "support/host_memory.h"

// Page content that other subsystems draw: text, bitmaps, links, named
// destinations and form fields are skipped until they land.
void PdfExporter::DrawTextA(uint8_t*) {}
void PdfExporter::DrawText(uint8_t*) {}
void PdfExporter::PlaceBitmap(uint8_t*) {
  // A compression hint applies to the next bitmap only, drawn or not.
  engine_.useJpeg = engine_.defaultUseJpeg;
  engine_.jpegQuality = engine_.defaultJpegQuality;
}
void PdfExporter::BeginHyperlink(const uint8_t*, uint32_t) {}
void PdfExporter::EndHyperlink() {}
void PdfExporter::SuspendHyperlink() {}
void PdfExporter::ResumeHyperlink() {}
void PdfExporter::AddNamedDestination(const uint8_t*, uint32_t) {}
void PdfExporter::BeginFormField(const uint8_t*, uint32_t) {}
void PdfExporter::EndFormField(bool) {}

// Image XObjects and picture forms are not written yet: a page that placed a
// picture fails at the document end, where its resources ask for the object.
void PdfExporter::WritePendingImages() {}

// Fonts, images, links, destinations and fields are written by their own
// subsystems; none of them reaches a page yet.
void PdfExporter::WriteFonts() {}
uint32_t PdfExporter::ImageObject(int32_t) { RaiseError(kErrorInternal); }
uint32_t PdfExporter::ImageColourSpace(int32_t) { RaiseError(kErrorInternal); }
bool PdfExporter::WriteLinkAnnotations(PageRecord&) { return false; }
void PdfExporter::WriteAnnotationRefs(PageRecord&) {}
void PdfExporter::WriteNamedDestinations() {}

// Signatures: signing is not available yet, so a requested signature fails.
void PdfExporter::WriteSignatureFieldWidget(SignatureFieldRecord&) { RaiseError(kErrorSigning); }
void PdfExporter::WriteSignatureObjects() {}
void PdfExporter::PrepareSignature(bool, const std::u16string&) { RaiseError(kErrorSigning); }
void PdfExporter::FinishSignature() { RaiseError(kErrorSigning); }
void PdfExporter::ReleaseSignatureResources() {}
