#include "document/xml_fragment.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool IsNameStart(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80; }
bool IsNameChar(uint8_t c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':';
}
bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A code point XML 1.0 allows in a document.
bool IsXmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

class Checker {
 public:
  Checker(std::string_view text, std::initializer_list<std::string_view> prefixes) : s_(text) {
    for (std::string_view prefix : prefixes) scope_.emplace_back(prefix);
    scope_.emplace_back("xml");
  }

  bool Run(std::string_view rootName) {
    if (s_.find("<?") != std::string_view::npos || !CharactersAllowed()) return false;
    if (!Peek("<") || Peek("</") || Peek("<!")) return false;
    std::string root;
    if (!Element(root) || root != rootName) return false;
    return i_ == s_.size();
  }

 private:
  struct Open {
    std::string name;
    size_t scopeSize;
  };

  bool Peek(std::string_view what) const { return s_.substr(i_, what.size()) == what; }
  bool AtEnd() const { return i_ >= s_.size(); }
  uint8_t Byte() const { return static_cast<uint8_t>(s_[i_]); }

  bool CharactersAllowed() const {
    for (size_t k = 0; k < s_.size();) {
      const auto lead = static_cast<uint8_t>(s_[k]);
      uint32_t code = lead;
      size_t length = 1;
      if (lead >= 0xF0) {
        length = 4, code = lead & 0x07u;
      } else if (lead >= 0xE0) {
        length = 3, code = lead & 0x0Fu;
      } else if (lead >= 0xC0) {
        length = 2, code = lead & 0x1Fu;
      } else if (lead >= 0x80) {
        return false;
      }
      if (s_.size() - k < length) return false;
      for (size_t m = 1; m < length; ++m) {
        const auto next = static_cast<uint8_t>(s_[k + m]);
        if ((next & 0xC0) != 0x80) return false;
        code = code << 6 | (next & 0x3Fu);
      }
      if (!IsXmlChar(code)) return false;
      k += length;
    }
    return true;
  }

  // A name with at most one colon, neither first nor last.
  bool Name(std::string& out) {
    if (AtEnd() || !IsNameStart(Byte())) return false;
    const size_t start = i_;
    while (!AtEnd() && IsNameChar(Byte())) ++i_;
    out.assign(s_.substr(start, i_ - start));
    const size_t colon = out.find(':');
    return colon == std::string::npos || (colon != 0 && colon + 1 < out.size() && out.find(':', colon + 1) == std::string::npos);
  }

  void Spaces() {
    while (!AtEnd() && IsSpace(Byte())) ++i_;
  }

  // "&amp;" and its kin, or a character reference to an allowed character.
  bool Reference() {
    const size_t end = s_.find(';', i_);
    if (end == std::string_view::npos) return false;
    const std::string_view body = s_.substr(i_ + 1, end - i_ - 1);
    i_ = end + 1;
    if (body == "amp" || body == "lt" || body == "gt" || body == "quot" || body == "apos") return true;
    if (body.size() < 2 || body[0] != '#') return false;
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t value = 0;
    for (char c : digits) {
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (hex && c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (hex && c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return false;
      }
      value = value * (hex ? 16u : 10u) + static_cast<uint32_t>(digit);
    }
    return IsXmlChar(value);
  }

  bool InScope(const std::string& qualified) const {
    const size_t colon = qualified.find(':');
    if (colon == std::string::npos) return true;
    const std::string prefix = qualified.substr(0, colon);
    if (prefix == "xmlns") return true;
    return std::find(scope_.begin(), scope_.end(), prefix) != scope_.end();
  }

  // A start tag with its attributes; answers whether it closed itself.
  bool StartTag(std::string& name, bool& empty) {
    ++i_;  // '<'
    if (!Name(name)) return false;
    std::vector<std::string> attributes;
    for (;;) {
      const size_t before = i_;
      Spaces();
      if (Peek("/>")) {
        i_ += 2;
        empty = true;
        break;
      }
      if (Peek(">")) {
        ++i_;
        empty = false;
        break;
      }
      if (i_ == before) return false;  // attributes are separated by blanks
      std::string attribute;
      if (!Name(attribute)) return false;
      Spaces();
      if (!Peek("=")) return false;
      ++i_;
      Spaces();
      if (AtEnd() || (Byte() != '"' && Byte() != '\'')) return false;
      const char quote = s_[i_++];
      const size_t valueStart = i_;
      while (!AtEnd() && s_[i_] != quote) {
        if (s_[i_] == '<') return false;
        if (s_[i_] == '&') {
          if (!Reference()) return false;
        } else {
          ++i_;
        }
      }
      if (AtEnd()) return false;
      const std::string_view value = s_.substr(valueStart, i_ - valueStart);
      ++i_;  // closing quote
      if (std::find(attributes.begin(), attributes.end(), attribute) != attributes.end()) return false;
      attributes.push_back(attribute);
      if (attribute.rfind("xmlns:", 0) == 0) {
        if (value.empty()) return false;
        scope_.push_back(attribute.substr(6));
      }
    }
    if (!InScope(name)) return false;
    return std::all_of(attributes.begin(), attributes.end(), [this](const std::string& a) { return InScope(a); });
  }

  // One element from its start tag to its end tag.
  bool Element(std::string& rootName) {
    std::vector<Open> open;
    do {
      if (Peek("<!--")) {
        const size_t end = s_.find("--", i_ + 4);
        if (end == std::string_view::npos || s_.substr(end, 3) != "-->") return false;
        i_ = end + 3;
      } else if (Peek("<![CDATA[")) {
        const size_t end = s_.find("]]>", i_ + 9);
        if (end == std::string_view::npos) return false;
        i_ = end + 3;
      } else if (Peek("<!")) {
        return false;  // no DOCTYPE or other declaration
      } else if (Peek("</")) {
        i_ += 2;
        std::string name;
        if (!Name(name)) return false;
        Spaces();
        if (!Peek(">") || open.empty() || open.back().name != name) return false;
        ++i_;
        scope_.resize(open.back().scopeSize);
        open.pop_back();
      } else if (Peek("<")) {
        const size_t scopeSize = scope_.size();
        std::string name;
        bool empty = false;
        if (!StartTag(name, empty)) return false;
        if (open.empty() && rootName.empty()) rootName = name;
        if (empty) {
          scope_.resize(scopeSize);
        } else {
          open.push_back(Open{name, scopeSize});
        }
      } else if (Peek("&")) {
        if (!Reference()) return false;
      } else if (Peek("]]>")) {
        return false;
      } else {
        ++i_;
      }
    } while (!open.empty() && !AtEnd());
    return open.empty();
  }

  std::string_view s_;
  size_t i_ = 0;
  std::vector<std::string> scope_;
};

}  // namespace

bool IsWellFormedXmlFragment(std::string_view utf8, std::string_view rootName,
                             std::initializer_list<std::string_view> prefixesInScope) {
  return Checker(utf8, prefixesInScope).Run(rootName);
}
