// Bitmaps of pictures: which bitmap records are drawn or become masks, their
// placement in the content, and their image XObjects.
#pragma once

#include <string>
#include <vector>

#include "picture/bitmap_records.h"
#include "picture/picture_resources.h"

class EmfRecord;
class PdfExporter;
class PictureConverter;

// EMR_BITBLT, EMR_STRETCHBLT or EMR_STRETCHDIBITS: draws the bitmap (or files
// it as a mask for the next record, through the pending mask), reserving an
// object number for each image and mask entry.
void DrawPictureBitmap(PictureConverter& picture, const EmfRecord& record);
// The drawing of the part of a bitmap its record copies as the image
// XObject `object` over its destination: "q", the placement matrices (and
// a clip to the destination when only a part shows), "Do", "Q".
void PlacePictureBitmap(std::string& content, const PictureBitmapRecord& bitmap, const BitmapPart& part,
                        uint32_t object);
// After the form: one image XObject per entry (with its palette objects).
void WritePictureImages(PdfExporter& exporter, std::vector<PictureImage>& images);
// After the images: one DeviceGray image XObject per mask entry.
void WritePictureMasks(PdfExporter& exporter, std::vector<PictureImage>& masks);
