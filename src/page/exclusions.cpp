// Exclusion clipping: the host cuts holes into the page (EXCLUDECLIPRECT) where
// something drawn later must not be painted over. Each exclusion opens a
// state level that clips to the page without the hole; fills are also cut
// by every active hole before they are written.
#include <vector>

#include "core/pdf_exporter.h"

namespace {

constexpr uint32_t kClipRect = 8;  // rclClip of EMR_EXCLUDECLIPRECT

// A cut can make four pieces of one, so many holes across one fill would
// multiply them without end. Past this many, the remaining holes are left to
// the clip their levels have written, which hides them just the same.
constexpr size_t kMaxPieces = 1024;

bool Contains(const TwipsRect& outer, const TwipsRect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

// Joins a new hole E to the current one C where they meet along one side.
TwipsRect JoinExclusion(const TwipsRect& c, const TwipsRect& e) {
  TwipsRect joined = e;
  if (c.left <= e.left && e.right <= c.right) {
    if (e.bottom < c.bottom && c.top <= e.bottom) joined.bottom = c.bottom;
    if (c.top < e.top && e.top <= c.bottom) joined.top = c.top;
  } else if (c.top <= e.top && e.bottom <= c.bottom) {
    if (e.right < c.right && c.left <= e.right) joined.right = c.right;
    if (c.left < e.left && e.left <= c.right) joined.left = c.left;
  }
  return joined;
}

// Cuts every piece by the hole x; what is left of each piece goes to `out`.
// Edges within one twip of the hole count as touching it (the host's
// rectangles are inclusive).
void CutPieces(const std::vector<TwipsRect>& in, const TwipsRect& x, std::vector<TwipsRect>& out) {
  out.clear();
  const int64_t xRight1 = int64_t{x.right} + 1;
  const int64_t xBottom1 = int64_t{x.bottom} + 1;
  for (TwipsRect p : in) {
    if (x.left <= p.left && p.right <= xRight1) {
      // The hole spans the piece horizontally: it can only shorten it.
      bool topMoved = false;
      if (x.top <= p.bottom && p.bottom <= xBottom1) p.bottom = x.top;
      if (x.top <= p.top && p.top <= xBottom1) {
        p.top = x.bottom;
        topMoved = true;
      }
      if ((topMoved ? xBottom1 : int64_t{p.top}) < p.bottom) out.push_back(p);
    } else if (x.top <= p.top && p.bottom <= xBottom1) {
      // Spans it vertically: it can only narrow it.
      bool leftMoved = false;
      if (x.left <= p.right && p.right <= xRight1) p.right = x.left;
      if (x.left <= p.left && p.left <= xRight1) {
        p.left = x.right;
        leftMoved = true;
      }
      if ((leftMoved ? xRight1 : int64_t{p.left}) < p.right) out.push_back(p);
    } else if (x.right < p.left || x.left > p.right) {
      out.push_back(p);
    } else if (p.top < x.top && x.top < p.bottom) {
      out.push_back({p.left, p.top, p.right, x.top});
      if (x.left > p.left) out.push_back({p.left, p.top, x.left, p.bottom});
      if (x.right < p.right) out.push_back({x.right, p.top, p.right, p.bottom});
      if (x.bottom < p.bottom) out.push_back({p.left, x.bottom, p.right, p.bottom});
    } else if (p.top < x.bottom && x.bottom < p.bottom) {
      out.push_back({p.left, x.bottom, p.right, p.bottom});
      if (x.left > p.left) out.push_back({p.left, p.top, x.left, p.bottom});
      if (x.right < p.right) out.push_back({x.right, p.top, p.right, p.bottom});
    } else {
      out.push_back(p);
    }
  }
}

}  // namespace

void PdfExporter::ExcludeClipRect(const EmfRecord& record) {
  const TwipsRect e = record.Rect(kClipRect);
  const TwipsRect& clip = engine_.clip;
  GraphicsState& state = engine_.state;
  if (IsIdentityMapping() && e.bottom >= clip.top && e.top <= clip.bottom) {
    const TwipsRect c = state.exclusion;
    state.previousExclusion = c;
    state.previousCovering = state.covering;
    // A hole inside the current one changes nothing.
    if (!Contains(c, e)) {
      const TwipsRect joined = JoinExclusion(c, e);
      state.covering = Contains(joined, c) ? 1 : 0;
      state.exclusion = joined;
      PushState(GraphicsState::kExclusion);
      engine_.topExclusion = engine_.stack.size();

      // Clip to the page without the hole: the strips around it.
      AppendContent("q\n");
      const TwipsRect strips[4] = {{clip.left, clip.top, joined.left, clip.bottom},
                                   {clip.left, clip.top, clip.right, joined.top},
                                   {joined.right, clip.top, clip.right, clip.bottom},
                                   {clip.left, joined.bottom, clip.right, clip.bottom}};
      const bool wanted[4] = {joined.left > clip.left, joined.top > clip.top, joined.right < clip.right,
                              joined.bottom < clip.bottom};
      bool any = false;
      for (int i = 0; i < 4; ++i) {
        if (!wanted[i]) continue;
        WriteBoxRectangle(strips[i]);
        AppendContent(" re\n");
        any = true;
      }
      if (any) AppendContent("W n\n");
    }
  }
  CheckContentLimit();
}

bool PdfExporter::PopExclusionLevel() {
  auto& stack = engine_.stack;
  if (stack.empty() || stack.back().kind != GraphicsState::kExclusion) return false;
  engine_.state = stack.back();
  engine_.state.exclusion = engine_.state.previousExclusion;
  engine_.state.covering = engine_.state.previousCovering;
  stack.pop_back();
  WriteRestoreOperator();
  CheckContentLimit();
  engine_.topExclusion = 0;
  return true;
}

size_t PdfExporter::TopExclusionIndex() {
  if (engine_.topExclusion == 0) {
    for (size_t i = engine_.stack.size(); i > 0; --i) {
      if (engine_.stack[i - 1].kind == GraphicsState::kExclusion) {
        engine_.topExclusion = i;
        break;
      }
    }
  }
  return engine_.topExclusion;
}

bool PdfExporter::SubtractExclusions(const TwipsRect& rect) {
  auto& pieces = engine_.pieces;
  auto& scratch = engine_.cutScratch;
  pieces.assign(1, rect);
  const GraphicsState& state = engine_.state;
  if (state.exclusion.right <= 0) return false;

  CutPieces(pieces, state.exclusion, scratch);
  pieces.swap(scratch);
  // Older holes, newest first; a hole that contains the one before it makes
  // cutting by that one unnecessary.
  uint8_t covering = state.covering;
  for (size_t i = TopExclusionIndex(); i > 0 && !pieces.empty() && pieces.size() <= kMaxPieces; --i) {
    const GraphicsState& entry = engine_.stack[i - 1];
    if (entry.kind != GraphicsState::kExclusion) continue;
    if (covering == 0) {
      CutPieces(pieces, entry.exclusion, scratch);
      pieces.swap(scratch);
    }
    covering = entry.covering;
  }
  return pieces.empty();
}
