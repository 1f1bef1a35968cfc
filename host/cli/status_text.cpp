#include "host/cli/status_text.h"

#include "zq_pdf.h"

namespace zq::cli {

namespace {

constexpr const char* kOutOfMemory = "out of memory";
constexpr const char* kOutOfMemoryAdvice = "; export fewer pages at a time or free some memory";

}  // namespace

std::string OutOfMemoryText() {
  return std::string(kOutOfMemory) + " (status " + std::to_string(ZQ_ERR_NO_MEMORY) + ")" + kOutOfMemoryAdvice;
}

std::string StatusMessage(uint16_t status, const FailedInput& input, const std::vector<std::string>& pictures) {
  std::string text = "export failed with status " + std::to_string(status) + ": ";
  switch (status) {
    case ZQ_ERR_NO_PAGES:
      return text + "no pages; the document had no page, or a page left open (a page-start comment without its "
                    "page end at the end of the input)";
    case ZQ_ERR_ATTACHMENTS:
      return text + "malformed attachment block or font data; check the --attach files and the fonts the pages use";
    case ZQ_ERR_NO_MEMORY:
      return text + kOutOfMemory + kOutOfMemoryAdvice;
    case ZQ_ERR_READ:
      return text + "a file to embed or a font could not be read; check the --attach files and the installed fonts";
    case ZQ_ERR_WRITE:
      return text + "the output could not be written; check the free space and the permissions of its folder";
    case ZQ_ERR_INTERNAL: {
      // A record of the input being played, which the command names.
      if (!input.path.empty()) {
        return input.path + ": " + text + "internal or format error; a record or a picture of this input could not " +
               "be converted" +
               (input.picture ? ". It has no host comments and went in as a picture, which holds a record the "
                                "filter could not convert"
                              : "");
      }
      text += "internal or format error; a metafile record or a picture could not be converted";
      if (!pictures.empty()) {
        text += ". " + pictures.front() + (pictures.size() > 1 ? " and other inputs have" : " has") +
                " no host comments and went in as a picture, which holds a record the filter could not convert";
      }
      return text;
    }
    case ZQ_ERR_EMBEDDING:
      return text + "a font does not allow embedding, which PDF/A requires; use other fonts or leave out --pdfa";
    case ZQ_ERR_SIGNING:
      return text + "signing failed; check the signer's certificate and key";
    case ZQ_ERR_TIMESTAMP:
      return text + "no time stamp was obtained; check the --tsa server, or leave out --tsa-required to sign without "
                    "one";
    default:
      return text + "unknown status";
  }
}

}  // namespace zq::cli
