#include "page/object_copies.h"

#include <algorithm>
#include <cstring>

uint8_t* ObjectCopies::Store(uint32_t index, const uint8_t* record, size_t size) {
  if (index >= named_.size()) named_.resize(size_t{index} + 1);
  auto copy = std::make_unique_for_overwrite<uint8_t[]>(size);
  std::memcpy(copy.get(), record, size);
  Retire(index);
  named_[index] = std::move(copy);
  return named_[index].get();
}

void ObjectCopies::Retire(uint32_t index) {
  if (index < named_.size() && named_[index]) retired_.push_back(std::move(named_[index]));
}

void ObjectCopies::Sweep(const GraphicsState& state, const std::vector<GraphicsState>& stack,
                         const uint8_t* fieldFont) {
  // Never more often than the stack is long: each sweep reads it whole.
  if (retired_.size() < std::max(nextSweep_, stack.size())) return;
  std::vector<const uint8_t*> held{fieldFont, state.font, state.brush, state.pen, state.palette};
  held.reserve(held.size() + 4 * stack.size());
  for (const GraphicsState& s : stack) held.insert(held.end(), {s.font, s.brush, s.pen, s.palette});
  std::sort(held.begin(), held.end());
  std::erase_if(retired_, [&](const std::unique_ptr<uint8_t[]>& copy) {
    return !std::binary_search(held.begin(), held.end(), static_cast<const uint8_t*>(copy.get()));
  });
  // The copies kept wait for twice as many before the next sweep.
  nextSweep_ = std::max(kFirstSweep, 2 * retired_.size());
}

void ObjectCopies::Clear() {
  named_.clear();
  retired_.clear();
  nextSweep_ = kFirstSweep;
}

size_t ObjectCopies::held() const {
  return retired_.size() + static_cast<size_t>(std::count_if(named_.begin(), named_.end(),
                                                             [](const auto& copy) { return copy != nullptr; }));
}
