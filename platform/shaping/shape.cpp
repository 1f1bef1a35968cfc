// Glyphs of one item: complex scripts and right-to-left items through
// HarfBuzz, with the item's script and direction; any other item one glyph
// per character through the cmap, as simple scripts are shown. The cluster
// map follows the reading order: a character maps to its cluster's first
// glyph in reading order, which for right-to-left items (whose glyphs stand
// in visual order) is the cluster's highest glyph index.
#include <hb-ot.h>
#include <hb.h>

#include <memory>
#include <new>
#include <vector>

#include "shaping/script_cache.h"
#include "shaping/script_table.h"

namespace {

using zq::platform::ScriptCacheEntry;

// Lets unique_ptr release the buffer on every way out of the shaping function.
struct HbBufferDeleter {
  void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Parallel arrays with one element per glyph; whoever adds a glyph must push to all six, since
// ScriptShape reads them with one index.
struct Shaped {
  std::vector<WORD> glyphs;
  std::vector<uint32_t> clusters;  // first character of each glyph's cluster
  std::vector<hb_position_t> advances, xOffsets, yOffsets;
  std::vector<bool> marks;
};

bool IsSelector(uint32_t c) {
  return (c >= 0x180B && c <= 0x180D) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

// One glyph per character (a surrogate pair being one character); a
// variation selector joins the character before it, whose glyph becomes the
// sequence's glyph when the font has one.
void MapCharacters(hb_font_t* font, const WCHAR* chars, int count, Shaped& out) {
  // Zero means that no character is waiting for a selector: at the start of the text and right
  // after a selector.
  uint32_t previous = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t c = chars[i];
    // Taken before the index moves past a low surrogate, so the cluster of a pair is named by its
    // high half.
    const auto first = static_cast<uint32_t>(i);
    if (IsHigh(chars[i]) && i + 1 < count && IsLow(chars[i + 1])) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner
      // skips this and is looked up by its own value.
      c = 0x10000u + ((c - 0xD800u) << 10) + (chars[i + 1] - 0xDC00u);
      ++i;
    }
    if (IsSelector(c) && !out.glyphs.empty() && previous != 0) {
      hb_codepoint_t variant = 0;
      // Without a usable variant the base glyph stays and the selector still gets no glyph, so it
      // later maps to the base character's cluster.
      if (hb_font_get_variation_glyph(font, previous, c, &variant) && variant <= 0xFFFF) {
        out.glyphs.back() = static_cast<WORD>(variant);
        out.advances.back() = hb_font_get_glyph_h_advance(font, variant);
      }
      // A second selector in a row finds no base and is mapped like an ordinary character.
      previous = 0;
      continue;
    }
    previous = c;
    hb_codepoint_t glyph = 0;
    // Glyph 0 is the font's missing-glyph shape; it also replaces indices that do not fit a WORD.
    if (!hb_font_get_nominal_glyph(font, c, &glyph) || glyph > 0xFFFF) glyph = 0;
    out.glyphs.push_back(static_cast<WORD>(glyph));
    out.clusters.push_back(first);
    out.advances.push_back(hb_font_get_glyph_h_advance(font, glyph));
    out.xOffsets.push_back(0);
    out.yOffsets.push_back(0);
    out.marks.push_back(false);
  }
}

// Appends the glyphs in visual order. False means only that the buffer could not get memory.
bool ShapeWithHarfBuzz(hb_font_t* font, const WCHAR* chars, int count, const SCRIPT_ANALYSIS& analysis,
                       Shaped& out) {
  std::unique_ptr<hb_buffer_t, HbBufferDeleter> buffer(hb_buffer_create());
  if (!hb_buffer_allocation_successful(buffer.get())) return false;
  // HarfBuzz numbers clusters by UTF-16 unit here, so a cluster value can index the item's
  // characters directly.
  hb_buffer_add_utf16(buffer.get(), reinterpret_cast<const uint16_t*>(chars), count, 0, count);
  hb_buffer_set_direction(buffer.get(), analysis.fRTL ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  const hb_script_t script = zq::platform::HbScriptOf(analysis.eScript);
  if (script != HB_SCRIPT_INVALID) hb_buffer_set_script(buffer.get(), script);
  // Guessing fills in only what is still unset, so it has to follow the direction and script
  // calls. For the undefined and catch-all numbers it finds the script from the text.
  hb_buffer_guess_segment_properties(buffer.get());
  hb_shape(font, buffer.get(), nullptr, 0);
  // Shaping can enlarge the buffer, so memory is checked again before the results are read.
  if (!hb_buffer_allocation_successful(buffer.get())) return false;
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &n);
  const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer.get(), &n);
  hb_face_t* face = hb_font_get_face(font);
  for (unsigned i = 0; i < n; ++i) {
    out.glyphs.push_back(info[i].codepoint <= 0xFFFF ? static_cast<WORD>(info[i].codepoint) : 0);
    out.clusters.push_back(info[i].cluster);
    out.advances.push_back(position[i].x_advance);
    out.xOffsets.push_back(position[i].x_offset);
    out.yOffsets.push_back(position[i].y_offset);
    // The class comes from the font's own glyph definition table; a font without one yields no
    // marks.
    out.marks.push_back(hb_ot_layout_get_glyph_class(face, info[i].codepoint) == HB_OT_LAYOUT_GLYPH_CLASS_MARK);
  }
  return true;
}

