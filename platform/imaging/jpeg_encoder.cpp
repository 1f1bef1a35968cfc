// JPEG encoding over libjpeg-turbo. The library reports errors by calling
// back, so the callback leaves through longjmp: nothing with a destructor
// lives between setjmp and the library calls, and the output block is a
// plain malloc'ed array released by hand on every path.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/imaging.h"
#include "platform/testing.h"

namespace {

// JPEG frames hold 16-bit sizes.
constexpr UINT kMaxSide = 65500;
constexpr size_t kFirstBlock = 64 * 1024;

struct Failure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void LeaveOnError(j_common_ptr cinfo) {
  auto* failure = reinterpret_cast<Failure*>(cinfo->err);
  std::longjmp(failure->jump, 1);
}

void KeepQuiet(j_common_ptr, int) {}

// A growing malloc'ed block as the library's destination.
struct Destination {
  jpeg_destination_mgr manager;
  BYTE* block;
  size_t capacity;
  size_t size;  // bytes finished at term_destination
};

void InitDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  d->manager.next_output_byte = d->block;
  d->manager.free_in_buffer = d->capacity;
}

boolean GrowDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  const size_t capacity = d->capacity * 2;
  auto* grown = static_cast<BYTE*>(std::realloc(d->block, capacity));
  if (grown == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
  d->block = grown;
  // The library asks only when the whole buffer is full.
  d->manager.next_output_byte = grown + d->capacity;
  d->manager.free_in_buffer = capacity - d->capacity;
  d->capacity = capacity;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  d->size = d->capacity - d->manager.free_in_buffer;
}

int LibraryQuality(float quality) {
  if (!(quality > 0.0f)) return 1;  // also NaN
  if (quality >= 1.0f) return 100;
  const int scaled = static_cast<int>(quality * 100.0f + 0.5f);
  return scaled < 1 ? 1 : scaled;
}

// Runs the compression; false when the library reported an error.
bool Compress(jpeg_compress_struct* cinfo, Failure* failure, Destination* destination, const BYTE* rows, UINT width,
              UINT height, UINT stride, int quality) {
  if (setjmp(failure->jump) != 0) return false;
  jpeg_create_compress(cinfo);
  cinfo->dest = &destination->manager;
  cinfo->image_width = width;
  cinfo->image_height = height;
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);  // baseline, Huffman-coded, YCbCr 4:2:0
  jpeg_set_quality(cinfo, quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row = const_cast<BYTE*>(rows + static_cast<size_t>(cinfo->next_scanline) * stride);
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

extern "C" BOOL EncodeJpegRgb24(const BYTE* rows, UINT width, UINT height, UINT stride, float quality, BYTE** jpeg,
                                SIZE_T* size) {
  if (jpeg == nullptr || size == nullptr) return FALSE;
  *jpeg = nullptr;
  *size = 0;
  if (rows == nullptr || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      stride < static_cast<uint64_t>(width) * 3)
    return FALSE;
  if (ZqTestShouldFail("EncodeJpegRgb24")) return FALSE;

  Failure failure;
  std::memset(&failure, 0, sizeof failure);
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = LeaveOnError;
  failure.manager.emit_message = KeepQuiet;

  Destination destination;
  std::memset(&destination, 0, sizeof destination);
  destination.block = static_cast<BYTE*>(std::malloc(kFirstBlock));
  if (destination.block == nullptr) return FALSE;
  destination.capacity = kFirstBlock;
  destination.manager.init_destination = InitDestination;
  destination.manager.empty_output_buffer = GrowDestination;
  destination.manager.term_destination = TermDestination;

  const bool done = Compress(&cinfo, &failure, &destination, rows, width, height, stride, LibraryQuality(quality));
  jpeg_destroy_compress(&cinfo);
  if (!done || destination.size == 0) {
    std::free(destination.block);
    return FALSE;
  }
  *jpeg = destination.block;
  *size = destination.size;
  return TRUE;
}

extern "C" void FreeEncodedImage(BYTE* block) { std::free(block); }
