// Link annotations at the document end: one per link record with a
// rectangle, with its action (URI, GoToR, Launch) or its destination inside
// the document, and the page's list of them.
#include "core/pdf_exporter.h"
#include "page/hyperlinks.h"

namespace {

constexpr uint32_t kExternalLink = 1;
constexpr uint32_t kInternalLink = 2;
// The annotation flag "print", which PDF/A asks of every annotation.
constexpr uint32_t kPrintFlag = 4;

}  // namespace

bool PdfExporter::WriteLinkAnnotations(PageRecord& page) {
  bool wrote = false;
  for (LinkRecord& record : page.links) {
    if (record.kind == kExternalLink) {
      wrote = WriteExternalLink(record) || wrote;
    } else if (record.kind == kInternalLink) {
      wrote = WriteInternalLink(record) || wrote;
    }
  }
  return wrote;
}

uint32_t PdfExporter::FileSpecObject(const std::u16string& target) {
  const auto found = links_.fileSpecs.find(target);
  if (found != links_.fileSpecs.end()) return found->second;
  const uint32_t object = BeginNewObject();
  WriteDictBegin();
  WriteType(PdfName::Filespec);
  WriteKeySpace(PdfName::F);
  WriteAnsiString(target, 0);
  WriteNewline();
  WriteDictEnd();
  EndObject();
  links_.fileSpecs.emplace(target, object);
  return object;
}

void PdfExporter::WriteLinkAnnotationHead(const LinkRecord& record) {
  WriteDictBegin();
  WriteType(PdfName::Annot);
  WriteSubtype(PdfName::Link);
  if (pdfaPart_ != 0) WriteKeyUIntInline(PdfName::F, kPrintFlag);
  WriteKeyRect(PdfName::Rect, record.rect[0], record.rect[1], record.rect[2], record.rect[3]);
  WriteBorderArrayTail(false);
}

bool PdfExporter::WriteExternalLink(LinkRecord& record) {
  const bool goToR = record.action == static_cast<int32_t>(PdfName::GoToR);
  const bool launch = record.action == static_cast<int32_t>(PdfName::Launch);
  const bool uri = record.action == static_cast<int32_t>(PdfName::URI);
  if (!goToR && !launch && !uri) return false;
  const uint32_t fileSpec = uri ? 0 : FileSpecObject(record.target);

  record.annotationObject = BeginNewObject();
  WriteLinkAnnotationHead(record);
  WriteKeyDictBegin(PdfName::A);
  WriteName(PdfName::S);
  if (goToR) {
    WriteName(PdfName::GoToR);
    if (!record.destination.empty()) {
      WriteName(PdfName::D);
      WriteStringLiteral(record.destination.c_str(), 0, StringMode::kUtf16);
    }
    WriteKeyRefInline(PdfName::F, fileSpec);
  } else if (uri) {
    WriteName(PdfName::URI);
    WriteName(PdfName::URI);
    WriteUriString(record.target, 0);
  } else {
    WriteName(PdfName::Launch);
    WriteKeyRefInline(PdfName::F, fileSpec);
  }
  WriteDictEnd();
  WriteDictEnd();
  EndObject();
  return true;
}

bool PdfExporter::WriteInternalLink(LinkRecord& record) {
  const auto found = links_.destinations.find(record.target);
  if (found == links_.destinations.end()) return false;
  const NamedDestination& destination = found->second;

  record.annotationObject = BeginNewObject();
  WriteLinkAnnotationHead(record);
  WriteKeySpace(PdfName::Dest);
  if (flags_ & ExporterFlags::kNamedInternalLinks) {
    // Encrypted documents name the destination, resolved through /Dests.
    WriteStringLiteral(record.target.c_str(), 0, StringMode::kUtf16);
    WriteNewline();
  } else {
    Printf("[%u 0 R /XYZ %d %d null]\n", destination.pageObject, destination.x / 20, destination.y / 20);
  }
  WriteDictEnd();
  EndObject();
  return true;
}

void PdfExporter::WriteAnnotationRefs(PageRecord& page) {
  for (const LinkRecord& record : page.links) {
    if (record.annotationObject == 0) continue;
    BreakLongLine();
    Printf(" %u 0 R", record.annotationObject);
  }
}