// The order of the tests decides: a mark never takes extra space, and the kashida U+0640 must be
// caught before the general Arabic case would claim it.
WORD Justification(uint32_t c, bool mark, uint16_t script) {
  if (mark) return SCRIPT_JUSTIFY_NONE;
  if (c == 0x20 || c == 0xA0) return script == zq::platform::ScriptOfHbScript(HB_SCRIPT_ARABIC)
                                         ? SCRIPT_JUSTIFY_ARABIC_BLANK
                                         : SCRIPT_JUSTIFY_BLANK;
  if (c == 0x0640) return SCRIPT_JUSTIFY_ARABIC_KASHIDA;
  if (script == zq::platform::ScriptOfHbScript(HB_SCRIPT_ARABIC)) return SCRIPT_JUSTIFY_ARABIC_NORMAL;
  return SCRIPT_JUSTIFY_CHARACTER;
}

}  // namespace

// Shapes into local vectors first and makes its last allocation before the first write to the
// caller's arrays. A failure therefore leaves those arrays, and the positions that the cache entry
// holds from the previous call, as they were.
extern "C" HRESULT ScriptShape(HDC dc, SCRIPT_CACHE* cache, const WCHAR* chars, int count, int maxGlyphs,
                               SCRIPT_ANALYSIS* analysis, WORD* glyphs, WORD* clusters, SCRIPT_VISATTR* attributes,
                               int* glyphCount) {
  if (chars == nullptr || count <= 0 || maxGlyphs <= 0 || analysis == nullptr || glyphs == nullptr ||
      clusters == nullptr || attributes == nullptr || glyphCount == nullptr)
    return E_INVALIDARG;
  HRESULT result = S_OK;
  const auto entry = zq::platform::PrepareScriptCache(dc, cache, &result);
  if (entry == nullptr) return result;
  try {
    Shaped shaped;
    const auto reserve = static_cast<size_t>(count) + 8;
    shaped.glyphs.reserve(reserve);
    shaped.clusters.reserve(reserve);
    const bool rtl = analysis->fRTL != 0;
    // A right-to-left item needs HarfBuzz even in a simple script, because MapCharacters leaves
    // the glyphs in reading order.
    if (zq::platform::IsComplexScript(analysis->eScript) || rtl) {
      if (!ShapeWithHarfBuzz(entry->font.get(), chars, count, *analysis, shaped)) return E_OUTOFMEMORY;
    } else {
      MapCharacters(entry->font.get(), chars, count, shaped);
    }
    const size_t n = shaped.glyphs.size();
    // Too small a glyph array gives the same code as lack of memory; the caller can retry with a
    // larger one.
    if (n > static_cast<size_t>(maxGlyphs)) return E_OUTOFMEMORY;
    // Cluster map entries are WORDs and could not hold higher glyph indices.
    if (n == 0 || n > 0xFFFF) return E_FAIL;

    // The first glyph of each cluster in reading order.
    std::vector<int> firstOfCluster(static_cast<size_t>(count), -1);
    for (size_t k = 0; k < n; ++k) {
      // Right-to-left glyphs are walked from the end, which is reading order. With glyph clusters
      // 2, 0, 0, glyph 2 is recorded for character 0, glyph 1 is passed over and glyph 0 goes to
      // character 2; the map becomes 2, 2, 0.
      const size_t i = rtl ? n - 1 - k : k;
      const uint32_t c = shaped.clusters[i];
      if (c < static_cast<uint32_t>(count) && firstOfCluster[c] < 0) firstOfCluster[c] = static_cast<int>(i);
    }
    // Characters without a cluster of their own belong to the one before.
    int current = -1;
    for (int j = 0; j < count; ++j) {
      if (firstOfCluster[static_cast<size_t>(j)] >= 0) current = firstOfCluster[static_cast<size_t>(j)];
      if (current < 0) {
        // Only characters ahead of the first cluster get here. They borrow the next cluster's
        // glyph, or the first glyph in reading order if no cluster is in range.
        for (int k = j; k < count && current < 0; ++k) current = firstOfCluster[static_cast<size_t>(k)];
        if (current < 0) current = rtl ? static_cast<int>(n) - 1 : 0;
      }
      clusters[j] = static_cast<WORD>(current);
    }
    for (size_t i = 0; i < n; ++i) {
      SCRIPT_VISATTR& a = attributes[i];
      a = SCRIPT_VISATTR{};
      const uint32_t c = shaped.clusters[i];
      // A glyph is judged by the first character of its cluster, so a ligature is justified like
      // its first letter.
      const uint32_t character = c < static_cast<uint32_t>(count) ? chars[c] : 0;
      a.fClusterStart = c < static_cast<uint32_t>(count) && firstOfCluster[c] == static_cast<int>(i) ? 1 : 0;
      a.fDiacritic = shaped.marks[i] ? 1 : 0;
      a.fZeroWidth = shaped.advances[i] == 0 ? 1 : 0;
      // The mask keeps the value within the four bits used for the justification class.
      a.uJustification = Justification(character, shaped.marks[i], analysis->eScript) & 0xF;
      glyphs[i] = shaped.glyphs[i];
    }
    *glyphCount = static_cast<int>(n);
    // The vectors are moved, not copied, so this must come after the loop that reads them. Placing
    // relies on these arrays matching the glyphs just returned.
    entry->glyphs = std::move(shaped.glyphs);
    entry->advances = std::move(shaped.advances);
    entry->xOffsets = std::move(shaped.xOffsets);
    entry->yOffsets = std::move(shaped.yOffsets);
    // The glyphs returned stand in visual order, and the flag tells later calls so.
    analysis->fLogicalOrder = 0;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
