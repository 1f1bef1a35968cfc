// Uri::Parse: classification and in-place normalisation of one location.
#include <algorithm>
#include <array>

#include "support/percent_coding.h"
#include "support/uri.h"

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSlash(char16_t c) { return c == u'/' || c == u'\\'; }
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// The known schemes, sorted; a scheme's number is its place here.
constexpr std::array<std::u16string_view, 3> kSchemes = {u"file", u"http", u"https"};

// Expects lower case. The order of kSchemes serves the binary search and must also agree with the
// kScheme constants: "http" is found at index 1, which is kSchemeHttp.
int32_t SchemeNumber(std::u16string_view lowered) {
  const auto found = std::lower_bound(kSchemes.begin(), kSchemes.end(), lowered);
  if (found == kSchemes.end() || *found != lowered) return Uri::kSchemeOther;
  return static_cast<int32_t>(found - kSchemes.begin());
}

// Edits the caller's string through a reference while it fills u_, so the text and the positions
// must change together. Insert and Erase do this for the ends and starts they know; ConvertSlashes
// keeps the length and needs no adjustment. One object serves one Run.
class Parser {
 public:
  Parser(std::u16string& text, Uri::Mode mode) : p_(text), mode_(mode) {}

  // The fragment is split off first because the later steps take pathEnd as their limit. Drive and
  // UNC paths skip the query search, so a '?' stays part of their path. The character scan comes
  // last, since its flags describe the finished text. A failure answers a fresh Uri of kind kNone,
  // though the text may have been edited by then.
  Uri Run() {
    u_.scheme = Uri::kSchemeOther;
    u_.length = u_.pathEnd = Size(p_.size());
    if (p_.empty()) return u_;
    if (!Fragment()) return Uri{};
    const bool path = DrivePath() || UncPath();
    if (failed_) return Uri{};
    if (!path) {
      if (!SchemeOrRelative()) return Uri{};
      AuthorityPathQuery();
      if (u_.kind == Uri::kUrl) UrlDetails();
    }
    BaseTail();
    ScanCharacters();
    return u_;
  }

 private:
  static uint32_t Size(size_t n) { return static_cast<uint32_t>(n); }

  // Insertion and removal keep every index behind the place in step.
  void Insert(uint32_t at, char16_t c) {
    p_.insert(p_.begin() + at, c);
    ++u_.length;
    // An insertion right at the end of the path belongs to the path: "c:#x" becomes "c:\#x",
    // pathEnd going from 2 to 3 and fragmentStart from 3 to 4. pathStart and the lengths are not
    // touched here, so callers adjust them.
    if (at <= u_.pathEnd) ++u_.pathEnd;
    if (u_.queryStart != 0 && at < u_.queryStart) ++u_.queryStart;
    if (u_.fragmentStart != 0 && at < u_.fragmentStart) ++u_.fragmentStart;
  }
  void Erase(uint32_t at, uint32_t count) {
    p_.erase(at, count);
    u_.length -= count;
    // Only the part of the range that lies inside the path shortens it. The query and fragment
    // starts below move by the full count, so a range must end before them.
    if (at < u_.pathEnd) u_.pathEnd -= std::min(count, u_.pathEnd - at);
    if (u_.queryStart != 0 && at < u_.queryStart) u_.queryStart -= count;
    if (u_.fragmentStart != 0 && at < u_.fragmentStart) u_.fragmentStart -= count;
  }
  char16_t At(uint32_t i) const { return i < p_.size() ? p_[i] : u'\0'; }

  void ConvertSlashes() {
    for (uint32_t i = 0; i < u_.pathEnd; ++i) {
      if (p_[i] == u'\\') p_[i] = u'/';
    }
  }

  // A final '#' goes; otherwise the fragment is noted. False: nothing left.
  bool Fragment() {
    const size_t hash = p_.find(u'#');
    if (hash == std::u16string::npos) return true;
    if (hash + 1 == p_.size()) {
      Erase(Size(hash), 1);
      return !p_.empty();
    }
    u_.pathEnd = Size(hash);
    u_.fragmentStart = Size(hash + 1);
    u_.fragmentLength = Size(p_.size() - hash - 1);
    return true;
  }

  // Tried before the schemes, so a single letter and a colon always mean a drive. "c:a" becomes
  // "c:/a" with pathStart 3 and pathLength 1.
  bool DrivePath() {
    if (u_.pathEnd < 2 || p_[1] != u':' || !IsAsciiLetter(p_[0])) return false;
    u_.kind = Uri::kDrivePath;
    u_.hasColon = 1;
    u_.colonPos = 1;
    if (u_.pathEnd == 2 || !IsSlash(p_[2])) Insert(2, u'\\');
    u_.pathStart = 3;
    u_.pathLength = u_.pathEnd - 3;
    ConvertSlashes();
    return true;
  }

