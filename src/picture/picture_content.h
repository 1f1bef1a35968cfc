// The content of one picture's form, compressed while the picture is
// converted: operators are appended to a window, and whenever the window
// has passed its size at a point between operators (after each record,
// before each EMF+ path), all of it but its last byte goes to the
// compressor. Once the compressed stream passes a window too, it goes on to
// a sink (the form's stream in the output) as it is produced. A picture
// holds about one window of text (or one record's content) and one window
// of compressed bytes, however long its content grows.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// Where a picture's compressed stream goes once it outgrows a window.
class CompressedSink {
 public:
  virtual void Take(const uint8_t* bytes, size_t n) = 0;

 protected:
  ~CompressedSink() = default;
};

class PictureContent {
 public:
  // Without a sink the whole compressed stream is held.
  explicit PictureContent(CompressedSink* sink = nullptr);
  ~PictureContent();
  PictureContent(const PictureContent&) = delete;
  PictureContent& operator=(const PictureContent&) = delete;

  // Where the picture's operators go.
  std::string& window() { return window_; }
  // Between operators: a full window goes to the compressor. The last byte
  // stays, so the end of the picture still sees its final line feed.
  void Drain();
  // At the end of the picture: the rest goes to the compressor, and to the
  // sink when it has had bytes already. False when the compressor could not
  // be had; the window then holds the whole content.
  bool Finish();
  // Whether the sink has taken the stream; it then has all of it after
  // Finish, else compressed() holds it.
  bool sent() const { return sent_; }
  const std::vector<uint8_t>& compressed() const { return compressed_; }

 private:
  // Feeds `n` bytes of the window's start with the flush mode; false when
  // zlib fails.
  bool Feed(size_t n, int flush);
  // The compressed bytes held go to the sink.
  void Send();

  static constexpr size_t kWindow = 64 * 1024;

  z_stream stream_{};
  bool streaming_ = false;
  CompressedSink* sink_;
  bool sent_ = false;
  std::string window_;
  std::vector<uint8_t> compressed_;
};
