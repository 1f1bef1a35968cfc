// The host's private comments: GDI comments whose data begins with the tag
// 0x5A51 and a kind. They mark pages, links, destinations, pictures, form
// fields, signature fields and image compression hints.
#include <algorithm>

#include "core/pdf_exporter.h"
#include "zq_pdf.h"

namespace {

constexpr uint32_t kCbData = 8;      // of EMR_GDICOMMENT
constexpr uint32_t kData = 12;       // where the comment data begins
constexpr uint32_t kCommentHead = 8;  // tag and kind

constexpr uint16_t kJpegMode = 1;
constexpr uint16_t kFlateMode = 2;
constexpr uint32_t kMaxJpegQuality = 100;

// A signature field: rectangle, 4 bytes not read, the two text lengths.
constexpr uint32_t kSignatureRect = 8;
constexpr uint32_t kSignatureNameBytes = 28;
constexpr uint32_t kSignatureTextBytes = 32;
constexpr uint32_t kSignatureTexts = 36;

std::u16string ReadUtf16(const uint8_t* bytes, uint32_t byteCount) {
  std::u16string text(byteCount / 2, u'\0');
  std::memcpy(text.data(), bytes, text.size() * sizeof(char16_t));
  return text;
}

}  // namespace

void PdfExporter::HandleHostComment(const EmfRecord& record) {
  const uint32_t size = record.U32(kCbData);
  record.RequirePart(kData, size);
  if (size < kCommentHead) return;
  const uint8_t* data = record.bytes() + kData;
  if (ReadChecked<uint32_t>(data, size, 0) != ZQ_COMMENT_TAG) return;
  switch (ReadChecked<uint32_t>(data, size, 4)) {
    case ZQ_COMMENT_IMAGE_HINT:
      SetImageHint(data, size);
      break;
    case ZQ_COMMENT_IMAGE_HINT_RESET:
      engine_.useJpeg = engine_.defaultUseJpeg;
      engine_.jpegQuality = engine_.defaultJpegQuality;
      break;
    case ZQ_COMMENT_PAGE_START:
      BeginPage(data, size);
      break;
    case ZQ_COMMENT_PAGE_END:
      EndPage();
      break;
    case ZQ_COMMENT_LINK_START:
      BeginHyperlink(data, size);
      break;
    case ZQ_COMMENT_LINK_END:
      EndHyperlink();
      break;
    case ZQ_COMMENT_DESTINATION:
      AddNamedDestination(data, size);
      break;
    case ZQ_COMMENT_FIELD_START:
      BeginFormField(data, size);
      break;
    case ZQ_COMMENT_FIELD_END:
      EndFormField(false);
      break;
    case ZQ_COMMENT_PICTURE_START:
      BeginPicture(data, size);
      break;
    case ZQ_COMMENT_SIGNATURE_START:
      BeginSignatureRegion(data, size);
      break;
    case ZQ_COMMENT_SIGNATURE_END:
      engine_.signatureRegion = false;
      break;
    default:
      break;  // a picture end outside a picture, or a kind without meaning
  }
}

void PdfExporter::SetImageHint(const uint8_t* data, uint32_t size) {
  const uint16_t mode = size >= 12 ? ReadChecked<uint16_t>(data, size, 8) : 0;
  if (mode == kJpegMode) {
    engine_.useJpeg = 1;
    engine_.jpegQuality = std::min<uint32_t>(ReadChecked<uint16_t>(data, size, 10), kMaxJpegQuality);
  } else if (mode == kFlateMode) {
    engine_.useJpeg = 0;
    engine_.jpegQuality = 0;
  } else {
    engine_.useJpeg = engine_.defaultUseJpeg;
    engine_.jpegQuality = engine_.defaultJpegQuality;
  }
}

void PdfExporter::BeginSignatureRegion(const uint8_t* data, uint32_t size) {
  if (size < kSignatureTexts) return;  // too short to be one: ignored
  const uint32_t nameBytes = ReadChecked<uint32_t>(data, size, kSignatureNameBytes);
  const uint32_t textBytes = ReadChecked<uint32_t>(data, size, kSignatureTextBytes);
  // The texts must lie inside the comment.
  if (uint64_t{kSignatureTexts} + nameBytes + textBytes > size) RaiseError(kErrorInternal);

  SignatureFieldRecord field;
  for (int i = 0; i < 4; ++i) field.rect[i] = ReadChecked<int32_t>(data, size, kSignatureRect + 4u * i);
  field.name = ReadUtf16(data + kSignatureTexts, nameBytes);
  field.text2 = ReadUtf16(data + kSignatureTexts + nameBytes, textBytes);
  field.page = openPage_;
  signatureFields_.push_back(std::move(field));
  engine_.signatureRegion = true;
}
