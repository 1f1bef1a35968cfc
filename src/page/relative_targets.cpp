// Relative link targets: the root comparison of a target with the document
// location, the relative path between them, and the canonical absolute form.
#include "page/relative_targets.h"

#include <algorithm>

#include "core/pdf_exporter.h"
#include "support/percent_coding.h"

namespace {

// "file:" and five slashes, or "file:///" with a drive letter and colon.
constexpr size_t kFileUrlHead = 10;
// "file:///", what a file URL loses to become a Windows path.
constexpr size_t kFileUrlSlashes = 8;

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool IsFileUrl(const Uri& u) { return u.kind == Uri::kUrl && (u.flags & Uri::kFileScheme) != 0; }
bool IsPath(const Uri& u) { return u.kind == Uri::kDrivePath || u.kind == Uri::kUncPath; }

// The drive or UNC form of a file URL, as the path kind it stands for.
uint32_t FileUrlPathKind(const Uri& u) {
  if (u.fileForm == Uri::kFileDrive) return Uri::kDrivePath;
  if (u.fileForm == Uri::kFileUnc) return Uri::kUncPath;
  return Uri::kNone;
}

char16_t At(const std::u16string& text, size_t i) { return i < text.size() ? text[i] : u'\0'; }

// The host of a UNC-form file URL: after "file://///", percent-decoded, up
// to its first slash.
std::u16string FileUrlHost(const std::u16string& text) {
  std::u16string host = text.substr(std::min(kFileUrlHead, text.size()));
  PercentDecode(host);
  const size_t slash = host.find(u'/');
  if (slash != std::u16string::npos) host.resize(slash);
  return host;
}

// The path of a file URL as a path's path: after the drive letter and colon,
// or from the slash behind the UNC host; percent-decoded.
std::u16string FileUrlPath(const std::u16string& text, const Uri& u) {
  std::u16string path;
  if (u.fileForm == Uri::kFileDrive) {
    path = text.substr(std::min(kFileUrlHead, text.size()));
  } else {
    const size_t slash = text.find(u'/', kFileUrlHead);
    path = text.substr(slash == std::u16string::npos ? std::min(kFileUrlHead, text.size()) : slash);
  }
  PercentDecode(path);
  return path;
}

// The path from the slash that begins it; empty when there is none.
std::u16string PlainPath(const std::u16string& text, const Uri& u) {
  if (u.pathStart == 0 || u.pathLength == 0) return {};
  return text.substr(u.pathStart - 1);
}

struct RootMatch {
  bool shared = false;
  bool ignoreCase = false;  // only when both are Windows paths
};

RootMatch ShareRoot(const std::u16string& d, const Uri& b, const std::u16string& r, const Uri& t) {
  RootMatch match;
  if (b.kind == Uri::kUrl && t.kind == Uri::kUrl) {
    const bool bFile = IsFileUrl(b);
    if (bFile != IsFileUrl(t)) return match;
    if (!bFile) {
      if (!SameIgnoringCase(std::u16string_view(d).substr(0, b.colonPos),
                            std::u16string_view(r).substr(0, t.colonPos)))
        return match;
    } else {
      if (b.fileForm != t.fileForm || b.fileForm == Uri::kNoFileForm) return match;
      if (b.fileForm == Uri::kFileDrive) {
        if (Lower(At(d, b.pathStart)) != Lower(At(r, t.pathStart))) return match;
      } else if (!SameIgnoringCase(FileUrlHost(d), FileUrlHost(r))) {
        return match;
      }
    }
    if (b.HasAuthority() != t.HasAuthority()) return match;
    if (b.HasAuthority() && !SameIgnoringCase(b.Authority(d), t.Authority(r))) return match;
  } else if (b.kind == Uri::kUrl && IsPath(t)) {
    if (!IsFileUrl(b) || FileUrlPathKind(b) != t.kind) return match;
    if (t.kind == Uri::kDrivePath) {
      if (Lower(At(d, b.pathStart)) != Lower(At(r, 0))) return match;
    } else if (!SameIgnoringCase(FileUrlHost(d), t.Authority(r))) {
      return match;
    }
  } else if (IsPath(b) && t.kind == Uri::kUrl) {
    if (!IsFileUrl(t) || FileUrlPathKind(t) != b.kind) return match;
    if (b.kind == Uri::kDrivePath) {
      if (Lower(At(r, t.pathStart)) != Lower(At(d, 0))) return match;
    } else if (!SameIgnoringCase(FileUrlHost(r), b.Authority(d))) {
      return match;
    }
  } else if (IsPath(b) && b.kind == t.kind) {
    if (b.kind == Uri::kDrivePath) {
      if (Lower(At(d, 0)) != Lower(At(r, 0))) return match;
    } else if (!SameIgnoringCase(b.Authority(d), t.Authority(r))) {
      return match;
    }
    match.ignoreCase = true;
  } else {
    return match;
  }
  match.shared = true;
  return match;
}

// The path that leads from the folder `p` to `q`, both beginning with '/'
// (`p` ends with one); empty when there is none.
std::u16string RelativePath(const std::u16string& p, const std::u16string& q, bool ignoreCase) {
  if (q.empty()) return {};
  if (p.size() <= 1) return q.substr(1);
  auto same = [ignoreCase](char16_t a, char16_t b) { return ignoreCase ? Lower(a) == Lower(b) : a == b; };
  size_t i = 1;
  while (i < p.size() && i < q.size() && same(p[i], q[i])) ++i;
  if (i == p.size() && i == q.size()) return {};  // the folder itself
  if (i == p.size()) return q.substr(i);
  size_t s = 0;
  for (size_t j = 0; j < i; ++j) {
    if (p[j] == u'/') s = j;
  }
  std::u16string result;
  for (size_t j = i; j < p.size(); ++j) {
    if (p[j] == u'/') result += u"../";
  }
  if (s + 1 < q.size()) result.append(q, s + 1);
  return result;
}

void ToBackslashes(std::u16string& text) { std::replace(text.begin(), text.end(), u'/', u'\\'); }

}  // namespace

