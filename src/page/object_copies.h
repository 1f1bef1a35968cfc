// The copies of the object records that the object table points to. A page
// window is released when the next one is played, so an object's record is
// copied when it is created. A copy goes when no later record can reach it:
// once its handle is deleted or created again, it lives on only while the
// drawing state, a saved state or an open form field still holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "page/graphics_state.h"

class ObjectCopies {
 public:
  // The copy for handle `index`; a copy the index had before is retired.
  uint8_t* Store(uint32_t index, const uint8_t* record, size_t size);
  // The copy of handle `index` (if any) is no longer named by its handle.
  void Retire(uint32_t index);
  // Frees the retired copies none of these hold any more; runs when enough
  // have gathered, so that the work stays in proportion to the retirements.
  void Sweep(const GraphicsState& state, const std::vector<GraphicsState>& stack, const uint8_t* fieldFont);
  void Clear();

  // Copies held: named by a handle, or retired and still held.
  size_t held() const;

 private:
  std::vector<std::unique_ptr<uint8_t[]>> named_;  // by handle index
  std::vector<std::unique_ptr<uint8_t[]>> retired_;
  size_t nextSweep_ = kFirstSweep;
  static constexpr size_t kFirstSweep = 64;
};
