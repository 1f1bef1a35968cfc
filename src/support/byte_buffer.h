// A growable byte array with shared, copy-on-write storage and an optional
// wipe of its bytes whenever they are released.
#pragma once

#include <cstdint>
#include <memory>

class ByteBuffer {
 public:
  // Reserve options; the call may add kZero to the caller's word.
  enum : uint32_t { kFill = 1, kZero = 2, kShrink = 4, kDiscard = 8 };
  enum : uint32_t { kWipeOnRelease = 1 };

  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer& other);
  ByteBuffer& operator=(const ByteBuffer& other);
  ~ByteBuffer();

  // Makes the size exactly n and answers the data address. Throws
  // std::bad_alloc when an array cannot be allocated. The wipe flag stays:
  // a buffer marked for secrets remains marked while it is reused.
  uint8_t* Reserve(uint64_t n, uint32_t& options);
  uint8_t* Reserve(uint64_t n, uint32_t&& options = kFill) { uint32_t o = options; return Reserve(n, o); }
  // Drops the content (wiped first when flagged) and empties the buffer;
  // the flags are 0 afterwards. While no private heap is recorded the
  // storage is kept (wiped when flagged) until destruction or a reserve.
  int Clear();
  // Shares another buffer's storage and its view of it (data, size,
  // capacity); keeps this buffer's growth step and flags.
  void Assign(const ByteBuffer& other);
  bool IsSoleOwner() const;

  uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }
  uint64_t capacity() const { return capacity_; }
  uint64_t growth() const { return growth_; }
  void set_growth(uint64_t growth) { growth_ = growth; }
  uint32_t flags() const { return flags_; }
  void set_flags(uint32_t flags) { flags_ = flags; }

 private:
  void Adopt(uint8_t* array, uint64_t capacity);
  // Wipes all capacity bytes when flagged and not shared with another buffer.
  void WipeIfFlagged();
  // Wipes as above, drops this buffer's share and empties the view; the
  // flags and the growth step stay.
  void Release();

  std::shared_ptr<uint8_t> storage_;
  uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
  uint64_t capacity_ = 0;
  uint64_t growth_ = 0;
  uint32_t flags_ = 0;
};
