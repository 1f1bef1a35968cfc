// Image encoding: 24-bit RGB rows in, a complete baseline JPEG file out.
#pragma once

#include "platform/types.h"

extern "C" {

// Encodes `height` rows of `width` red, green, blue triples, the first row
// the top one, each `stride` bytes after the previous. `quality` is the
// encoder's image quality from 0 (smallest file) to 1 (best). On success
// answers TRUE with the file in a block of `*size` bytes at `*jpeg`, which
// the caller releases with FreeEncodedImage; on failure FALSE, and *jpeg is
// null and *size 0.
BOOL EncodeJpegRgb24(const BYTE* rows, UINT width, UINT height, UINT stride, float quality, BYTE** jpeg,
                     SIZE_T* size);

// Releases a block of EncodeJpegRgb24; null is ignored.
void FreeEncodedImage(BYTE* block);

}  // extern "C"