size_t MakeRelativeTarget(std::u16string& target, const std::u16string& location, const Uri& locationUri) {
  const Uri t = Uri::Parse(target, Uri::Mode::kNormal);
  if (t.kind == Uri::kNone) {
    target.clear();
    return 0;
  }
  const Uri& b = locationUri;
  std::u16string r = target.substr(0, t.pathEnd);
  const std::u16string tail = target.substr(t.pathEnd);

  if (t.kind != Uri::kRelative && (t.flags & Uri::kOpaque) == 0 && t.pathLength != 0 && b.kind != Uri::kNone) {
    const RootMatch match = ShareRoot(location, b, r, t);
    if (match.shared) {
      const std::u16string p = IsFileUrl(b) && IsPath(t) ? FileUrlPath(location, b) : PlainPath(location, b);
      const std::u16string q = IsFileUrl(t) && IsPath(b) ? FileUrlPath(r, t) : PlainPath(r, t);
      std::u16string result = RelativePath(p, q, match.ignoreCase);
      if (!result.empty()) {
        result += tail;
        if (b.kind != Uri::kUrl) ToBackslashes(result);
        target.swap(result);
        return target.size();
      }
    }
  }

  // No relative form: the canonical absolute one.
  uint32_t kind = t.kind;
  if (IsFileUrl(t) && FileUrlPathKind(t) != Uri::kNone) {
    r.erase(0, std::min(kFileUrlSlashes, r.size()));
    PercentDecode(r);
    kind = FileUrlPathKind(t);
  }
  if (kind == Uri::kDrivePath || kind == Uri::kUncPath || (kind == Uri::kRelative && b.kind != Uri::kUrl))
    ToBackslashes(r);
  target = r + tail;
  return target.size();
}

size_t PdfExporter::MakeRelativeTarget(std::u16string& target) {
  return ::MakeRelativeTarget(target, documentLocation_, docObjects_.locationUri);
}
