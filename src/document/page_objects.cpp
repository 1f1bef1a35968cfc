// Per page at the document end: the annotation array, the page object, its
// font dictionary and its resource dictionary; then the pages tree.
#include "core/number_format.h"
#include "core/pdf_exporter.h"

void PdfExporter::WritePageObjects(size_t index) {
  PageRecord& page = pages_[index];
  // While it is written the page is the current one.
  currentPage_ = static_cast<int64_t>(index);
  openPage_ = static_cast<uint32_t>(index + 1);

  const bool wroteLinks = !page.links.empty() && WriteLinkAnnotations(page);
  uint32_t annotations = 0;
  if (!page.links.empty() || !page.widgets.empty()) {
    annotations = BeginNewObject();
    WriteRaw("[");
    BeginLongList();
    if (wroteLinks) {
      WriteAnnotationRefs(page);
      page.links.clear();
    }
    for (uint32_t widget : page.widgets) {
      BreakLongLine();
      Printf(" %u 0 R", widget);
      acroFormFields_.push_back(widget);
    }
    WriteArrayEnd();
    EndObject();
  }

  BeginObject(page.pageObject);
  WriteDictBegin();
  WriteType(PdfName::Page);
  WriteKeyRef(PdfName::Parent, pagesObject_);
  WriteKeyRef(PdfName::Resources, page.resourcesObject);
  if (!page.contents.empty()) {
    WriteKeyArrayBegin(PdfName::Contents);
    BeginLongList();
    for (uint32_t stream : page.contents) {
      BreakLongLine();
      Printf(" %u 0 R", stream);
    }
    WriteArrayEnd();
  }
  if (annotations != 0) WriteKeyRef(PdfName::Annots, annotations);
  WriteKeyArrayBegin(PdfName::MediaBox);
  WriteRaw("0 0 ");
  WritePdfNumber(static_cast<int32_t>(int64_t{page.box[2]} - page.box[0]), 20);
  WriteRaw(" ");
  WritePdfNumber(page.height, 20);
  WriteArrayEnd();
  if (page.usesTransparency) {
    WriteKeyDictBegin(PdfName::Group);
    WriteType(PdfName::Group);
    WriteKeyNameInline(PdfName::S, PdfName::Transparency);
    WriteKeyNameInline(PdfName::CS, PdfName::DeviceRGB);
    WriteDictEnd();
  }
  WriteDictEnd();
  EndObject();

  BeginObject(page.fontDictObject);
  WriteDictBegin(false);
  BeginLongList();
  for (const auto& [resource, font] : page.fonts) {
    BreakLongLine();
    Printf("/F%u %u 0 R", resource, font);
  }
  WriteDictEnd();
  EndObject();

  WritePageResources(page);
  currentPage_ = -1;
  openPage_ = 0;
}

void PdfExporter::WritePageResources(const PageRecord& page) {
  BeginObject(page.resourcesObject);
  WriteDictBegin();
  WriteKeyArrayBegin(PdfName::ProcSet);
  WriteName(PdfName::PDF);
  if (!page.fonts.empty()) WriteName(PdfName::Text);
  if (!page.drawnImages.empty()) {
    WriteName(PdfName::ImageC);
    WriteName(PdfName::ImageI);
  }
  WriteArrayEnd();
  if (page.fontDictObject != 0) WriteKeyRef(PdfName::Font, page.fontDictObject);
  if (!page.drawnImages.empty()) {
    WriteKeyDictBegin(PdfName::XObject);
    BeginLongList();
    for (int32_t image : page.drawnImages) {
      BreakLongLine();
      Printf("/I%d %u 0 R", image + 1, ImageObject(image));
    }
    WriteDictEnd();
  }
  if (!page.contents.empty()) {
    WriteKeyDictBegin(PdfName::ExtGState);
    Printf("/GS1 %u 0 R", defaultGsObject_);
    BeginLongList();
    for (uint32_t alpha : page.alphaStates) {
      BreakLongLine();
      char name[16];
      FormatResourceName("GSA", alpha, name, sizeof name);
      Printf(" /%s %u 0 R", name, alphaObjects_[alpha]);
    }
    WriteDictEnd();
    WriteKeyDictBegin(PdfName::ColorSpace);
    Printf("/CS1 %u 0 R", rgbColourSpaceObject_);
    uint32_t k = 2;
    for (int32_t image : page.drawnImages) {
      const uint32_t space = ImageColourSpace(image);
      if (space == 0 || space == rgbColourSpaceObject_) continue;
      Printf(" /CS%u %u 0 R", k++, space);
    }
    WriteDictEnd();
  }
  WriteDictEnd();
  EndObject();
}

void PdfExporter::WritePagesTree() {
  BeginObject(pagesObject_);
  WriteDictBegin();
  WriteType(PdfName::Pages);
  WriteKeyArrayBegin(PdfName::Kids);
  BeginLongList();
  for (const PageRecord& page : pages_) {
    BreakLongLine();
    Printf(" %u 0 R", page.pageObject);
  }
  WriteArrayEnd();
  WriteKeyUInt(PdfName::Count, static_cast<uint32_t>(pages_.size()));
  WriteDictEnd();
  EndObject();
}
