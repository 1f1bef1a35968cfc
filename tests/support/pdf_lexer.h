// A small tokenizer of PDF syntax, enough to walk the objects of our output:
// strings (with escapes and nesting), hex strings, names, numbers, keywords,
// dictionaries, arrays and indirect references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zq::test::pdf {

enum class TokenKind {
  End,
  Number,
  Name,
  String,     // a literal string, parentheses included
  HexString,  // <...>
  DictOpen,
  DictClose,
  ArrayOpen,
  ArrayClose,
  Keyword,    // obj, endobj, stream, R, true, null, ...
  Error,      // unterminated string, stray delimiter
};

struct Token {
  TokenKind kind = TokenKind::End;
  size_t begin = 0;
  size_t end = 0;
  std::string_view text;
};

bool IsWhite(char c);
bool IsDelimiter(char c);
bool IsRegular(char c);

// The position of the first byte at or after `pos` that is neither white
// space nor part of a comment.
size_t SkipWhiteAndComments(std::string_view text, size_t pos);

class Lexer {
 public:
  explicit Lexer(std::string_view text, size_t pos = 0) : text_(text), pos_(pos) {}

  Token Next();
  Token Peek();
  size_t position() const { return pos_; }
  void Seek(size_t pos) { pos_ = pos; }

 private:
  std::string_view text_;
  size_t pos_;
};

// Skips one complete object at `pos` ("a b R" counts as one object). Answers
// the position after it, or nullopt when the syntax is broken there.
std::optional<size_t> SkipObject(std::string_view text, size_t pos);

// The raw text of the value of `key` ("/Length" or "Length") in the
// dictionary that begins at the first "<<" of `dictionary`; only the top
// level is searched.
std::optional<std::string_view> DictEntry(std::string_view dictionary, std::string_view key);

// A whole text that is one integer (surrounding white space allowed).
std::optional<int64_t> ParseInteger(std::string_view text);

struct Reference {
  uint32_t number = 0;
  uint32_t generation = 0;
};
// A whole text that is one indirect reference "n g R".
std::optional<Reference> ParseReference(std::string_view text);

std::string_view Trim(std::string_view text);

}  // namespace zq::test::pdf
