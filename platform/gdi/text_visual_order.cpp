#include "gdi/text_visual_order.h"

#include <algorithm>

#include "platform/kernel.h"
#include "platform/shaping.h"

namespace zq::platform {

namespace {

class CacheOwner {
 public:
  CacheOwner() = default;
  CacheOwner(const CacheOwner&) = delete;
  CacheOwner& operator=(const CacheOwner&) = delete;
  ~CacheOwner() { ScriptFreeCache(&cache_); }
  SCRIPT_CACHE* get() { return &cache_; }

 private:
  SCRIPT_CACHE cache_ = nullptr;
};

struct ShapedItem {
  std::vector<WORD> glyphs;
  std::vector<WORD> clusters;  // per character: its cluster's first glyph in reading order
  std::vector<SCRIPT_VISATTR> attributes;
  std::vector<int> advances;
  std::vector<GOFFSET> offsets;
  int count = 0;
};

// False, with the last error of a failed script call.
bool Failed(HRESULT hr) {
  SetLastError(hr == E_OUTOFMEMORY ? ERROR_NOT_ENOUGH_MEMORY : ERROR_CAN_NOT_COMPLETE);
  return false;
}

bool ShapeItem(HDC dc, SCRIPT_CACHE* cache, const WCHAR* chars, int count, SCRIPT_ANALYSIS* analysis,
               ShapedItem* out) {
  // Room for every glyph a character may split into; more when asked.
  const auto first = static_cast<size_t>(count) * 3 / 2 + 16;
  HRESULT hr = E_OUTOFMEMORY;
  out->clusters.resize(static_cast<size_t>(count));
  for (size_t room = first; hr == E_OUTOFMEMORY && room <= 8 * first; room *= 2) {
    out->glyphs.resize(room);
    out->attributes.resize(room);
    hr = ScriptShape(dc, cache, chars, count, static_cast<int>(room), analysis, out->glyphs.data(),
                     out->clusters.data(), out->attributes.data(), &out->count);
  }
  if (FAILED(hr) || out->count <= 0 || static_cast<size_t>(out->count) > out->glyphs.size()) return Failed(hr);
  const auto n = static_cast<size_t>(out->count);
  out->advances.resize(n);
  out->offsets.resize(n);
  hr = ScriptPlace(dc, cache, out->glyphs.data(), out->count, out->attributes.data(), analysis, out->advances.data(),
                   out->offsets.data(), nullptr);
  return SUCCEEDED(hr) || Failed(hr);
}

// For each glyph the first character of its cluster, or -1. Clusters are
// runs of characters sharing a first glyph; their glyphs run up from that
// glyph left to right, down from it right to left.
std::vector<int> GlyphOwners(const ShapedItem& item, int characters, bool rightToLeft) {
  const int n = item.count;
  std::vector<int> owner(static_cast<size_t>(n), -1);
  std::vector<int> starts;  // first character of each cluster
  for (int j = 0; j < characters; ++j)
    if (j == 0 || item.clusters[static_cast<size_t>(j)] != item.clusters[static_cast<size_t>(j - 1)])
      starts.push_back(j);
  for (size_t k = 0; k < starts.size(); ++k) {
    const int glyph = item.clusters[static_cast<size_t>(starts[k])];
    const bool last = k + 1 == starts.size();
    const int next = last ? (rightToLeft ? -1 : n) : item.clusters[static_cast<size_t>(starts[k + 1])];
    const int low = std::max(0, rightToLeft ? next + 1 : glyph);
    const int high = std::min(n - 1, rightToLeft ? glyph : next - 1);
    for (int g = low; g <= high; ++g)
      if (owner[static_cast<size_t>(g)] < 0) owner[static_cast<size_t>(g)] = starts[k];
  }
  return owner;
}

// The glyphs of one item, left to right from `pen`, which moves past them.
// A cluster is as wide as its characters' advances, or its glyphs' own.
void PlaceItem(const ShapedItem& item, int start, int characters, bool rightToLeft, const INT* dx, bool pairs,
               DPoint& pen, std::vector<PlacedGlyph>* out) {
  const std::vector<int> owner = GlyphOwners(item, characters, rightToLeft);
  std::vector<bool> used(static_cast<size_t>(characters), false);
  const auto advanceOf = [&](int character, int axis) -> double {
    const auto unit = static_cast<size_t>(start + character);
    return pairs ? dx[2 * unit + static_cast<size_t>(axis)] : axis == 0 ? dx[unit] : 0;
  };
  for (int g = 0; g < item.count;) {
    const int cluster = owner[static_cast<size_t>(g)];
    // A glyph of no cluster stands alone.
    int end = g + 1;
    while (cluster >= 0 && end < item.count && owner[static_cast<size_t>(end)] == cluster) ++end;
    double within = 0;
    for (int k = g; k < end; ++k) {
      const auto at = static_cast<size_t>(k);
      out->push_back(PlacedGlyph{item.glyphs[at], DPoint{pen.x + within + item.offsets[at].du,
                                                           pen.y + item.offsets[at].dv}});
      within += item.advances[at];
    }
    if (dx != nullptr && cluster >= 0 && !used[static_cast<size_t>(cluster)]) {
      used[static_cast<size_t>(cluster)] = true;
      int last = cluster + 1;
      while (last < characters && item.clusters[static_cast<size_t>(last)] == item.clusters[static_cast<size_t>(cluster)])
        ++last;
      for (int j = cluster; j < last; ++j) {
        pen.x += advanceOf(j, 0);
        pen.y += advanceOf(j, 1);
      }
    } else {
      pen.x += within;
    }
    g = end;
  }
}

}  // namespace

VisualOrder PlaceInVisualOrder(HDC dc, const WCHAR* text, UINT count, const INT* dx, bool pairs, bool rightToLeft,
                               std::vector<PlacedGlyph>* glyphs, DPoint* end) {
  if (count == 0) return VisualOrder::kLeftToRight;
  const int n = static_cast<int>(count);
  std::vector<SCRIPT_ITEM> items(count + 2);  // an item per character at most, and the end item
  SCRIPT_CONTROL control{};
  SCRIPT_STATE state{};
  state.uBidiLevel = rightToLeft ? 1 : 0;
  int itemCount = 0;
  const HRESULT hr = ScriptItemize(text, n, n + 1, &control, &state, items.data(), &itemCount);
  if (FAILED(hr) || itemCount <= 0 || itemCount > n) {
    Failed(hr);
    return VisualOrder::kFailed;
  }
  std::vector<BYTE> levels(static_cast<size_t>(itemCount));
  bool reversed = rightToLeft;
  for (int i = 0; i < itemCount; ++i) {
    levels[static_cast<size_t>(i)] = static_cast<BYTE>(items[static_cast<size_t>(i)].a.s.uBidiLevel);
    reversed = reversed || (levels[static_cast<size_t>(i)] & 1) != 0;
  }
  if (!reversed) return VisualOrder::kLeftToRight;
  std::vector<int> visual(static_cast<size_t>(itemCount));
  const HRESULT laid = ScriptLayout(itemCount, levels.data(), visual.data(), nullptr);
  if (FAILED(laid)) {
    Failed(laid);
    return VisualOrder::kFailed;
  }

  CacheOwner cache;
  ShapedItem shaped;
  DPoint pen;
  glyphs->clear();
  for (int v = 0; v < itemCount; ++v) {
    const auto logical = static_cast<size_t>(visual[static_cast<size_t>(v)]);
    const int start = logical < static_cast<size_t>(itemCount) ? items[logical].iCharPos : -1;
    const int characters = start >= 0 ? items[logical + 1].iCharPos - start : 0;
    if (start < 0 || characters <= 0 || start + characters > n) {
      SetLastError(ERROR_CAN_NOT_COMPLETE);
      return VisualOrder::kFailed;
    }
    SCRIPT_ANALYSIS analysis = items[logical].a;
    if (!ShapeItem(dc, cache.get(), text + start, characters, &analysis, &shaped)) return VisualOrder::kFailed;
    PlaceItem(shaped, start, characters, analysis.fRTL != 0, dx, pairs, pen, glyphs);
  }
  *end = pen;
  return VisualOrder::kPlaced;
}

}  // namespace zq::platform
