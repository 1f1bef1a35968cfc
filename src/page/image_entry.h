// One entry of the document-wide image list: a bitmap (with an optional soft
// mask) or a vector picture. Its position plus one is its resource number
// ("/I" and the number). The pointers point into the metafile bits of the
// page that made the entry and are followed only until that page's end.
#pragma once

#include <cstdint>

#include "page/graphics_state.h"

struct ImageEntry {
  const uint8_t* record = nullptr;  // the bitmap record; null for a picture
  const uint8_t* header = nullptr;  // BITMAPINFOHEADER inside the record
  const uint8_t* bits = nullptr;
  uint32_t headerSize = 0;  // header plus colour table
  uint32_t bitsSize = 0;
  uint32_t bitsPerPixel = 0;
  uint8_t headerDigest[16] = {};
  uint8_t bitsDigest[16] = {};
  uint32_t objectNumber = 0;  // the XObject once written
  const uint8_t* maskRecord = nullptr;
  const uint8_t* maskHeader = nullptr;
  const uint8_t* maskBits = nullptr;
  uint32_t maskHeaderSize = 0;
  uint32_t maskBitsSize = 0;
  uint32_t maskBitsPerPixel = 0;
  uint8_t maskHeaderDigest[16] = {};
  uint8_t maskBitsDigest[16] = {};
  uint32_t softMaskObject = 0;
  int32_t sourceHeight = 0;
  uint32_t jpegQuality = 0;
  uint32_t colourSpaceObject = 0;
  TwipsRect pictureRect;  // pictures only
  uint8_t useJpeg = 0;
  uint8_t isPicture = 0;
  // Pictures only: the first record of the picture and its closing comment.
  const uint8_t* pictureFirst = nullptr;
  const uint8_t* pictureEnd = nullptr;
};
