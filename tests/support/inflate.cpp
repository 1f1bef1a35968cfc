/*
 * Unpacks zlib data for the tests and picks out a PDF object's stream data, inflating it when its
 * filter is plain FlateDecode. StreamData decides by the /Filter text and hands flate data to
 * Inflate, which feeds the input to zlib once and collects output in chunks until the stream ends.
 */
#include "tests/support/inflate.h"

#include <zlib.h>

#include <limits>

#include "tests/support/pdf_lexer.h"

namespace zq::test {
namespace {

// Keeps the z_stream released on every path.
class Inflater {
 public:
  Inflater() { ok_ = inflateInit(&z_) == Z_OK; }
  ~Inflater() {
    if (ok_) inflateEnd(&z_);
  }
  // A copy would call inflateEnd on the same zlib state a second time.
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool ok() const { return ok_; }
  z_stream& stream() { return z_; }

 private:
  // Zeroed members make inflateInit use zlib's own allocator and see no input yet.
  z_stream z_{};
  bool ok_ = false;
};

bool IsFlate(std::string_view filter) {
  filter = pdf::Trim(filter);
  if (filter == "/FlateDecode") return true;
  pdf::Lexer lexer(filter);
  // The tokens are taken left to right, so "[/FlateDecode /DCTDecode]" fails at the third one and
  // its data stays raw.
  return lexer.Next().kind == pdf::TokenKind::ArrayOpen && lexer.Next().text == "/FlateDecode" &&
         lexer.Next().kind == pdf::TokenKind::ArrayClose && lexer.Next().kind == pdf::TokenKind::End;
}

}  // namespace

std::optional<std::string> Inflate(std::string_view deflated) {
  // avail_in is a uInt, so a longer input would be cut short by the cast below.
  if (deflated.size() > std::numeric_limits<uInt>::max()) return std::nullopt;
  Inflater inflater;
  if (!inflater.ok()) return std::nullopt;
  z_stream& z = inflater.stream();
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  z.avail_in = static_cast<uInt>(deflated.size());

  std::string out;
  char chunk[16384];
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    const int rc = inflate(&z, Z_NO_FLUSH);
    // Appended before rc is looked at, because the call that reports Z_STREAM_END can also deliver
    // the last bytes.
    out.append(chunk, sizeof chunk - z.avail_out);
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR with input left means no progress is possible: truncated.
    if (rc != Z_OK) return std::nullopt;
    if (z.avail_in == 0 && z.avail_out != 0) return std::nullopt;  // input ended early
  }
  if (z.avail_in != 0) return std::nullopt;
  return out;
}

std::optional<std::string> StreamData(const PdfObject& object) {
  if (!object.hasStream) return std::nullopt;
  const auto filter = object.Get("/Filter");
  if (filter && IsFlate(*filter)) return Inflate(object.streamData);
  return object.streamData;
}

}  // namespace zq::test
