#include "fonts/byte_range_set.h"

int32_t ByteRangeSet::Insert(uint64_t first, uint64_t end, uint64_t base, int32_t kind) {
  // Offsets of a table are 32-bit: the sums cannot wrap in 64 bits.
  const uint64_t a = first + base;
  const uint64_t b = end + base;
  if (a >= b) return kEmpty;
  if (a < minimum_) return kBelowMinimum;
  if (b > maximum_) return kAboveMaximum;
  if (auto same = ranges_.find(a); same != ranges_.end()) {
    if (same->second.kind == kSharedKind) return kShared;
    return (same->second.kind == kind || kind == kSharedKind) ? kSameStart : kSameStartOther;
  }
  auto next = ranges_.upper_bound(a);
  auto previous = next == ranges_.begin() ? ranges_.end() : std::prev(next);
  if (previous != ranges_.end() && a < previous->second.end) return kOverlapsPrevious;
  if (next != ranges_.end() && next->first < b) return kOverlapsNext;

  const bool joinPrevious = join_ && kind != kSharedKind && previous != ranges_.end() && previous->second.end == a &&
                            previous->second.kind == kind;
  const bool joinNext =
      join_ && kind != kSharedKind && next != ranges_.end() && next->first == b && next->second.kind == kind;
  uint64_t newEnd = b;
  if (joinNext) {
    newEnd = next->second.end;
    ranges_.erase(next);
  }
  if (joinPrevious)
    previous->second.end = newEnd;
  else
    ranges_.emplace(a, Range{newEnd, kind});
  return kInserted;
}
