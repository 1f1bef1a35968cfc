#include "picture/picture_form_stream.h"

#include <cinttypes>
#include <utility>

#include "core/pdf_exporter.h"
#include "picture/picture_form.h"

PictureFormStream::PictureFormStream(PdfExporter& exporter, uint32_t form, std::string box)
    : exporter_(exporter), form_(form), box_(std::move(box)) {}

void PictureFormStream::Open() {
  // The output before the form must be able to leave the buffer while the
  // stream grows.
  exporter_.FillStreamHoles();
  length_ = exporter_.ReserveObjects(2);
  resources_ = length_ + 1;
  exporter_.BeginObject(form_);
  exporter_.WriteRaw("<<\n");
  exporter_.WriteType(PdfName::XObject);
  exporter_.WriteSubtype(PdfName::Form);
  exporter_.Printf("/Resources %u 0 R\n", resources_);
  exporter_.WriteRaw(box_.c_str());
  exporter_.WriteFilter("FlateDecode");
  exporter_.WriteName(PdfName::Length);
  exporter_.Printf(" %u 0 R\n>>\n", length_);
  exporter_.BeginStream();
  encrypted_ = (exporter_.flags() & ExporterFlags::kEncrypt) != 0;
  if (encrypted_) exporter_.BeginEncryptedPieces(form_);
}

void PictureFormStream::Take(const uint8_t* bytes, size_t n) {
  if (!open()) Open();
  if (encrypted_)
    exporter_.WriteEncryptedPiece(bytes, n, false);
  else
    exporter_.Write(bytes, n);
  written_ += n;
}

void PictureFormStream::Close(const PictureResources& resources) {
  if (encrypted_) exporter_.WriteEncryptedPiece(nullptr, 0, true);
  exporter_.EndStream();
  exporter_.EndObject();
  exporter_.BeginObject(length_);
  exporter_.Printf("%" PRIu64 "\n", written_);
  exporter_.EndObject();
  exporter_.BeginObject(resources_);
  exporter_.WriteRaw(PictureResourceDictionary(resources).c_str());
  exporter_.EndObject();
}
