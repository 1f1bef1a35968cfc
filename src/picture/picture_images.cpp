// Bitmap records of pictures: raster fills, images placed over their
// destination, and mask bitmaps carried to the image that follows them.
// An image or mask gets its object number only once its bitmap was found
// whole inside its record, so every number reserved here is written.
#include "picture/picture_images.h"

#include <cstdio>

#include "core/exporter_flags.h"
#include "core/pdf_exporter.h"
#include "page/emf_record.h"
#include "picture/bitmap_records.h"
#include "picture/picture_converter.h"
#include "picture/picture_objects.h"
#include "picture/picture_operators.h"

namespace {

// BLACKNESS, WHITENESS and PATCOPY paint the destination rectangle.
void FillDestination(PictureConverter& picture, const PictureBitmapRecord& bitmap, std::optional<uint32_t> colour) {
  std::string& content = picture.content();
  // PATCOPY paints with the brush: a null brush paints nothing.
  if (!colour && picture.state().IsNullBrush(picture.objects())) return;
  if (colour) {
    AppendOperator(content, "q");
    SelectOpaqueState(picture);
    // The colour before the rectangle: nothing may stand between a path
    // and its painting operator.
    AppendFillColour(content, *colour);
  }
  AppendRectangle(content, static_cast<float>(bitmap.x), static_cast<float>(bitmap.y), static_cast<float>(bitmap.cx),
                  static_cast<float>(bitmap.cy));
  AppendOperator(content, picture.state().FillOperator());
  if (colour) AppendOperator(content, "Q");
}

void AddImage(PictureConverter& picture, const EmfRecord& record, const PictureBitmapRecord& bitmap,
              bool takesMask) {
  // A source rectangle without a pixel of the bitmap copies nothing.
  const std::optional<BitmapPart> part = CopiedPart(bitmap);
  if (!part) return;
  PictureImage image;
  image.objectNumber = picture.ReserveObject();
  image.record = record.bytes();
  image.recordSize = record.size();
  image.recordType = static_cast<int32_t>(bitmap.type);
  PendingPictureMask& mask = picture.pending_mask();
  if (takesMask && mask.pending) {
    image.hasMask = 1;
    image.maskObject = mask.object;
  }
  mask.Clear();
  picture.resources().images.push_back(image);
  const bool translucent = picture.state().currentAlpha != 255;
  if (translucent) {
    AppendOperator(picture.content(), "q");
    SelectOpaqueState(picture);
  }
  PlacePictureBitmap(picture.content(), bitmap, *part, image.objectNumber);
  if (translucent) AppendOperator(picture.content(), "Q");
}

// A SRCPAINT bitmap directly before a SRCAND one is that image's mask.
// It is filed only when both bitmaps can be written and the mask is one
// a soft mask is made from; otherwise the record is dropped and the image
// drawn alone.
void FileMask(PictureConverter& picture, const EmfRecord& record, const PictureBitmapRecord& bitmap) {
  const uint8_t* next = picture.NextRecord();
  if (next == nullptr) return;
  const std::optional<PictureBitmapRecord> image = ReadPictureBitmap(next, EmfRecord(next).size());
  if (!image || image->type != emr::kStretchDiBits || image->rop != rop::kSrcAnd || !image->bitmap) return;
  if (!bitmap.bitmap || !IsUsableMask(*bitmap.bitmap)) return;
  // PDF/A keeps images opaque, as on pages.
  if ((picture.exporter().flags() & ExporterFlags::kPdfAMask) != ExporterFlags::kPdfAOff) return;
  PictureImage mask;
  mask.objectNumber = picture.ReserveObject();
  mask.record = record.bytes();
  mask.recordSize = record.size();
  mask.recordType = static_cast<int32_t>(bitmap.type);
  picture.resources().masks.push_back(mask);
  picture.pending_mask().pending = true;
  picture.pending_mask().object = mask.objectNumber;
}

bool IsStretchDiBits(const uint8_t* record) {
  return record != nullptr && EmfRecord(record).type() == emr::kStretchDiBits;
}

}  // namespace

