#include "fonts/face_matching.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "fonts/charsets.h"
#include "fonts/font_state.h"
#include "platform/kernel.h"

namespace zq::platform {

namespace {

// Candidates tried after the best match fails to open.
constexpr int kCandidates = 16;

FcConfig* Config() {
  // Reads FONTCONFIG_FILE when the environment names one, as every
  // fontconfig client does; loaded once and kept.
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

// The face name up to its terminator or the end of the field.
std::string FaceNameUtf8(const LOGFONTW& font) {
  int length = 0;
  while (length < LF_FACESIZE && font.lfFaceName[length] != 0) ++length;
  if (length == 0) return {};
  // The layer's own conversion: unpaired surrogates become U+FFFD.
  const int size = WideCharToMultiByte(CP_UTF8, 0, font.lfFaceName, length, nullptr, 0, nullptr, nullptr);
  std::string name(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, font.lfFaceName, length, name.data(), size, nullptr, nullptr);
  return name;
}

const char* GenericFamily(uint8_t pitchAndFamily) {
  if ((pitchAndFamily & 0x3) == FIXED_PITCH) return "monospace";
  switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN:
      return "serif";
    case FF_SWISS:
      return "sans-serif";
    case FF_MODERN:
      return "monospace";
    case FF_SCRIPT:
      return "cursive";
    case FF_DECORATIVE:
      return "fantasy";
    default:
      return nullptr;
  }
}

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

FcPattern* BuildPattern(const LOGFONTW& font, const std::string& face) {
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return nullptr;
  if (!face.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  if (const char* generic = GenericFamily(font.lfPitchAndFamily)) {
    FcValue value;
    value.type = FcTypeString;
    value.u.s = reinterpret_cast<const FcChar8*>(generic);
    FcPatternAddWeak(pattern, FC_FAMILY, value, FcTrue);
  }
  int weight = font.lfWeight <= 0 ? FW_NORMAL : font.lfWeight > 1000 ? 1000 : font.lfWeight;
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, font.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (const char* language = LanguageOfCharset(font.lfCharSet))
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
  if ((font.lfPitchAndFamily & 0x3) == FIXED_PITCH) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  return pattern;
}

// Only sfnt faces (TrueType or CFF outlines) that are not variable
// instances can be served through GetFontData.
bool Acceptable(FcPattern* candidate, std::string* path, uint32_t* index) {
  FcChar8* file = nullptr;
  FcChar8* format = nullptr;
  int faceIndex = 0;
  FcBool variable = FcFalse;
  if (FcPatternGetString(candidate, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return false;
  if (FcPatternGetString(candidate, FC_FONTFORMAT, 0, &format) != FcResultMatch || format == nullptr) return false;
  const char* kind = reinterpret_cast<const char*>(format);
  if (std::strcmp(kind, "TrueType") != 0 && std::strcmp(kind, "CFF") != 0) return false;
  if (FcPatternGetInteger(candidate, FC_INDEX, 0, &faceIndex) != FcResultMatch) faceIndex = 0;
  if (faceIndex < 0 || (faceIndex >> 16) != 0) return false;
  if (FcPatternGetBool(candidate, FC_VARIABLE, 0, &variable) == FcResultMatch && variable) return false;
  *path = reinterpret_cast<const char*>(file);
  *index = static_cast<uint32_t>(faceIndex);
  return true;
}

std::string CacheKey(const LOGFONTW& font, const std::string& face) {
  std::string key = face;
  key.push_back('\0');
  key += std::to_string(font.lfWeight) + ',' + std::to_string(font.lfItalic != 0) + ',' +
         std::to_string(font.lfCharSet) + ',' + std::to_string(font.lfPitchAndFamily);
  return key;
}

}  // namespace

std::shared_ptr<FontFace> MatchFace(const LOGFONTW& font) {
  static auto* resolved = new std::map<std::string, std::pair<std::string, uint32_t>>;
  const std::string face = FaceNameUtf8(font);
  const std::string key = CacheKey(font, face);
  if (auto known = resolved->find(key); known != resolved->end()) {
    if (auto opened = OpenFace(known->second.first, known->second.second)) return opened;
    resolved->erase(known);
  }
  FcConfig* config = Config();
  if (config == nullptr) return nullptr;
  std::unique_ptr<FcPattern, PatternDeleter> pattern(BuildPattern(font, face));
  if (pattern == nullptr) return nullptr;
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
  if (set == nullptr) return nullptr;
  int tried = 0;
  for (int i = 0; i < set->nfont && tried < kCandidates; ++i) {
    std::string path;
    uint32_t index = 0;
    if (!Acceptable(set->fonts[i], &path, &index)) continue;
    ++tried;
    if (auto opened = OpenFace(path, index)) {
      (*resolved)[key] = {path, index};
      return opened;
    }
  }
  return nullptr;
}

}  // namespace zq::platform
