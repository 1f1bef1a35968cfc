// JPEG encoding of prepared page-image pixels through the platform's
// encoder. A failure is never an error: the caller compresses with Flate.
#include "page/jpeg_encoding.h"

#include <cstring>

#include "core/pdf_exporter.h"
#include "platform/imaging.h"

namespace {

// Owns the encoder's block.
class EncodedImage {
 public:
  EncodedImage() = default;
  EncodedImage(const EncodedImage&) = delete;
  EncodedImage& operator=(const EncodedImage&) = delete;
  ~EncodedImage() { FreeEncodedImage(data); }

  BYTE* data = nullptr;
  SIZE_T size = 0;
};

}  // namespace

float JpegQualityValue(uint32_t quality) {
  return quality >= 1 && quality <= 99 ? static_cast<float>(quality) / 100.0f : 1.0f;
}

bool PdfExporter::EncodeJpeg(const uint8_t* pixels, int32_t width, int32_t height, uint32_t quality) {
  ReserveCompressBuffer(0);
  compressedLength_ = 0;
  if (pixels == nullptr || width <= 0 || height == 0) return false;
  const uint64_t rows = height < 0 ? 0 - static_cast<uint64_t>(int64_t{height}) : static_cast<uint64_t>(height);
  const uint64_t stride = uint64_t(width) * 3;
  if (rows > UINT32_MAX || stride > UINT32_MAX) return false;

  EncodedImage encoded;
  if (!EncodeJpegRgb24(pixels, static_cast<UINT>(width), static_cast<UINT>(rows), static_cast<UINT>(stride),
                       JpegQualityValue(quality), &encoded.data, &encoded.size) ||
      encoded.data == nullptr || encoded.size == 0)
    return false;
  uint8_t* room = compressBuffer_.Reserve(encoded.size, ByteBuffer::kDiscard);
  std::memcpy(room, encoded.data, encoded.size);
  compressedLength_ = encoded.size;
  return true;
}