void PlacePictureBitmap(std::string& content, const PictureBitmapRecord& bitmap, const BitmapPart& part,
                        uint32_t object) {
  AppendOperator(content, "q");
  if (IsWholeBitmap(bitmap, part)) {
    // The origin to the destination's lower-left corner (picture space runs
    // downwards), the unit square to its size, and the first row at the top.
    AppendMatrix(content, 1, 0, 0, 1, static_cast<float>(bitmap.x),
                 static_cast<float>(bitmap.y) + static_cast<float>(bitmap.cy));
    AppendMatrix(content, static_cast<float>(bitmap.cx) / 20.0f, 0, 0, static_cast<float>(bitmap.cy) / 20.0f, 0, 0);
    AppendMatrix(content, 1, 0, 0, -1, 0, 0);
  } else {
    // Only the part shows: the destination clips the bitmap, which is
    // placed so that the part fills it. Pixel (u, v) of the bitmap (from its
    // top-left corner) lands at x + (u - part.x) kx, y + (v - part.y) ky.
    AppendRectangle(content, static_cast<float>(bitmap.x), static_cast<float>(bitmap.y),
                    static_cast<float>(bitmap.cx), static_cast<float>(bitmap.cy));
    AppendOperator(content, "W n");
    const DibHeader header = *ReadDibHeader(*bitmap.bitmap);
    const auto width = static_cast<double>(header.width);
    const auto rows = static_cast<double>(header.rows());
    const double kx = static_cast<double>(bitmap.cx) / static_cast<double>(part.cx);
    const double ky = static_cast<double>(bitmap.cy) / static_cast<double>(part.cy);
    AppendMatrix(content, static_cast<float>(width * kx / 20), 0, 0, static_cast<float>(-rows * ky / 20),
                 static_cast<float>(bitmap.x - static_cast<double>(part.x) * kx),
                 static_cast<float>(bitmap.y + (rows - static_cast<double>(part.y)) * ky));
  }
  char text[40];
  std::snprintf(text, sizeof text, "/EmbBitmap%u Do", object);
  AppendOperator(content, text);
  AppendOperator(content, "Q");
}

void DrawPictureBitmap(PictureConverter& picture, const EmfRecord& record) {
  const std::optional<PictureBitmapRecord> bitmap = ReadPictureBitmap(record.bytes(), record.size());
  if (!bitmap) return;
  const bool drawable = bitmap->bitmap.has_value();
  switch (bitmap->type) {
    case emr::kBitBlt:
      switch (bitmap->rop) {
        case rop::kBlackness: FillDestination(picture, *bitmap, 0); break;
        case rop::kWhiteness: FillDestination(picture, *bitmap, 0x00FFFFFF); break;
        case rop::kPatCopy: FillDestination(picture, *bitmap, std::nullopt); break;
        case rop::kSrcCopy:
          if (drawable) AddImage(picture, record, *bitmap, false);
          break;
        default: break;
      }
      break;
    case emr::kStretchBlt:
      if (drawable) AddImage(picture, record, *bitmap, false);
      break;
    case emr::kStretchDiBits:
      switch (bitmap->rop) {
        case rop::kSrcPaint:
          if (IsStretchDiBits(picture.NextRecord())) {
            FileMask(picture, record, *bitmap);
            break;
          }
          [[fallthrough]];
        case rop::kSrcAnd:
        case rop::kSrcCopy:
          if (drawable) AddImage(picture, record, *bitmap, true);
          break;
        case rop::kBlackness: FillDestination(picture, *bitmap, 0); break;
        case rop::kWhiteness: FillDestination(picture, *bitmap, 0x00FFFFFF); break;
        default: break;
      }
      break;
    default: break;
  }
}
