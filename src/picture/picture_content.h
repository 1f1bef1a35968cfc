// The content of one picture's form, compressed while the picture is
// converted: operators are appended to a window, and whenever the window
// has passed its size at a point between operators (after each record,
// before each EMF+ path), all of it but its last byte goes to the
// compressor. A picture holds its compressed stream and about one window
// (or one record's content) of text, however long its content grows.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

class PictureContent {
 public:
  PictureContent();
  ~PictureContent();
  PictureContent(const PictureContent&) = delete;
  PictureContent& operator=(const PictureContent&) = delete;

  // Where the picture's operators go.
  std::string& window() { return window_; }
  // Between operators: a full window goes to the compressor. The last byte
  // stays, so the end of the picture still sees its final line feed.
  void Drain();
  // At the end of the picture: the rest goes to the compressor. False
  // when the compressor could not be had; the window then holds the whole
  // content.
  bool Finish();
  const std::vector<uint8_t>& compressed() const { return compressed_; }

 private:
  // Feeds `n` bytes of the window's start with the flush mode; false when
  // zlib fails.
  bool Feed(size_t n, int flush);

  static constexpr size_t kWindow = 64 * 1024;

  z_stream stream_{};
  bool streaming_ = false;
  std::string window_;
  std::vector<uint8_t> compressed_;
};
