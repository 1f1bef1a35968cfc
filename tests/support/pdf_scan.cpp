#include "tests/support/pdf_scan.h"

#include <cctype>
#include <optional>
#include <sstream>

#include "tests/support/pdf_lexer.h"

namespace zq::test::pdf {
namespace {

constexpr std::string_view kEndStream = "\nendstream";
constexpr size_t kXrefEntrySize = 20;

template <typename... Parts>
std::string Cat(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

class Scanner {
 public:
  explicit Scanner(std::string_view bytes) : b_(bytes) {}

  ScanResult Run() {
    size_t pos = 0;
    for (;;) {
      pos = SkipWhiteAndComments(b_, pos);
      if (pos >= b_.size()) break;
      if (KeywordAt(pos, "startxref")) {
        pos = ScanStartxref(pos);
      } else if (KeywordAt(pos, "xref")) {
        pos = ScanXref(pos);
      } else if (IsDigit(b_[pos])) {
        pos = ScanObject(pos);
      } else {
        Problem(Cat("unexpected bytes at offset ", pos, ": \"", Excerpt(b_, pos), "\""));
        pos = NextLine(pos);
      }
    }
    return std::move(result_);
  }

 private:
  void Problem(std::string text) { result_.problems.push_back(std::move(text)); }

  bool KeywordAt(size_t pos, std::string_view word) const {
    return b_.substr(pos, word.size()) == word &&
           (pos + word.size() >= b_.size() || !IsRegular(b_[pos + word.size()]));
  }

  size_t NextLine(size_t pos) const {
    while (pos < b_.size() && b_[pos] != '\n' && b_[pos] != '\r') ++pos;
    return pos;
  }

  // Length of the end of line at `pos` (LF, CR LF or CR), 0 when none.
  size_t EolAt(size_t pos) const {
    if (pos >= b_.size()) return 0;
    if (b_[pos] == '\n') return 1;
    if (b_[pos] == '\r') return pos + 1 < b_.size() && b_[pos + 1] == '\n' ? 2 : 1;
    return 0;
  }

  // Digits at `pos`; advances `pos` past them.
  std::optional<uint64_t> DigitsAt(size_t& pos) const {
    const size_t start = pos;
    uint64_t value = 0;
    while (pos < b_.size() && IsDigit(b_[pos]) && pos - start < 19) {
      value = value * 10 + static_cast<uint64_t>(b_[pos] - '0');
      ++pos;
    }
    if (pos == start) return std::nullopt;
    return value;
  }

  size_t ScanObject(size_t pos) {
    Lexer lexer(b_, pos);
    const Token number = lexer.Next();
    const Token generation = lexer.Next();
    const Token obj = lexer.Next();
    const auto n = ParseInteger(number.text);
    const auto g = ParseInteger(generation.text);
    if (number.kind != TokenKind::Number || generation.kind != TokenKind::Number ||
        obj.kind != TokenKind::Keyword || obj.text != "obj" || !n || !g || *n < 0 ||
        *n > UINT32_MAX || *g < 0 || *g > 65535) {
      Problem(Cat("unexpected bytes at offset ", pos, " (no \"N G obj\"): \"", Excerpt(b_, pos),
                  "\""));
      return NextLine(pos);
    }
    PdfObject object;
    object.number = static_cast<uint32_t>(*n);
    object.generation = static_cast<uint32_t>(*g);
    object.offset = pos;
    const std::string name = Cat("object ", object.number, " at offset ", pos);
    const size_t bodyStart = obj.end;

    const size_t first = SkipWhiteAndComments(b_, bodyStart);
    const auto firstEnd = SkipObject(b_, first);
    if (!firstEnd) {
      Problem(Cat(name, ": broken syntax at offset ", first, ": \"", Excerpt(b_, first), "\""));
      return Recover(std::move(object), bodyStart, first);
    }
    if (b_.substr(first, 2) == "<<") {
      object.dictionary = std::string(b_.substr(first, *firstEnd - first));
    }

    Lexer after(b_, *firstEnd);
    Token next = after.Next();
    if (next.kind == TokenKind::Keyword && next.text == "stream") {
      const auto streamEnd = ScanStream(object, name, next.end);
      if (!streamEnd) return b_.size();
      after.Seek(*streamEnd);
      next = after.Next();
    }
    if (next.kind != TokenKind::Keyword || next.text != "endobj") {
      Problem(Cat(name, ": expected \"endobj\" at offset ", next.begin, ", found \"",
                  Excerpt(b_, next.begin), "\""));
      return Recover(std::move(object), bodyStart, next.begin);
    }
    object.text = std::string(b_.substr(bodyStart, next.begin - bodyStart));
    result_.objects.push_back(std::move(object));
    return next.end;
  }

  // Fills the stream fields; answers the position after "endstream".
  std::optional<size_t> ScanStream(PdfObject& object, const std::string& name, size_t afterKeyword) {
    object.hasStream = true;
    size_t dataStart = afterKeyword + 1;
    if (afterKeyword >= b_.size() || b_[afterKeyword] != '\n') {
      Problem(Cat(name, ": \"stream\" is not followed by a line feed"));
      dataStart = afterKeyword + EolAt(afterKeyword);
    }
    if (object.dictionary.empty()) Problem(Cat(name, ": a stream without a dictionary"));

    // Trust a direct /Length when it lands on "\nendstream", so that stream
    // data may contain those bytes; otherwise look for the first one.
    size_t dataEnd = std::string_view::npos;
    const auto lengthText = DictEntry(object.dictionary, "/Length");
    const auto length = lengthText ? ParseInteger(*lengthText) : std::nullopt;
    if (length && *length >= 0 && dataStart + static_cast<uint64_t>(*length) <= b_.size() &&
        b_.substr(dataStart + static_cast<size_t>(*length), kEndStream.size()) == kEndStream) {
      dataEnd = dataStart + static_cast<size_t>(*length);
    } else {
      dataEnd = b_.find(kEndStream, dataStart);
    }
    if (dataEnd == std::string_view::npos) {
      Problem(Cat(name, ": the stream has no \"\\nendstream\""));
      return std::nullopt;
    }
    object.streamOffset = dataStart;
    object.streamData = std::string(b_.substr(dataStart, dataEnd - dataStart));
    return dataEnd + kEndStream.size();
  }

  // Keeps what was read of a broken object and continues after the next
  // "endobj", so that one fault does not hide the rest of the file.
  size_t Recover(PdfObject object, size_t bodyStart, size_t from) {
    const size_t endobj = b_.find("endobj", from);
    const size_t end = endobj == std::string_view::npos ? b_.size() : endobj;
    object.text = std::string(b_.substr(bodyStart, end - bodyStart));
    result_.objects.push_back(std::move(object));
    return endobj == std::string_view::npos ? b_.size() : endobj + 6;
  }

  size_t ScanXref(size_t pos) {
    XrefSection section;
    section.offset = pos;
    const std::string name = Cat("the cross-reference section at offset ", pos);
    size_t p = pos + 4;
    if (EolAt(p) == 0) Problem(Cat(name, ": \"xref\" is not followed by an end of line"));
    p += EolAt(p);

    while (p < b_.size() && IsDigit(b_[p])) {
      const size_t header = p;
      const auto start = DigitsAt(p);
      const bool blank = p < b_.size() && b_[p] == ' ';
      if (blank) ++p;
      const auto count = blank ? DigitsAt(p) : std::nullopt;
      while (p < b_.size() && b_[p] == ' ') ++p;
      if (!start || !count || EolAt(p) == 0) {
        Problem(Cat(name, ": bad subsection header at offset ", header, ": \"",
                    Excerpt(b_, header), "\""));
        return SkipToTrailer(std::move(section), p);
      }
      p += EolAt(p);
      if (*count > (b_.size() - p) / kXrefEntrySize || *start > UINT32_MAX - *count) {
        Problem(Cat(name, ": subsection ", *start, " ", *count, " runs past the end of the file"));
        return SkipToTrailer(std::move(section), p);
      }
      for (uint64_t i = 0; i < *count; ++i, p += kXrefEntrySize) {
        const auto entry = ParseEntry(p);
        if (!entry) {
          Problem(Cat(name, ": the entry of object ", *start + i, " at offset ", p,
                      " is not a 20-byte entry: \"", Excerpt(b_, p, 20), "\""));
          return SkipToTrailer(std::move(section), p);
        }
        XrefEntry e = *entry;
        e.number = static_cast<uint32_t>(*start + i);
        section.entries.push_back(e);
      }
    }
    return ScanTrailer(std::move(section), p);
  }

  std::optional<XrefEntry> ParseEntry(size_t p) const {
    const std::string_view e = b_.substr(p, kXrefEntrySize);
    if (e.size() != kXrefEntrySize) return std::nullopt;
    for (size_t i = 0; i < 10; ++i) {
      if (!IsDigit(e[i])) return std::nullopt;
    }
    for (size_t i = 11; i < 16; ++i) {
      if (!IsDigit(e[i])) return std::nullopt;
    }
    const std::string_view eol = e.substr(18, 2);
    if (e[10] != ' ' || e[16] != ' ' || (e[17] != 'n' && e[17] != 'f') ||
        (eol != " \n" && eol != " \r" && eol != "\r\n")) {
      return std::nullopt;
    }
    XrefEntry entry;
    entry.offset = static_cast<uint64_t>(*ParseInteger(e.substr(0, 10)));
    entry.generation = static_cast<uint32_t>(*ParseInteger(e.substr(11, 5)));
    entry.inUse = e[17] == 'n';
    return entry;
  }

  size_t SkipToTrailer(XrefSection section, size_t from) {
    const size_t trailer = b_.find("trailer", from);
    return ScanTrailer(std::move(section), trailer == std::string_view::npos ? b_.size() : trailer);
  }

  size_t ScanTrailer(XrefSection section, size_t p) {
    const std::string name = Cat("the cross-reference section at offset ", section.offset);
    p = SkipWhiteAndComments(b_, p);
    if (!KeywordAt(p, "trailer")) {
      Problem(Cat(name, ": no \"trailer\" after its entries (found \"", Excerpt(b_, p), "\")"));
      result_.sections.push_back(std::move(section));
      return p;
    }
    const size_t dict = SkipWhiteAndComments(b_, p + 7);
    const auto dictEnd = SkipObject(b_, dict);
    if (b_.substr(dict, 2) != "<<" || !dictEnd) {
      Problem(Cat(name, ": the trailer dictionary is broken: \"", Excerpt(b_, dict), "\""));
      result_.sections.push_back(std::move(section));
      return NextLine(dict);
    }
    section.trailer = std::string(b_.substr(dict, *dictEnd - dict));
    result_.sections.push_back(std::move(section));
    return *dictEnd;
  }

  size_t ScanStartxref(size_t pos) {
    size_t p = SkipWhiteAndComments(b_, pos + 9);
    const auto value = DigitsAt(p);
    if (!value) {
      Problem(Cat("startxref at offset ", pos, " has no number: \"", Excerpt(b_, pos), "\""));
      return pos + 9;
    }
    StartXref s;
    s.at = pos;
    s.value = *value;
    const size_t after = p + EolAt(p);
    s.followedByEof = b_.substr(after, 5) == "%%EOF";
    result_.startxrefs.push_back(s);
    return p;
  }

  std::string_view b_;
  ScanResult result_;
};

}  // namespace

ScanResult ScanPdf(std::string_view bytes) { return Scanner(bytes).Run(); }

std::string Excerpt(std::string_view bytes, size_t pos, size_t length) {
  std::string out;
  if (pos >= bytes.size()) return "<end of file>";
  for (char c : bytes.substr(pos, length)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (u < 0x20 || u >= 0x7F || c == '\\' || c == '"') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace zq::test::pdf