  bool UncPath() {
    if (u_.pathEnd < 2 || p_[0] != u'\\' || p_[1] != u'\\') return false;
    // Two backslashes alone, a third one or a '?' after them give no kind. Answering true with
    // failed_ set keeps Run from trying the text as a relative reference.
    if (u_.pathEnd < 3 || p_[2] == u'\\' || p_[2] == u'?') {
      failed_ = true;
      return true;
    }
    u_.kind = Uri::kUncPath;
    u_.authorityStart = 1;
    const size_t slash = p_.find(u'\\', 2);
    if (slash != std::u16string::npos && slash < u_.pathEnd) {
      // For "\\srv\a" the slash is at 5, so the path starts at 6 with length 1 and the authority
      // has length 3.
      const auto i = Size(slash);
      u_.pathStart = i + 1;
      u_.pathLength = u_.pathEnd - i - 1;
      u_.authorityLength = i - 2;
    } else {
      u_.authorityLength = u_.pathEnd - 2;
    }
    ConvertSlashes();
    return true;
  }

  // Scheme (with file-URL normalisation) or a relative reference. False: the
  // text is no kind at all.
  bool SchemeOrRelative() {
    // Zero can stand for "no scheme", because a letter must come before the colon.
    uint32_t colon = 0;
    if (IsAsciiLetter(p_[0])) {
      for (uint32_t i = 1; i < u_.pathEnd; ++i) {
        const char16_t c = p_[i];
        if (c == u':') {
          colon = i;
          break;
        }
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != u'+' && c != u'-' && c != u'.') break;
      }
    }
    if (colon != 0) {
      u_.hasColon = 1;
      u_.colonPos = colon;
      std::u16string lowered(p_, 0, colon);
      std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
      u_.scheme = SchemeNumber(lowered);
      if (u_.scheme == Uri::kSchemeFile) {
        u_.flags |= Uri::kFileScheme;
        u_.kind = Uri::kUrl;
        NormaliseFileSlashes();
      } else if (colon + 1 < u_.pathEnd && p_[colon + 1] == u'/') {
        u_.kind = Uri::kUrl;
      } else if (mode_ == Uri::Mode::kNormal) {
        // Normal mode only: "mailto:x" is opaque here, while in base mode the kind stays kNone and
        // the text is refused below.
        u_.kind = Uri::kUrl;
        u_.flags |= Uri::kOpaque;
      }
    }
    if (u_.kind == Uri::kNone) {
      if (mode_ == Uri::Mode::kBase) return false;
      u_.kind = Uri::kRelative;
      u_.hasColon = 0;
      u_.colonPos = 0;
      u_.scheme = Uri::kSchemeOther;
      // AuthorityPathQuery looks for '/' only, so the backslashes of a relative reference must
      // turn before it runs.
      ConvertSlashes();
    }
    return true;
  }

  // file: URLs get exactly three slashes before a drive letter and five
  // before a host; "localhost" and stray ':' or '|' after the slashes go.
  void NormaliseFileSlashes() {
    const uint32_t after = u_.colonPos + 1;
    bool localhostSeen = false;
    for (;;) {
      uint32_t slashes = 0;
      while (after + slashes < u_.pathEnd && IsSlash(p_[after + slashes])) ++slashes;
      const uint32_t name = after + slashes;
      uint32_t letters = 0;
      while (name + letters < u_.pathEnd && IsAsciiLetter(p_[name + letters])) ++letters;
      const char16_t next = name + letters < u_.pathEnd ? p_[name + letters] : u'\0';
      const bool separator = next == u':' || next == u'|';
      std::u16string word(p_, name, letters);
      std::transform(word.begin(), word.end(), word.begin(), Lower);
      if (!localhostSeen && word == u"localhost") {
        localhostSeen = true;
        Erase(name, letters + (separator ? 1 : 0));
        continue;
      }
      if (letters == 0 && separator) {
        Erase(name, 1);
        continue;
      }
      const uint32_t wanted = (letters == 1 && separator) ? 3 : 5;
      while (slashes < wanted) {
        Insert(after, u'/');
        ++slashes;
      }
      if (slashes > wanted) Erase(after, slashes - wanted);
      break;
    }
    // The scan for authority and path below relies on plain slashes.
    ConvertSlashes();
  }

  void AuthorityPathQuery() {
    const uint32_t start = u_.colonPos + u_.hasColon;
    uint32_t scan = start;
    if (start + 1 < u_.pathEnd && p_[start] == u'/' && p_[start + 1] == u'/') {
      u_.authorityStart = start + 1;
      scan = start + 2;
    }
    for (uint32_t i = scan; i < u_.pathEnd; ++i) {
      const char16_t c = p_[i];
      // Without an authority, only a slash in first place begins the path. "a/b" therefore keeps
      // pathStart 0, by which Resolve knows that it must be merged with the base path.
      if (c == u'/' && u_.pathStart == 0 && (i == scan || u_.authorityStart != 0)) {
        u_.pathStart = i + 1;
      } else if (c == u'?') {
        const uint32_t end = u_.pathEnd;
        u_.pathEnd = i;
        // For "a?#f" pathEnd is already 1 when the '?' is erased, so it stays there and only
        // fragmentStart moves, from 3 to 2.
        if (i + 1 == end) {
          Erase(i, 1);  // an empty query goes
        } else {
          u_.queryStart = i + 1;
          u_.queryLength = end - u_.queryStart;
        }
        break;
      }
    }
    if (u_.pathStart != 0) {
      u_.pathLength = u_.pathEnd - u_.pathStart;
      if (u_.authorityStart != 0) u_.authorityLength = u_.pathStart - u_.authorityStart - 2;
    } else if (u_.authorityStart != 0) {
      u_.authorityLength = u_.pathEnd - u_.authorityStart - 1;
    } else if (u_.kind == Uri::kRelative) {
      u_.pathLength = u_.pathEnd;
    }
  }

  void UrlDetails() {
    if ((u_.flags & Uri::kFileScheme) && u_.pathStart + 1 < u_.pathEnd) {
      const uint32_t s = u_.pathStart;
      if (IsSlash(p_[s]) && IsSlash(p_[s + 1])) {
        u_.fileForm = Uri::kFileUnc;
      } else if (IsAsciiLetter(p_[s]) && (p_[s + 1] == u':' || p_[s + 1] == u'|')) {
        u_.fileForm = Uri::kFileDrive;
        p_[s + 1] = u':';
        if (s + 2 >= u_.pathEnd || !IsSlash(p_[s + 2])) {
          Insert(s + 2, u'\\');
          // Insert moves pathEnd but not pathLength, so the length is raised by hand.
          ++u_.pathLength;
        }
      }
    }
    // An opaque URL (mailto:, javascript:) has no path: its backslashes are
    // its own.
    if (!(u_.flags & Uri::kOpaque)) ConvertSlashes();
    if (!(u_.flags & Uri::kFileScheme) && u_.authorityStart != 0) HostDetails();
  }

  // User information and port of a URL's authority.
  void HostDetails() {
    // Positions found below count from the start of the authority, not of the text: "u@h:80" gives
    // userInfoEnd 2, portTextLength 3 and port 80.
    const uint32_t base = u_.authorityStart + 1;
    const std::u16string_view authority(p_.data() + base, u_.authorityLength);
    // The last '@' ends the user information: a host never holds one.
    const size_t at = authority.rfind(u'@');
    if (at != std::u16string_view::npos) u_.userInfoEnd = Size(at + 1);
    size_t from = u_.userInfoEnd;
    if (from < authority.size() && authority[from] == u'[') {
      // An IPv6 literal holds colons of its own.
      const size_t close = authority.find(u']', from);
      // Without a closing bracket no port is looked for.
      from = close == std::u16string_view::npos ? authority.size() : close + 1;
    }
    const size_t colon = authority.find(u':', from);
    if (colon == std::u16string_view::npos) return;
    u_.portTextLength = Size(authority.size() - colon);
    uint32_t port = 0;
    for (size_t i = colon + 1; i < authority.size() && IsDigit(authority[i]); ++i) {
      const uint32_t digit = static_cast<uint32_t>(authority[i] - u'0');
      // Tested before the multiplication, which could wrap; once the port reaches UINT32_MAX it
      // stays there.
      port = port > (UINT32_MAX - digit) / 10 ? UINT32_MAX : port * 10 + digit;
    }
    u_.port = port;
  }

  void BaseTail() {
    if (mode_ != Uri::Mode::kBase) return;
    // The cut makes the end of the path the end of the text, so the slash below is appended.
    // Resolve relies on that slash when it joins a reference directly to the base path.
    p_.resize(u_.pathEnd);
    u_.length = u_.pathEnd;
    u_.queryStart = u_.queryLength = u_.fragmentStart = u_.fragmentLength = 0;
    if (u_.pathStart != 0 && u_.pathLength != 0 && p_[u_.pathStart + u_.pathLength - 1] != u'/') {
      Insert(u_.pathStart + u_.pathLength, u'/');
      ++u_.pathLength;
    }
    if (u_.authorityStart != 0 && u_.pathStart == 0) u_.pathStart = u_.authorityStart;
  }

  void ScanCharacters() {
    for (size_t i = 0; i < p_.size(); ++i) {
      const char16_t c = p_[i];
      if (c <= 0x20) u_.flags |= Uri::kControlChars;
      if (c >= 0x7F) u_.flags |= Uri::kNonAscii;
      if (c == u'%') {
        // "%41" counts as an escape, while "%4" at the end of the text is a stray percent; one
        // text can set both flags.
        const bool escape = i + 2 < p_.size() && HexDigitValue(p_[i + 1]) >= 0 && HexDigitValue(p_[i + 2]) >= 0;
        u_.flags |= escape ? Uri::kEscapes : Uri::kStrayPercent;
      }
    }
  }

  std::u16string& p_;
  Uri::Mode mode_;
  Uri u_;
  bool failed_ = false;
};

}  // namespace

// The limit leaves room for the few slashes the parser inserts. A longer text answers kNone and is
// left unchanged.
Uri Uri::Parse(std::u16string& text, Mode mode) {
  // Locations are short; positions are 32-bit by design.
  if (text.size() >= UINT32_MAX / 2) return Uri{};
  Uri uri = Parser(text, mode).Run();
  return uri;
}
