// An ordered set of disjoint half-open byte ranges, each with a kind, inside
// bounds; used to check that the parts of a table do not overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

class ByteRangeSet {
 public:
  // Results of Insert.
  enum : int32_t {
    kInserted = 0,
    kOverlapsPrevious = 1,
    kOverlapsNext = 2,
    kEmpty = 3,
    kBelowMinimum = 4,
    kAboveMaximum = 5,
    kSameStart = 7,       // a range of the same kind (or a shared one asked for) starts there
    kSameStartOther = 9,  // a range of another kind starts there
    kShared = 10,         // a shared range (kind 1) starts there
  };
  static constexpr int32_t kSharedKind = 1;

  ByteRangeSet(uint64_t minimum, uint64_t maximum, bool join) : minimum_(minimum), maximum_(maximum), join_(join) {}

  // [first + base, end + base); a range that overlaps a neighbour is not kept.
  int32_t Insert(uint64_t first, uint64_t end, uint64_t base, int32_t kind);
  size_t size() const { return ranges_.size(); }

 private:
  struct Range {
    uint64_t end;
    int32_t kind;
  };
  std::map<uint64_t, Range> ranges_;
  uint64_t minimum_;
  uint64_t maximum_;
  bool join_;
};
