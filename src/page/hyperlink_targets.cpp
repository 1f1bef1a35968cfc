// The action a link target gets: URI for URLs (and, against a web location,
// relative references), GoToR for PDF files, Launch for other files.
#include <algorithm>

#include "data/pdf_names.h"
#include "page/hyperlinks.h"

namespace {

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool EndsWithPdf(const std::u16string& target, uint32_t pathEnd) {
  if (pathEnd <= 4 || pathEnd > target.size()) return false;
  return target[pathEnd - 4] == u'.' && Lower(target[pathEnd - 3]) == u'p' && Lower(target[pathEnd - 2]) == u'd' &&
         Lower(target[pathEnd - 1]) == u'f';
}

int32_t Action(PdfName name) { return static_cast<int32_t>(name); }

}  // namespace

std::u16string MakeFileSpecPath(std::u16string target, const Uri& parsed) {
  std::replace(target.begin(), target.end(), u'\\', u'/');
  std::erase(target, u':');
  if (parsed.kind == Uri::kDrivePath) {
    target.insert(target.begin(), u'/');
  } else if (parsed.kind == Uri::kRelative && target.size() >= 1 && target[0] == u'/' &&
             (target.size() == 1 || target[1] != u'/')) {
    target.insert(target.begin(), u'/');
  }
  return target;
}

LinkAction ClassifyLinkTarget(std::u16string& target, bool locationIsUrl, bool pdfA) {
  LinkAction result;
  const Uri parsed = Uri::Parse(target, Uri::Mode::kNormal);
  bool fileLink = false;
  switch (parsed.kind) {
    case Uri::kUrl:
      result.action = Action(PdfName::URI);
      return result;
    case Uri::kUncPath:
      // The path begins with its two slashes: file://///server/share/...
      target.insert(0, u"file:///");
      result.action = Action(PdfName::URI);
      return result;
    case Uri::kRelative:
      if (locationIsUrl) {
        result.action = Action(PdfName::URI);
        return result;
      }
      fileLink = true;
      break;
    case Uri::kDrivePath:
      fileLink = true;
      break;
    default:
      return result;
  }
  if (!fileLink) return result;

  result.action = Action(PdfName::Launch);
  if (EndsWithPdf(target, parsed.pathEnd)) {
    result.action = Action(PdfName::GoToR);
    if (parsed.fragmentStart != 0 && parsed.fragmentLength != 0)
      result.destination = target.substr(parsed.fragmentStart, parsed.fragmentLength);
  }
  // PDF/A allows no Launch actions.
  if (result.action == Action(PdfName::Launch) && pdfA) {
    result.action = -1;
    return result;
  }
  target.resize(parsed.pathEnd);
  target = MakeFileSpecPath(std::move(target), parsed);
  return result;
}
