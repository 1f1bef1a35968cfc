// What the pictures of one export may write beyond what their records
// spell out. Nearly all of a picture's output grows with its records, but
// some of it outgrows them: an EMF+ path object is written again by every
// record that draws it, a glyph becomes its outline, a gradient-fill
// element an object of its own. That output is charged here, in bytes,
// against an allowance that grows with the size of the pictures, so that a
// metafile of small records cannot make the output grow by more than a
// fixed factor of its own size.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

class PictureBudget {
 public:
  // A picture whose records take that many bytes widens the allowance.
  void AddPicture(uint64_t recordBytes) {
    Widen(left_, recordBytes);
    Widen(clipReserve_, recordBytes);
  }
  // Takes `bytes` from what is left; false, taking nothing, when they do
  // not fit.
  bool Spend(uint64_t bytes) { return Take(left_, bytes); }
  // The same for a clip, which may also take from a reserve as large as the
  // allowance: a clip must still apply after the drawings that spent it,
  // yet clips repeated past both cannot grow the output either.
  bool SpendOnClip(uint64_t bytes) { return Take(left_, bytes) || Take(clipReserve_, bytes); }

 private:
  // Far more than ordinary documents spend.
  static constexpr uint64_t kFloor = uint64_t{4} << 20;
  static constexpr uint64_t kBytesPerRecordByte = 16;

  static void Widen(uint64_t& room, uint64_t recordBytes) {
    const uint64_t headroom = std::numeric_limits<uint64_t>::max() - room;
    room += std::min(headroom, recordBytes * kBytesPerRecordByte);  // a picture's size is 32-bit
  }
  static bool Take(uint64_t& room, uint64_t bytes) {
    if (bytes > room) return false;
    room -= bytes;
    return true;
  }

  uint64_t left_ = kFloor;
  uint64_t clipReserve_ = kFloor;
};
