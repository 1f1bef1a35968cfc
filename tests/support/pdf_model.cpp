// Look-ups on the parsed model of a PDF file.
#include <set>

#include "tests/support/pdf_checker.h"
#include "tests/support/pdf_lexer.h"

namespace zq::test {
namespace {

// Deeper pages trees than this are taken as broken, not walked.
constexpr int kMaxTreeDepth = 64;

void CollectPages(const PdfModel& model, const PdfObject* node, int depth,
                  std::set<uint32_t>& seen, std::vector<const PdfObject*>& pages) {
  if (!node || depth > kMaxTreeDepth || !seen.insert(node->number).second) return;
  const auto type = node->Get("/Type");
  if (type && *type == "/Page") {
    pages.push_back(node);
    return;
  }
  const auto kids = node->Get("/Kids");
  if (!kids) return;
  // Walk the array's references; anything else in it is ignored.
  pdf::Lexer lexer(*kids);
  if (lexer.Next().kind != pdf::TokenKind::ArrayOpen) return;
  size_t pos = lexer.position();
  for (;;) {
    const size_t start = pdf::SkipWhiteAndComments(*kids, pos);
    const auto end = pdf::SkipObject(*kids, start);
    if (!end) return;
    CollectPages(model, model.Resolve(std::string_view(*kids).substr(start, *end - start)),
                 depth + 1, seen, pages);
    pos = *end;
  }
}

}  // namespace

std::optional<std::string> PdfObject::Get(std::string_view key) const {
  if (dictionary.empty()) return std::nullopt;
  const auto value = pdf::DictEntry(dictionary, key);
  if (!value) return std::nullopt;
  return std::string(*value);
}

std::string_view PdfObject::Value() const { return pdf::Trim(text); }

const PdfObject* PdfModel::Find(uint32_t number) const {
  const auto it = objects.find(number);
  return it == objects.end() ? nullptr : &it->second;
}

const PdfObject* PdfModel::Resolve(std::string_view reference) const {
  const auto ref = pdf::ParseReference(reference);
  if (!ref) return nullptr;
  const PdfObject* object = Find(ref->number);
  return object && object->generation == ref->generation ? object : nullptr;
}

std::optional<std::string> PdfModel::TrailerEntry(std::string_view key) const {
  const auto value = pdf::DictEntry(trailer, key);
  if (!value) return std::nullopt;
  return std::string(*value);
}

const PdfObject* PdfModel::Root() const {
  const auto root = TrailerEntry("/Root");
  return root ? Resolve(*root) : nullptr;
}

const PdfObject* PdfModel::Info() const {
  const auto info = TrailerEntry("/Info");
  return info ? Resolve(*info) : nullptr;
}

std::vector<const PdfObject*> PdfModel::Pages() const {
  std::vector<const PdfObject*> pages;
  const PdfObject* root = Root();
  if (!root) return pages;
  const auto tree = root->Get("/Pages");
  if (!tree) return pages;
  std::set<uint32_t> seen;
  CollectPages(*this, Resolve(*tree), 0, seen, pages);
  return pages;
}

std::string PdfCheckResult::Report() const {
  std::string out;
  for (const auto& problem : problems) {
    out += problem;
    out += '\n';
  }
  return out;
}

}  // namespace zq::test
