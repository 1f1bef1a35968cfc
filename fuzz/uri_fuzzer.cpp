// The URI and path parser over fuzzed locations: a document location (base
// mode) and a reference, each parsed, the reference resolved against the
// location and normalised as an attachment name, and the location prepared
// as the catalog's base URI. The input is UTF-16: the location, a zero unit,
// the reference. Every index range a parse answers must lie inside its text:
// the callers cut the text by them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/attachment_name.h"
#include "support/percent_coding.h"
#include "support/uri.h"
#include "support/utf16_to_utf8.h"

namespace {

constexpr size_t kMaxInput = 8 * 1024;

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckRanges(const Uri& uri, const std::u16string& text) {
  // No kind: the text is refused and described by nothing.
  if (uri.kind == Uri::kNone) return;
  const uint64_t length = text.size();
  Require(uri.length == length);
  Require(uri.pathEnd <= length);
  if (uri.HasAuthority()) {
    Require(uint64_t{uri.authorityStart} + 1 + uri.authorityLength <= length);
    Require(uri.userInfoEnd <= uri.authorityLength);
    Require(uri.portTextLength <= uri.authorityLength);
  }
  if (uri.pathStart != 0) Require(uint64_t{uri.pathStart} + uri.pathLength <= length);
  if (uri.queryStart != 0) Require(uint64_t{uri.queryStart} + uri.queryLength <= length);
  if (uri.fragmentStart != 0) Require(uint64_t{uri.fragmentStart} + uri.fragmentLength <= length);
  if (uri.hasColon) Require(uri.colonPos < length);
}

Uri ParseChecked(std::u16string& text, Uri::Mode mode) {
  const Uri uri = Uri::Parse(text, mode);
  CheckRanges(uri, text);
  return uri;
}

// What the catalog's base URI does with the location.
void BaseUriBytes(std::u16string text) {
  const Uri uri = ParseChecked(text, Uri::Mode::kNormal);
  if (uri.kind == Uri::kUrl && uri.HasAuthority() && uri.userInfoEnd != 0)
    text.erase(uri.authorityStart + 1, uri.userInfoEnd);
  std::string bytes;
  Utf16ToUtf8(text, bytes);
  PercentEncode(bytes, (uri.flags & Uri::kEscapes) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  std::u16string units(size / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  const size_t split = units.find(u'\0');
  std::u16string base = units.substr(0, split);
  const std::u16string reference = split == std::u16string::npos ? std::u16string() : units.substr(split + 1);

  BaseUriBytes(base);
  std::u16string decoded = base;
  PercentDecode(decoded);

  const Uri baseUri = ParseChecked(base, Uri::Mode::kBase);
  std::u16string plain = reference;
  ParseChecked(plain, Uri::Mode::kNormal);
  std::u16string resolved = reference;
  Require(Uri::Resolve(resolved, base, baseUri) == resolved.size());
  std::u16string name = reference;
  NormaliseAttachmentName(name, base, baseUri);

  if (!reference.empty() && (reference[0] == u'/' || reference[0] == u'\\')) {
    std::u16string path = reference;
    for (char16_t& unit : path)
      if (unit == u'\\') unit = u'/';
    RemoveDotSegments(path);
  }
  return 0;
}
