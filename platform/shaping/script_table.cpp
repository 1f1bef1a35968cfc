/*
 * Keeps one constant table in which a row's position is the eScript number, and answers from it in
 * both directions: a HarfBuzz script is found by a linear search, a number by plain indexing.
 * ScriptGetProperties hands out property records derived from the same rows; they are built on the
 * first request and shared by later ones. Nothing changes after that, so the lookups need no lock
 * and no set-up call.
 */
#include "shaping/script_table.h"

#include <array>

namespace zq::platform {

namespace {

struct ScriptEntry {
  hb_script_t script;
  bool complex;
  uint8_t charset;
};

// Index = eScript. Entry 0 is the undefined script of digits and
// punctuation; the last two catch the scripts not named here.
constexpr uint8_t kAnsi = 0, kHebrew = 177, kArabic = 178, kGreek = 161, kRussian = 204, kThai = 222,
                  kDefault = 1;
// The position of a row is the number that items carry, so moving one renumbers the rest: Latin is
// 1, Arabic 10, Thai 25. The catch-all must stay last, because its number is computed from the
// table's size.
constexpr std::array<ScriptEntry, 32> kScripts = {{
    {HB_SCRIPT_INVALID, false, kDefault},
    {HB_SCRIPT_LATIN, false, kAnsi},
    {HB_SCRIPT_GREEK, false, kGreek},
    {HB_SCRIPT_CYRILLIC, false, kRussian},
    {HB_SCRIPT_ARMENIAN, false, kDefault},
    {HB_SCRIPT_GEORGIAN, false, kDefault},
    {HB_SCRIPT_HAN, false, kDefault},
    {HB_SCRIPT_HIRAGANA, false, kDefault},
    {HB_SCRIPT_KATAKANA, false, kDefault},
    {HB_SCRIPT_HANGUL, false, kDefault},
    {HB_SCRIPT_ARABIC, true, kArabic},
    {HB_SCRIPT_HEBREW, true, kHebrew},
    {HB_SCRIPT_SYRIAC, true, kDefault},
    {HB_SCRIPT_THAANA, true, kDefault},
    {HB_SCRIPT_NKO, true, kDefault},
    {HB_SCRIPT_DEVANAGARI, true, kDefault},
    {HB_SCRIPT_BENGALI, true, kDefault},
    {HB_SCRIPT_GURMUKHI, true, kDefault},
    {HB_SCRIPT_GUJARATI, true, kDefault},
    {HB_SCRIPT_ORIYA, true, kDefault},
    {HB_SCRIPT_TAMIL, true, kDefault},
    {HB_SCRIPT_TELUGU, true, kDefault},
    {HB_SCRIPT_KANNADA, true, kDefault},
    {HB_SCRIPT_MALAYALAM, true, kDefault},
    {HB_SCRIPT_SINHALA, true, kDefault},
    {HB_SCRIPT_THAI, true, kThai},
    {HB_SCRIPT_LAO, true, kDefault},
    {HB_SCRIPT_TIBETAN, true, kDefault},
    {HB_SCRIPT_MYANMAR, true, kDefault},
    {HB_SCRIPT_KHMER, true, kDefault},
    {HB_SCRIPT_MONGOLIAN, true, kDefault},
    // Any other script: shaped, its script guessed from the text.
    {HB_SCRIPT_INVALID, true, kDefault},
}};
constexpr uint16_t kOtherScript = kScripts.size() - 1;

// Built once; the table of pointers is what callers receive.
struct PropertiesTable {
  // The pointers refer to the records in this same object. A copy would still point into the
  // original, so the table is only passed by reference.
  std::array<SCRIPT_PROPERTIES, kScripts.size()> properties{};
  std::array<const SCRIPT_PROPERTIES*, kScripts.size()> pointers{};
  PropertiesTable() {
    for (size_t i = 0; i < kScripts.size(); ++i) {
      SCRIPT_PROPERTIES& p = properties[i];
      p.fComplex = kScripts[i].complex ? 1 : 0;
      p.bCharSet = kScripts[i].charset;
      // A row with kDefault names no character set of its own and is flagged ambiguous: Devanagari
      // gets 1, Thai with 222 gets 0.
      p.fAmbiguousCharSet = kScripts[i].charset == kDefault ? 1 : 0;
      p.fNeedsCharacterJustify = kScripts[i].script == HB_SCRIPT_THAI ? 1 : 0;
      p.fNeedsWordBreaking = kScripts[i].script == HB_SCRIPT_THAI ? 1 : 0;
      p.fClusterSizeVaries = kScripts[i].complex ? 1 : 0;
      pointers[i] = &p;
    }
  }
};

const PropertiesTable& Table() {
  // A function-local static is initialized once even when several threads make the first call
  // together.
  static const PropertiesTable table;
  return table;
}

}  // namespace

uint16_t ScriptOfHbScript(hb_script_t script) {
  if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN ||
      script == HB_SCRIPT_INVALID)
    return SCRIPT_UNDEFINED;
  // Rows 0 and 31 both hold HB_SCRIPT_INVALID and are left out of the search. A script without a
  // row falls through to 31, which is shaped as complex.
  for (uint16_t i = 1; i < kOtherScript; ++i) {
    if (kScripts[i].script == script) return i;
  }
  return kOtherScript;
}

hb_script_t HbScriptOf(uint16_t script) {
  return script < kScripts.size() ? kScripts[script].script : HB_SCRIPT_INVALID;
}

bool IsComplexScript(uint16_t script) { return script < kScripts.size() && kScripts[script].complex; }

uint16_t ScriptCount() { return static_cast<uint16_t>(kScripts.size()); }

}  // namespace zq::platform

// These structures cross a C interface, so a change in their packing has to stop the build.
static_assert(sizeof(SCRIPT_PROPERTIES) == 8);
static_assert(sizeof(SCRIPT_ITEM) == 8);
static_assert(sizeof(SCRIPT_ANALYSIS) == 4);
static_assert(sizeof(SCRIPT_STATE) == 2);
static_assert(sizeof(SCRIPT_CONTROL) == 4);
static_assert(sizeof(SCRIPT_VISATTR) == 2);
static_assert(sizeof(SCRIPT_FONTPROPERTIES) == 16);
static_assert(sizeof(ABC) == 12);

extern "C" HRESULT ScriptGetProperties(const SCRIPT_PROPERTIES*** table, int* count) {
  // Either output may be left out, but not both.
  if (table == nullptr && count == nullptr) return E_INVALIDARG;
  const auto& built = zq::platform::Table();
  // The table is read-only for callers; the API hands it out as such.
  if (table != nullptr) *table = const_cast<const SCRIPT_PROPERTIES**>(built.pointers.data());
  if (count != nullptr) *count = static_cast<int>(built.pointers.size());
  return S_OK;
}
