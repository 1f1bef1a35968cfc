// A picture's form object. Written to the output while its content is
// converted once the compressed content outgrows what a picture holds:
// neither the stream's length nor the resources are known before the
// content ends, so the form names both as objects of their own, written
// right after it. A smaller picture's form is written whole at its end.
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture_content.h"
#include "picture/picture_resources.h"

class PdfExporter;

class PictureFormStream final : public CompressedSink {
 public:
  // `box` is the form's /BBox entry.
  PictureFormStream(PdfExporter& exporter, uint32_t form, std::string box);

  // The first bytes begin the form object; all are encrypted with its key
  // when the document is encrypted.
  void Take(const uint8_t* bytes, size_t n) override;
  bool open() const { return length_ != 0; }
  // After the content's last bytes: the end of the form, its length and
  // its resource dictionary.
  void Close(const PictureResources& resources);
  // The form of a picture whose stream was never taken, whole, with its
  // resources and length inline.
  void WriteWhole(const PictureResources& resources, bool compressed, const uint8_t* bytes, size_t n);

 private:
  void Open();
  // The form's dictionary up to its stream; `resources` and `length` are
  // the text after those keys (no /Resources when empty).
  void BeginForm(const std::string& resources, bool compressed, const std::string& length);

  PdfExporter& exporter_;
  uint32_t form_;
  std::string box_;
  uint32_t length_ = 0;  // the objects of the length and the resources
  uint32_t resources_ = 0;
  uint64_t written_ = 0;
  bool encrypted_ = false;
};
