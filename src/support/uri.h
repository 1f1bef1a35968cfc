// The one parser for the locations the filter meets: drive paths, UNC paths,
// URLs with a scheme and relative references, with either kind of slash.
// Parsing normalises the text in place and describes it by index ranges
// (positions count UTF-16 units).
#pragma once

#include <cstdint>
#include <string>

struct Uri {
  enum Kind : uint32_t { kNone = 0, kDrivePath = 1, kUncPath = 2, kUrl = 3, kRelative = 4 };
  enum FileForm : uint32_t { kNoFileForm = 0, kFileDrive = 1, kFileUnc = 2 };
  // Bits of `flags`.
  static constexpr uint32_t kOpaque = 0x1;          // a scheme not followed by '/'
  static constexpr uint32_t kFileScheme = 0x4;
  static constexpr uint32_t kControlChars = 0x8;    // a unit at or below U+0020
  static constexpr uint32_t kNonAscii = 0x10;       // a unit at or above U+007F
  static constexpr uint32_t kStrayPercent = 0x20;   // '%' without two hex digits
  static constexpr uint32_t kEscapes = 0x40;        // '%' with two hex digits
  // Numbers of the known schemes.
  static constexpr int32_t kSchemeFile = 0;
  static constexpr int32_t kSchemeHttp = 1;
  static constexpr int32_t kSchemeHttps = 2;
  static constexpr int32_t kSchemeOther = -1;

  enum class Mode { kNormal, kBase };

  uint32_t kind = kNone;
  uint32_t fileForm = kNoFileForm;
  uint32_t flags = 0;
  uint32_t length = 0;
  uint32_t pathEnd = 0;         // end of the part before query and fragment
  int32_t scheme = kSchemeOther;
  uint32_t hasColon = 0;        // a scheme or drive colon
  uint32_t authorityStart = 0;  // the second slash of "//"; 0: no authority
  uint32_t pathStart = 0;       // after the slash that begins the path
  uint32_t queryStart = 0;      // after '?'
  uint32_t fragmentStart = 0;   // after '#'
  uint32_t colonPos = 0;
  uint32_t authorityLength = 0;
  uint32_t pathLength = 0;
  uint32_t queryLength = 0;
  uint32_t fragmentLength = 0;
  uint32_t userInfoEnd = 0;     // within the authority: after '@'; 0: none
  uint32_t portTextLength = 0;  // ':' and the port digits
  uint32_t port = 0;

  // Normalises `text` in place and describes it. Base mode is for the
  // document location: only drive, UNC and hierarchical URLs are kinds, the
  // query and fragment are dropped and the path ends with '/'.
  static Uri Parse(std::u16string& text, Mode mode = Mode::kNormal);

  // Replaces `reference` by the location it names relative to `base`
  // (parsed in base mode into `baseUri`); answers the new length.
  static size_t Resolve(std::u16string& reference, const std::u16string& base, const Uri& baseUri);

  bool HasAuthority() const { return authorityStart != 0; }
  // The authority text (after "//") of a parsed text.
  std::u16string Authority(const std::u16string& text) const {
    return HasAuthority() ? text.substr(authorityStart + 1, authorityLength) : std::u16string();
  }
};

// Removes "." and ".." segments from a path that begins with '/'. A ".."
// with no segment of its own to remove stays.
void RemoveDotSegments(std::u16string& path);
