// The names dictionary, the catalog, the document information and the
// encryption dictionary.
#include "core/pdf_exporter.h"

void PdfExporter::WriteNamesDictionary() {
  if (destsTree_ == 0 && javaScriptTree_ == 0 && embeddedFilesNames_ == 0) return;
  namesObject_ = BeginNewObject();
  WriteDictBegin();
  if (javaScriptTree_ != 0) WriteKeyRef(PdfName::JavaScript, javaScriptTree_);
  if (destsTree_ != 0) WriteKeyRef(PdfName::Dests, destsTree_);
  if (embeddedFilesNames_ != 0) WriteKeyRef(PdfName::EmbeddedFiles, embeddedFilesNames_);
  WriteDictEnd();
  EndObject();
}

void PdfExporter::WriteCatalog() {
  rootObject_ = BeginNewObject();
  WriteDictBegin();
  WriteType(PdfName::Catalog);
  WriteKeyRef(PdfName::Pages, pagesObject_);
  if (acroFormObject_ != 0) WriteKeyRef(PdfName::AcroForm, acroFormObject_);
  if (xmpObject_ != 0) WriteKeyRef(PdfName::Metadata, xmpObject_);
  WriteOutputIntents();
  if (flags_ & ExporterFlags::kLocationIsUrl) {
    WriteKeyDictBegin(PdfName::URI);
    WriteName(PdfName::Base);
    WriteBaseUri(documentLocation_);
    WriteDictEnd();
  }
  if (namesObject_ != 0) WriteKeyRef(PdfName::Names, namesObject_);
  if (pdfaPart_ != 0 && attachmentCount_ != 0) {
    // The file specifications follow the embedded-files names object.
    WriteKeyArrayBegin(PdfName::AF);
    BeginLongList();
    for (uint32_t i = 1; i <= attachmentCount_; ++i) {
      BreakLongLine();
      Printf(" %u 0 R", embeddedFilesNames_ + i);
    }
    WriteArrayEnd();
  }
  WriteKeyArrayBegin(PdfName::OpenAction);
  Printf(" %u 0 R", pages_.front().pageObject);
  WriteName(PdfName::XYZ);
  WriteRaw(" null null null");
  WriteArrayEnd();
  WriteKeyDictBegin(PdfName::PageLabels);
  WriteName(PdfName::Nums);
  WriteRaw(" [0 << /S /D >> ]");
  WriteDictEnd();
  WriteDictEnd();
  EndObject();
}

void PdfExporter::WriteDocumentInformation() {
  infoObject_ = BeginNewObject();
  WriteDictBegin();
  const std::pair<PdfName, const std::u16string*> entries[] = {
      {PdfName::Title, &title_},       {PdfName::Author, &author_},   {PdfName::Subject, &subject_},
      {PdfName::Keywords, &keywords_}, {PdfName::Creator, &creator_},
  };
  for (const auto& [key, text] : entries) {
    if (text->empty()) continue;
    WriteKeySpace(key);
    WriteTextStringLine(*text, 0);
  }
  WriteKeySpace(PdfName::Producer);
  WriteStringLiteral(producer_.data(), producer_.size(), 0);
  WriteNewline();
  const std::pair<PdfName, const DateTime*> dates[] = {
      {PdfName::CreationDate, (infoPresence_ & InfoPresence::kCreationDate) ? &creationDate_ : nullptr},
      {PdfName::ModDate, (infoPresence_ & InfoPresence::kModificationDate) ? &modificationDate_ : nullptr},
  };
  for (const auto& [key, date] : dates) {
    std::string text;
    if (date == nullptr || !date->ToPdfDate(text)) continue;
    WriteKeySpace(key);
    WriteStringLiteral(text.data(), text.size(), 0);
    WriteNewline();
  }
  WriteDictEnd();
  EndObject();
}

void PdfExporter::WriteEncryptionDictionary() {
  encryptObject_ = BeginNewObject();
  WriteDictBegin();
  WriteKeyName(PdfName::Filter, PdfName::Standard);
  WriteKeyUIntInline(PdfName::Length, security_.keyLength * 8);
  WriteKeyUIntInline(PdfName::R, 3);
  WriteKeyUIntInline(PdfName::V, 2);
  WriteKeyInt(PdfName::P, security_.permissions);
  // O and U stay plain: readers need them to derive the key.
  WriteRaw("/O ");
  WriteStringLiteral(security_.ownerValue, sizeof security_.ownerValue, StringMode::kNeverEncrypt);
  WriteNewline();
  WriteRaw("/U ");
  WriteStringLiteral(security_.userValue, sizeof security_.userValue, StringMode::kNeverEncrypt);
  WriteNewline();
  WriteDictEnd();
  EndObject();
}
