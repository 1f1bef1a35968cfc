// Uri::Resolve and the removal of dot segments from merged paths.
#include <algorithm>

#include "support/percent_coding.h"
#include "support/uri.h"

namespace {

void ToBackslashes(std::u16string& text) { std::replace(text.begin(), text.end(), u'/', u'\\'); }

// A file URL of drive or UNC form as the Windows path it names.
void FileUrlToWindowsPath(std::u16string& text) {
  text.erase(0, std::min<size_t>(8, text.size()));  // "file:///"
  PercentDecode(text);
  ToBackslashes(text);
}

bool IsWindowsFileUrl(const Uri& uri) {
  return uri.kind == Uri::kUrl && (uri.fileForm == Uri::kFileDrive || uri.fileForm == Uri::kFileUnc);
}

}  // namespace

size_t Uri::Resolve(std::u16string& reference, const std::u16string& base, const Uri& baseUri) {
  std::u16string& r = reference;
  const Uri ru = Parse(r, Mode::kNormal);
  if (ru.kind == kNone) {
    r.clear();
    return 0;
  }
  if (ru.kind != kRelative) {
    if (IsWindowsFileUrl(ru)) {
      FileUrlToWindowsPath(r);
    } else if (ru.kind == kDrivePath || ru.kind == kUncPath) {
      ToBackslashes(r);
    }
    return r.size();
  }
  if (baseUri.kind == kNone) {
    ToBackslashes(r);
    return r.size();
  }

  std::u16string out;
  if (baseUri.hasColon) out.append(base, 0, baseUri.colonPos + 1);
  if (ru.HasAuthority()) {
    out += u"//";
    out += ru.Authority(r);
    if (ru.pathStart != 0) {
      out += u'/';
      out.append(r, ru.pathStart, ru.pathLength);
    }
  } else {
    if (baseUri.HasAuthority()) {
      out += u"//";
      out += baseUri.Authority(base);
    }
    if (ru.pathStart != 0) {
      out += u'/';
      out.append(r, ru.pathStart, ru.pathLength);
    } else {
      // The base path ends with '/': the reference replaces nothing of it.
      std::u16string merged = u"/";
      if (baseUri.pathStart != 0) merged.append(base, baseUri.pathStart, baseUri.pathLength);
      merged.append(r, 0, ru.pathLength);
      RemoveDotSegments(merged);
      out += merged;
    }
  }
  if (ru.queryStart != 0) {
    out += u'?';
    out.append(r, ru.queryStart, ru.queryLength);
  }
  if (ru.fragmentStart != 0) {
    out += u'#';
    out.append(r, ru.fragmentStart, ru.fragmentLength);
  }
  r.swap(out);
  if (baseUri.kind == kDrivePath || baseUri.kind == kUncPath) {
    ToBackslashes(r);
  } else if (IsWindowsFileUrl(baseUri)) {
    FileUrlToWindowsPath(r);
  }
  return r.size();
}

void RemoveDotSegments(std::u16string& path) {
  // "/./" becomes "/".
  for (size_t at = path.find(u"/./"); at != std::u16string::npos; at = path.find(u"/./", at)) path.erase(at, 2);
  if (path.size() >= 2 && path.compare(path.size() - 2, 2, u"/.") == 0) path.pop_back();

  // "segment/../" goes with the segment, unless the segment is ".." itself
  // or nothing stands before it.
  size_t from = 1;
  for (;;) {
    const size_t up = path.find(u"/../", from);
    if (up == std::u16string::npos || up == 0) break;
    const size_t slash = path.rfind(u'/', up - 1);
    if (slash == std::u16string::npos) break;
    if (path.compare(slash + 1, up - slash - 1, u"..") == 0) {
      from = up + 1;
      continue;
    }
    path.erase(slash + 1, up + 4 - (slash + 1));
    // Everything before the slash was searched already.
    from = std::max<size_t>(1, slash);
  }

  // A final "segment/.." likewise.
  if (path.size() >= 3 && path.compare(path.size() - 3, 3, u"/..") == 0) {
    const size_t up = path.size() - 3;
    if (up == 0) return;
    const size_t slash = path.rfind(u'/', up - 1);
    if (slash == std::u16string::npos) return;
    if (path.compare(slash + 1, up - slash - 1, u"..") == 0) return;
    path.erase(slash + 1);
  }
}
