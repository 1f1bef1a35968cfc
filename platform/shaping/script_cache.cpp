/*
 * Keeps a HarfBuzz font and the glyphs shaped last for each script cache in a process-wide table,
 * while the caller holds only an opaque number. PrepareScriptCache turns that number into an
 * entry, creates or refreshes it from the font selected in the device context, and registers a new
 * one only after everything has succeeded. ScriptGetFontProperties goes through it to query the
 * font. ScriptFreeCache takes the entry out of the table; shared ownership lets a call already
 * using it finish.
 */
#include "shaping/script_cache.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "fonts/font_objects.h"

namespace zq::platform {

namespace {

// Cache values carry the tag in their low bits, as other handle values do,
// so that no value looks like an address.
constexpr uintptr_t kCacheTag = 0xC;

struct CacheRegistry {
  std::mutex mutex;
  uintptr_t counter = 0;
  std::unordered_map<uintptr_t, std::shared_ptr<ScriptCacheEntry>> entries;
};

// Never destroyed: hosts may free caches from their own unload code.
CacheRegistry& Registry() {
  static auto* registry = new CacheRegistry;
  return *registry;
}

void ReleaseFace(void* data) { delete static_cast<std::shared_ptr<FontFace>*>(data); }

// A HarfBuzz font over the face's file bytes, at the face's own units.
std::unique_ptr<hb_font_t, HbFontDeleter> MakeHbFont(const std::shared_ptr<FontFace>& face) {
  const std::span<const uint8_t> bytes = face->bytes();
  if (bytes.empty() || bytes.size() > 0xFFFFFFFEu) return nullptr;
  // The blob keeps the face, and so the bytes, alive for HarfBuzz.
  hb_blob_t* blob =
      hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                     HB_MEMORY_MODE_READONLY, new std::shared_ptr<FontFace>(face), ReleaseFace);
  hb_face_t* hbFace = hb_face_create(blob, face->index());
  // Each HarfBuzz object holds a reference to the one below it, so the local ones are dropped and
  // the font alone keeps face and blob alive.
  hb_blob_destroy(blob);
  const bool usable = hb_face_get_glyph_count(hbFace) != 0;
  std::unique_ptr<hb_font_t, HbFontDeleter> font(hb_font_create(hbFace));
  const auto upem = static_cast<int>(hb_face_get_upem(hbFace));
  hb_face_destroy(hbFace);
  // HarfBuzz reports failure with empty objects rather than null: unreadable data shows as a face
  // without glyphs, a failed allocation as the empty font.
  if (!usable || font.get() == hb_font_get_empty()) return nullptr;
  hb_font_set_scale(font.get(), upem, upem);
  return font;
}

bool SameSize(const LOGFONTW& a, const LOGFONTW& b) { return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth; }

}  // namespace

std::shared_ptr<ScriptCacheEntry> PrepareScriptCache(HDC dc, SCRIPT_CACHE* cache, HRESULT* result) {
  *result = S_OK;
  if (cache == nullptr) {
    *result = E_INVALIDARG;
    return nullptr;
  }
  CacheRegistry& registry = Registry();
  std::shared_ptr<ScriptCacheEntry> entry;
  uintptr_t value = 0;
  if (*cache != nullptr) {
    value = reinterpret_cast<uintptr_t>(*cache);
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.entries.find(value);
    if (found == registry.entries.end()) {
      *result = E_INVALIDARG;
      return nullptr;
    }
    entry = found->second;
  }

  // Without a device context only a cache that already has a font will do; E_PENDING asks the
  // caller to call again with one.
  if (dc == nullptr) {
    if (entry == nullptr || entry->font == nullptr) {
      *result = E_PENDING;
      return nullptr;
    }
    return entry;
  }
  SelectedFont selected;
  if (!GetSelectedFont(dc, &selected)) {
    *result = E_INVALIDARG;
    return nullptr;
  }
  if (selected.face == nullptr) {
    *result = E_FAIL;
    return nullptr;
  }
  if (entry == nullptr) entry = std::make_shared<ScriptCacheEntry>();
  if (entry->font == nullptr || entry->face != selected.face) {
    auto font = MakeHbFont(selected.face);
    if (font == nullptr) {
      *result = E_FAIL;
      return nullptr;
    }
    // Replaced only once the new font exists, so a failure leaves the entry as it was. The
    // remembered glyphs belong to the old face and go with it.
    entry->font = std::move(font);
    entry->face = selected.face;
    entry->glyphs.clear();
  }
  // The font works in face units, so a new size needs no rebuild; only the remembered glyphs go.
  if (!SameSize(entry->logfont, selected.logfont)) entry->glyphs.clear();
  entry->logfont = selected.logfont;

  if (value == 0) {
    std::lock_guard<std::mutex> lock(registry.mutex);
    // The counter is raised before use, so the first value is (1 << 4) | 0xC = 0x1C.
    value = (++registry.counter << 4) | kCacheTag;
    registry.entries.emplace(value, entry);
    *cache = reinterpret_cast<SCRIPT_CACHE>(value);
  }
  return entry;
}

}  // namespace zq::platform

extern "C" HRESULT ScriptFreeCache(SCRIPT_CACHE* cache) {
  if (cache == nullptr) return E_INVALIDARG;
  if (*cache == nullptr) return S_OK;
  auto& registry = zq::platform::Registry();
  // Declared outside the locked block so that the entry, if this is its last owner, is destroyed
  // after the mutex is released.
  std::shared_ptr<zq::platform::ScriptCacheEntry> entry;
  {
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.entries.find(reinterpret_cast<uintptr_t>(*cache));
    if (found == registry.entries.end()) return E_INVALIDARG;
    entry = std::move(found->second);
    registry.entries.erase(found);
  }
  *cache = nullptr;
  return S_OK;
}

extern "C" HRESULT ScriptGetFontProperties(HDC dc, SCRIPT_CACHE* cache, SCRIPT_FONTPROPERTIES* properties) {
  if (properties == nullptr || properties->cBytes != static_cast<int>(sizeof(SCRIPT_FONTPROPERTIES)))
    return E_INVALIDARG;
  HRESULT result = S_OK;
  const auto entry = zq::platform::PrepareScriptCache(dc, cache, &result);
  if (entry == nullptr) return result;
  hb_font_t* font = entry->font.get();
  hb_codepoint_t blank = 0, kashida = 0;
  properties->wgBlank = hb_font_get_nominal_glyph(font, 0x20, &blank) ? static_cast<WORD>(blank) : 0;
  properties->wgDefault = 0;
  properties->wgInvalid = 0;
  // 0xFFFF reports that there is no kashida, so a glyph with that number or a higher one counts as
  // missing, as does glyph 0.
  if (hb_font_get_nominal_glyph(font, 0x0640, &kashida) && kashida != 0 && kashida < 0xFFFF) {
    properties->wgKashida = static_cast<WORD>(kashida);
    properties->iKashidaWidth = entry->Scale().X(hb_font_get_glyph_h_advance(font, kashida));
  } else {
    properties->wgKashida = 0xFFFF;
    properties->iKashidaWidth = 0;
  }
  return S_OK;
}
