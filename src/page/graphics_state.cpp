#include "page/graphics_state.h"

#include <limits>

#include "platform/gdi.h"

namespace {

std::optional<int32_t> Narrow(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t ClampToInt32(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

void GraphicsState::Init() {
  *this = GraphicsState();
  textColour = GetSysColor(COLOR_WINDOWTEXT);
}

bool GraphicsState::IsIdentityMapping() const {
  return mapMode == MM_TEXT && windowOrigin[0] == 0 && windowOrigin[1] == 0 && viewportOrigin[0] == 0 &&
         viewportOrigin[1] == 0 && windowExtent[0] == 1 && windowExtent[1] == 1 && viewportExtent[0] == 1 &&
         viewportExtent[1] == 1;
}

std::optional<int32_t> GraphicsState::MapPosition(int axis, int32_t value) const {
  const int64_t window = windowExtent[axis];
  if (window == 0) return std::nullopt;
  // |difference| < 2^32 and |extent| <= 2^31: the product fits 64 bits.
  const int64_t difference = int64_t{value} - windowOrigin[axis];
  return Narrow(viewportOrigin[axis] + difference * viewportExtent[axis] / window);
}

std::optional<int32_t> GraphicsState::MapLength(int axis, int32_t length) const {
  const int64_t window = windowExtent[axis];
  if (window == 0) return std::nullopt;
  const int64_t product = int64_t{length} * viewportExtent[axis];
  // Half away from zero, as MulDiv rounds.
  const int64_t half = (window < 0 ? -window : window) / 2;
  const bool negative = (product < 0) != (window < 0);
  const int64_t magnitude = ((product < 0 ? -product : product) + half) / (window < 0 ? -window : window);
  return Narrow(negative ? -magnitude : magnitude);
}
