/*
 * Writes a picture's form object in one of two ways. A long picture arrives in pieces through
 * Take, whose first call opens the object before its length and resources are known; Close then
 * ends the stream and writes both as objects of their own. A short picture goes out in one
 * WriteWhole, with both inside the form's dictionary.
 */
#include "picture/picture_form_stream.h"

#include <cinttypes>
#include <string>
#include <utility>

#include "core/pdf_exporter.h"
#include "picture/picture_form.h"

PictureFormStream::PictureFormStream(PdfExporter& exporter, uint32_t form, std::string box)
    : exporter_(exporter), form_(form), box_(std::move(box)) {}

void PictureFormStream::Open() {
  // The output before the form must be able to leave the buffer while the
  // stream grows.
  exporter_.FillStreamHoles();
  // Two numbers in a row: if the first is 41, the dictionary refers to 41 for its length and 42
  // for its resources, and Close writes both objects.
  length_ = exporter_.ReserveObjects(2);
  resources_ = length_ + 1;
  BeginForm(' ' + std::to_string(resources_) + " 0 R\n", true, ' ' + std::to_string(length_) + " 0 R\n>>\n");
  exporter_.BeginStream();
  encrypted_ = (exporter_.flags() & ExporterFlags::kEncrypt) != 0;
  if (encrypted_) exporter_.BeginEncryptedPieces(form_);
}

// `length` also carries the ">>" that closes the dictionary, so it has to be written last.
void PictureFormStream::BeginForm(const std::string& resources, bool compressed, const std::string& length) {
  exporter_.BeginObject(form_);
  exporter_.WriteRaw("<<\n");
  exporter_.WriteType(PdfName::XObject);
  exporter_.WriteSubtype(PdfName::Form);
  if (!resources.empty()) {
    exporter_.WriteRaw("/Resources");
    exporter_.WriteRaw(resources.c_str());
  }
  exporter_.WriteRaw(box_.c_str());
  if (compressed) exporter_.WriteFilter("FlateDecode");
  exporter_.WriteName(PdfName::Length);
  exporter_.WriteRaw(length.c_str());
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
  // The empty last piece ends the encryption, so it comes before the stream is closed. Close
  // relies on an earlier Take for the reserved numbers.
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

void PictureFormStream::WriteWhole(const PictureResources& resources, bool compressed, const uint8_t* bytes,
                                   size_t n) {
  BeginForm(resources.NeedsDictionary() ? '\n' + PictureResourceDictionary(resources) : std::string(), compressed,
            ' ' + std::to_string(n) + "\n>>\n");
  exporter_.WriteStream(bytes, n);
  exporter_.EndObject();
}
