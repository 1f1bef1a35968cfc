/*
 * Reads PDF syntax for the test tools: Lexer::Next cuts text into tokens, and the functions around
 * it skip whole objects, look up dictionary keys and parse integers and references. SkipObject
 * recurses through nested arrays and dictionaries, and DictEntry relies on it to step over values
 * it does not want. Broken syntax comes back as an Error token or an empty optional, not an
 * exception. DictEntry and Trim answer views into the caller's text, which must stay alive while
 * they are used.
 */
#include "tests/support/pdf_lexer.h"

#include <cctype>

namespace zq::test::pdf {
namespace {

// Deeper nesting than this is treated as broken syntax rather than risking
// the stack on hostile input.
constexpr int kMaxDepth = 200;

// Accepts "12", "-.5" and "4."; refuses "+" and "." for want of a digit, and "1e5" for its letter.
bool IsNumber(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false;
  bool dot = false;
  for (; i < s.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(s[i]))) {
      digits = true;
    } else if (s[i] == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  return digits;
}

// Answers the position after the closing parenthesis of the literal string
// that opens at `pos`, or npos when it is not closed.
size_t SkipLiteralString(std::string_view text, size_t pos) {
  // `pos` must be at the opening parenthesis. In "(a(b)c)" the depth runs 1, 2, 1, 0, so the inner
  // pair does not end the string.
  int depth = 0;
  for (size_t i = pos; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      ++i;  // the escaped byte never opens or closes
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::string_view::npos;
}

// Answers the position just after the object that starts at `pos`, or nothing when it is broken,
// missing or nested too deeply.
std::optional<size_t> SkipObjectAt(std::string_view text, size_t pos, int depth) {
  if (depth > kMaxDepth) return std::nullopt;
  Lexer lexer(text, pos);
  const Token first = lexer.Next();
  switch (first.kind) {
    case TokenKind::DictOpen:
    case TokenKind::ArrayOpen: {
      const TokenKind close =
          first.kind == TokenKind::DictOpen ? TokenKind::DictClose : TokenKind::ArrayClose;
      size_t p = first.end;
      for (;;) {
        // A separate lexer looks for the closing token first; if it is something else, the element
        // is read again from p as a whole object.
        Lexer peek(text, p);
        const Token t = peek.Next();
        if (t.kind == close) return t.end;
        // The matching close was handled above, so a closing token here is the wrong kind, as in
        // "[1 >>".
        if (t.kind == TokenKind::End || t.kind == TokenKind::Error ||
            t.kind == TokenKind::DictClose || t.kind == TokenKind::ArrayClose) {
          return std::nullopt;
        }
        const auto next = SkipObjectAt(text, p, depth + 1);
        if (!next) return std::nullopt;
        p = *next;
      }
    }
    case TokenKind::Number: {
      // "n g R" is one object; anything else leaves the number alone.
      const Token second = lexer.Next();
      const Token third = lexer.Next();
      // In "[12 0 R 5]" this makes two elements, the reference and 5. ParseInteger keeps "1.5 0 R"
      // from passing as a reference, since IsNumber also takes fractions.
      if (second.kind == TokenKind::Number && third.kind == TokenKind::Keyword &&
          third.text == "R" && ParseInteger(first.text) && ParseInteger(second.text)) {
        return third.end;
      }
      // The two tokens read ahead cost nothing: the caller goes on from the position answered
      // here.
      return first.end;
    }
    case TokenKind::Name:
    case TokenKind::String:
    case TokenKind::HexString:
    case TokenKind::Keyword:
      return first.end;
    case TokenKind::End:
    case TokenKind::Error:
    case TokenKind::DictClose:
    case TokenKind::ArrayClose:
      break;
  }
  return std::nullopt;
}

}  // namespace

bool IsWhite(char c) {
  // NUL counts as white space in PDF, unlike in std::isspace.
  return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool IsDelimiter(char c) {
  switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']':
    case '{': case '}': case '/': case '%':
      return true;
    default:
      return false;
  }
}

bool IsRegular(char c) { return !IsWhite(c) && !IsDelimiter(c); }

// A comment is skipped up to its line end, which the next round takes as white space. At the end
// of the text the answer is its size.
size_t SkipWhiteAndComments(std::string_view text, size_t pos) {
  while (pos < text.size()) {
    if (IsWhite(text[pos])) {
      ++pos;
    } else if (text[pos] == '%') {
      while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') ++pos;
    } else {
      break;
    }
  }
  return pos;
}

// A token other than End takes at least one byte, Error included, so a loop that stops at End
// terminates. At the end, further calls go on answering End.
Token Lexer::Next() {
  pos_ = SkipWhiteAndComments(text_, pos_);
  Token t;
  t.begin = pos_;
  if (pos_ >= text_.size()) {
    t.kind = TokenKind::End;
    t.end = pos_;
    return t;
  }
  const char c = text_[pos_];
  size_t end = pos_ + 1;
  switch (c) {
    case '(': {
      const size_t close = SkipLiteralString(text_, pos_);
      if (close == std::string_view::npos) {
        t.kind = TokenKind::Error;
        // An unclosed string swallows the rest of the text, so the next token is End.
        end = text_.size();
      } else {
        t.kind = TokenKind::String;
        end = close;
      }
      break;
    }
    case '<':
      if (end < text_.size() && text_[end] == '<') {
        t.kind = TokenKind::DictOpen;
        ++end;
      } else {
        t.kind = TokenKind::HexString;
        while (end < text_.size() && text_[end] != '>') {
          if (!std::isxdigit(static_cast<unsigned char>(text_[end])) && !IsWhite(text_[end])) {
            // Scanning goes on to the '>' all the same, so "<4G>" is one Error token and reading
            // resumes after it.
            t.kind = TokenKind::Error;
          }
          ++end;
        }
        if (end >= text_.size()) {
          t.kind = TokenKind::Error;
        } else {
          ++end;
        }
      }
      break;
    case '>':
      if (end < text_.size() && text_[end] == '>') {
        t.kind = TokenKind::DictClose;
        ++end;
      } else {
        t.kind = TokenKind::Error;
      }
      break;
    case ')':
      t.kind = TokenKind::Error;
      break;
    case '[':
      t.kind = TokenKind::ArrayOpen;
      break;
    case ']':
      t.kind = TokenKind::ArrayClose;
      break;
    case '{':
    case '}':
      t.kind = TokenKind::Keyword;
      break;
    case '/':
      // The slash belongs to the token's text. It is also a delimiter, so "/Type/Page" gives two
      // names.
      t.kind = TokenKind::Name;
      while (end < text_.size() && IsRegular(text_[end])) ++end;
      break;
    default:
      while (end < text_.size() && IsRegular(text_[end])) ++end;
      // What is not a number is a keyword, be it "obj", "R", "true" or nonsense; callers check the
      // text.
      t.kind = IsNumber(text_.substr(pos_, end - pos_)) ? TokenKind::Number : TokenKind::Keyword;
      break;
  }
  t.end = end;
  t.text = text_.substr(t.begin, end - t.begin);
  pos_ = end;
  return t;
}

Token Lexer::Peek() {
  const size_t saved = pos_;
  Token t = Next();
  pos_ = saved;
  return t;
}

std::optional<size_t> SkipObject(std::string_view text, size_t pos) {
  return SkipObjectAt(text, pos, 0);
}

// Finds a key of the first dictionary in the text at its top level only: values are skipped whole,
// so a /Length inside a nested dictionary is not seen. The first of duplicate keys wins. Names are
// compared as written, without decoding #xx escapes.
std::optional<std::string_view> DictEntry(std::string_view dictionary, std::string_view key) {
  const size_t open = dictionary.find("<<");
  if (open == std::string_view::npos) return std::nullopt;
  // Lets callers give the key with or without its slash.
  const std::string_view bare = !key.empty() && key[0] == '/' ? key.substr(1) : key;
  Lexer lexer(dictionary, open + 2);
  for (;;) {
    const Token name = lexer.Next();
    if (name.kind != TokenKind::Name) return std::nullopt;  // ">>", the end, or broken
    const size_t valueStart = SkipWhiteAndComments(dictionary, name.end);
    const auto valueEnd = SkipObject(dictionary, valueStart);
    // Past a broken value there is no telling where the next key starts, so the search ends.
    if (!valueEnd) return std::nullopt;
    if (name.text.substr(1) == bare) {
      return dictionary.substr(valueStart, *valueEnd - valueStart);
    }
    lexer.Seek(*valueEnd);
  }
}

std::string_view Trim(std::string_view text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && IsWhite(text[b])) ++b;
  while (e > b && IsWhite(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::optional<int64_t> ParseInteger(std::string_view text) {
  text = Trim(text);
  // At most 18 characters means a value below 10^18, which fits int64_t, so the loop needs no
  // overflow test.
  if (text.empty() || text.size() > 18) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// The text must be one reference and nothing more: "12 0 R" passes, "12 0 R 5" does not.
std::optional<Reference> ParseReference(std::string_view text) {
  Lexer lexer(text);
  const Token n = lexer.Next();
  const Token g = lexer.Next();
  const Token r = lexer.Next();
  if (n.kind != TokenKind::Number || g.kind != TokenKind::Number || r.kind != TokenKind::Keyword ||
      r.text != "R" || lexer.Next().kind != TokenKind::End) {
    return std::nullopt;
  }
  const auto number = ParseInteger(n.text);
  const auto generation = ParseInteger(g.text);
  // The ranges are tested before the casts, which would otherwise wrap; 65535 is the highest
  // generation an xref entry can have.
  if (!number || !generation || *number < 0 || *number > UINT32_MAX || *generation < 0 ||
      *generation > 65535) {
    return std::nullopt;
  }
  return Reference{static_cast<uint32_t>(*number), static_cast<uint32_t>(*generation)};
}

}  // namespace zq::test::pdf
