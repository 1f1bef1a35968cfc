// Items of a text: FriBidi's embedding levels under the caller's base
// level, and HarfBuzz's script of every character, common and inherited
// characters taking the script of the run they stand in. A new item starts
// wherever the level or the script changes.
#include <fribidi.h>
#include <hb.h>

#include <cstdint>
#include <new>
#include <vector>

#include "shaping/script_table.h"

namespace {

constexpr int kMaxLevel = 61;  // FriBidi's limit; the field holds 5 bits

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

struct Analysis {
  std::vector<FriBidiChar> codePoints;  // one per code point
  std::vector<int> firstUnit;           // its first UTF-16 unit
  std::vector<uint8_t> levels;          // per UTF-16 unit
  std::vector<uint16_t> scripts;        // per UTF-16 unit
};

void DecodeUtf16(const WCHAR* chars, int count, Analysis& a) {
  a.codePoints.reserve(static_cast<size_t>(count));
  a.firstUnit.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    uint32_t c = chars[i];
    a.firstUnit.push_back(i);
    if (IsHigh(chars[i]) && i + 1 < count && IsLow(chars[i + 1])) {
      c = 0x10000u + ((c - 0xD800u) << 10) + (chars[i + 1] - 0xDC00u);
      ++i;
    } else if (IsHigh(chars[i]) || IsLow(chars[i])) {
      c = 0xFFFD;
    }
    a.codePoints.push_back(c);
  }
}

// False when FriBidi fails.
bool ComputeLevels(const WCHAR* chars, int count, const SCRIPT_STATE* state, Analysis& a) {
  const int base = state != nullptr ? state->uBidiLevel : 0;
  a.levels.assign(static_cast<size_t>(count), static_cast<uint8_t>(base));
  if (state != nullptr && state->fOverrideDirection) return true;
  const auto n = static_cast<FriBidiStrIndex>(a.codePoints.size());
  std::vector<FriBidiCharType> types(a.codePoints.size());
  std::vector<FriBidiBracketType> brackets(a.codePoints.size());
  std::vector<FriBidiLevel> levels(a.codePoints.size());
  fribidi_get_bidi_types(a.codePoints.data(), n, types.data());
  fribidi_get_bracket_types(a.codePoints.data(), n, types.data(), brackets.data());
  FriBidiParType direction = (base & 1) ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0)
    return false;
  for (size_t i = 0; i < a.codePoints.size(); ++i) {
    // An even base above 0 raises everything by the same amount.
    int level = levels[i] + (base & ~1);
    if (level > kMaxLevel) level = kMaxLevel;
    const int unit = a.firstUnit[i];
    const int units = a.codePoints[i] > 0xFFFF ? 2 : 1;
    for (int k = 0; k < units; ++k) a.levels[static_cast<size_t>(unit + k)] = static_cast<uint8_t>(level);
  }
  (void)chars;
  return true;
}

void ComputeScripts(int count, Analysis& a) {
  a.scripts.assign(static_cast<size_t>(count), SCRIPT_UNDEFINED);
  hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
  std::vector<uint16_t> own(a.codePoints.size());
  for (size_t i = 0; i < a.codePoints.size(); ++i)
    own[i] = zq::platform::ScriptOfHbScript(hb_unicode_script(funcs, a.codePoints[i]));
  // Within a run of one level, neutrals take the script before them, and
  // leading ones the run's first real script, so that a space between two
  // directions joins its own run's item.
  const auto levelOf = [&](size_t i) { return a.levels[static_cast<size_t>(a.firstUnit[i])]; };
  for (size_t runStart = 0; runStart < own.size();) {
    size_t runEnd = runStart + 1;
    while (runEnd < own.size() && levelOf(runEnd) == levelOf(runStart)) ++runEnd;
    uint16_t current = SCRIPT_UNDEFINED;
    for (size_t i = runStart; i < runEnd && current == SCRIPT_UNDEFINED; ++i) current = own[i];
    for (size_t i = runStart; i < runEnd; ++i) {
      if (own[i] != SCRIPT_UNDEFINED) current = own[i];
      const int unit = a.firstUnit[i];
      const int units = a.codePoints[i] > 0xFFFF ? 2 : 1;
      for (int k = 0; k < units; ++k) a.scripts[static_cast<size_t>(unit + k)] = current;
    }
    runStart = runEnd;
  }
}

void SetItem(SCRIPT_ITEM& item, int position, uint16_t script, uint8_t level) {
  item = SCRIPT_ITEM{};
  item.iCharPos = position;
  item.a.eScript = script & 0x3FF;
  item.a.fRTL = level & 1;
  item.a.fLayoutRTL = level & 1;
  item.a.s.uBidiLevel = level & 0x1F;
}

}  // namespace

extern "C" HRESULT ScriptItemize(const WCHAR* chars, int count, int maxItems, const SCRIPT_CONTROL* control,
                                 const SCRIPT_STATE* state, SCRIPT_ITEM* items, int* itemCount) {
  (void)control;
  if (chars == nullptr || count <= 0 || maxItems < 2 || items == nullptr) return E_INVALIDARG;
  try {
    Analysis a;
    DecodeUtf16(chars, count, a);
    if (!ComputeLevels(chars, count, state, a)) return E_FAIL;
    ComputeScripts(count, a);
    int n = 0;
    for (int i = 0; i < count; ++i) {
      const auto at = static_cast<size_t>(i);
      if (i > 0 && a.levels[at] == a.levels[at - 1] && a.scripts[at] == a.scripts[at - 1]) continue;
      // Room for the end item is needed as well.
      if (n >= maxItems) return E_OUTOFMEMORY;
      SetItem(items[n++], i, a.scripts[at], a.levels[at]);
    }
    SetItem(items[n], count, SCRIPT_UNDEFINED, 0);
    if (itemCount != nullptr) *itemCount = n;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
