#include "support/byte_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "support/error.h"
#include "support/heap.h"
#include "support/host_memory.h"

namespace {

// Beyond this no array new can succeed; refusing early keeps the size
// arithmetic (and the allocator) away from absurd requests.
constexpr uint64_t kMaxArray = static_cast<uint64_t>(PTRDIFF_MAX);

uint8_t* NewArray(uint64_t n) {
  if (n > kMaxArray) ThrowBadAlloc();
  uint8_t* array = new (std::nothrow) uint8_t[static_cast<size_t>(n)];
  if (array == nullptr) ThrowBadAlloc();
  return array;
}

}  // namespace

ByteBuffer::ByteBuffer(const ByteBuffer& other)
    : storage_(other.storage_),
      data_(other.data_),
      size_(other.size_),
      capacity_(other.capacity_),
      growth_(other.growth_),
      flags_(other.flags_) {}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
  if (this == &other) return *this;
  if (storage_ != other.storage_) Release();
  storage_ = other.storage_;
  data_ = other.data_;
  size_ = other.size_;
  capacity_ = other.capacity_;
  growth_ = other.growth_;
  flags_ = other.flags_;
  return *this;
}

ByteBuffer::~ByteBuffer() {
  // Wipes (when flagged) and lets go whether or not the heap is recorded:
  // the array is ours until this point.
  Release();
  growth_ = 0;
  flags_ = 0;
}

void ByteBuffer::WipeIfFlagged() {
  // A shared array is still in use by another buffer: never wipe it.
  if ((flags_ & kWipeOnRelease) && data_ != nullptr && capacity_ != 0 && IsSoleOwner()) {
    SecureZero(data_, static_cast<size_t>(capacity_));
  }
}

void ByteBuffer::Release() {
  WipeIfFlagged();
  storage_.reset();
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

void ByteBuffer::Adopt(uint8_t* array, uint64_t capacity) {
  // The shared count may fail to allocate; the deleter then frees the array.
  std::shared_ptr<uint8_t> next(array, vk::array_deleter());
  WipeIfFlagged();
  storage_ = std::move(next);
  data_ = array;
  capacity_ = capacity;
}

int ByteBuffer::Clear() {
  if (IsPrivateHeapRecorded()) {
    Release();
  } else {
    // Detached: the storage is kept until destruction or the next reserve,
    // but secrets are not left behind meanwhile.
    WipeIfFlagged();
  }
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  flags_ = 0;
  return 0;
}

void ByteBuffer::Assign(const ByteBuffer& other) {
  if (this == &other) return;
  if (storage_ != other.storage_) Release();
  storage_ = other.storage_;
  // The view must follow the storage, or data would point into an array
  // this buffer no longer holds.
  data_ = other.data_;
  size_ = other.size_;
  capacity_ = other.capacity_;
}

bool ByteBuffer::IsSoleOwner() const { return !storage_ || storage_.use_count() < 2; }

uint8_t* ByteBuffer::Reserve(uint64_t n, uint32_t& options) {
  const uint64_t oldSize = size_;
  bool zeroed = false;  // the whole new content is already zero

  if (n > capacity_ || (n != 0 && !IsSoleOwner())) {
    uint64_t newCapacity = n;
    if (n > capacity_) {
      if (growth_ > kMaxArray - std::min(n, kMaxArray)) ThrowBadAlloc();
      newCapacity = n + growth_;
    }
    uint64_t keep = 0;
    if (options & (kDiscard | kZero)) {
      Release();
    } else {
      keep = std::min(oldSize, newCapacity);
    }
    uint8_t* array = NewArray(newCapacity);
    if (keep != 0) std::memcpy(array, data_, static_cast<size_t>(keep));
    Adopt(array, newCapacity);
    size_ = keep;
    if ((options & (kFill | kZero)) && newCapacity > keep) {
      std::memset(array + keep, 0, static_cast<size_t>(newCapacity - keep));
      zeroed = (options & kZero) != 0;
    }
  } else if (n < oldSize) {
    if (n == 0) {
      Release();
    } else {
      if ((options & (kFill | kDiscard)) == (kFill | kDiscard) && !(options & kZero)) options |= kZero;
      if ((options & kShrink) && (options & (kDiscard | kZero))) {
        Release();
        uint8_t* array = NewArray(n);
        Adopt(array, n);
        size_ = n;
      } else if (options & kShrink) {
        uint8_t* array = NewArray(n);
        std::memcpy(array, data_, static_cast<size_t>(n));
        Adopt(array, n);
      } else if (options & (kFill | kZero)) {
        std::memset(data_ + n, 0, static_cast<size_t>(oldSize - n));
      }
    }
  }

  // Zero asks for the whole new content, also where a growth within the
  // capacity exposes bytes past the old size.
  if ((options & kZero) && n != 0 && !zeroed) std::memset(data_, 0, static_cast<size_t>(n));
  size_ = n;
  return data_;
}
