#include "picture/picture_content.h"

#include <algorithm>
#include <limits>

#include "support/error.h"

namespace {

// Compressed bytes are taken out of zlib this many at a time.
constexpr size_t kChunk = 16 * 1024;

}  // namespace

PictureContent::PictureContent(CompressedSink* sink) : sink_(sink) {
  // Level 9, as every other stream of the file.
  streaming_ = deflateInit(&stream_, 9) == Z_OK;
}

PictureContent::~PictureContent() {
  if (streaming_) deflateEnd(&stream_);
}

void PictureContent::Drain() {
  if (!streaming_ || window_.size() <= kWindow) return;
  if (!Feed(window_.size() - 1, Z_NO_FLUSH)) RaiseError(kErrorInternal);
}

bool PictureContent::Finish() {
  if (!streaming_) return false;
  if (!Feed(window_.size(), Z_FINISH)) RaiseError(kErrorInternal);
  if (sent_) Send();
  return true;
}

bool PictureContent::Feed(size_t n, int flush) {
  size_t fed = 0;
  int result = Z_OK;
  do {
    // zlib counts in 32-bit units.
    const size_t piece = std::min<size_t>(n - fed, std::numeric_limits<uInt>::max());
    const bool last = fed + piece == n;
    stream_.next_in = reinterpret_cast<Bytef*>(window_.data() + fed);
    stream_.avail_in = static_cast<uInt>(piece);
    do {
      const size_t held = compressed_.size();
      compressed_.resize(held + kChunk);
      stream_.next_out = compressed_.data() + held;
      stream_.avail_out = static_cast<uInt>(kChunk);
      result = deflate(&stream_, last ? flush : Z_NO_FLUSH);
      compressed_.resize(held + kChunk - stream_.avail_out);
      if (result == Z_STREAM_ERROR) return false;
      if (sink_ != nullptr && compressed_.size() >= kWindow) Send();
    } while (stream_.avail_out == 0 || stream_.avail_in != 0 || (last && flush == Z_FINISH && result != Z_STREAM_END));
    fed += piece;
  } while (fed < n);
  window_.erase(0, n);
  // One large record leaves a large window behind: give it back.
  if (window_.capacity() > 4 * kWindow) window_.shrink_to_fit();
  return flush != Z_FINISH || result == Z_STREAM_END;
}

void PictureContent::Send() {
  sent_ = true;
  sink_->Take(compressed_.data(), compressed_.size());
  compressed_.clear();
}
