// Structure checker for the PDF files the filter writes: a classic xref table,
// possibly followed by incremental sections linked with /Prev. It reports
// every structural fault it finds and hands back a parsed model for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zq::test {

struct PdfObject {
  uint32_t number = 0;
  uint32_t generation = 0;
  size_t offset = 0;       // of "N G obj"
  std::string text;        // raw bytes between "obj" and "endobj"
  std::string dictionary;  // the object's leading dictionary, when it starts with one
  bool hasStream = false;
  size_t streamOffset = 0;  // first byte after "stream\n"
  std::string streamData;   // raw bytes between "stream\n" and "\nendstream"

  // The raw value of a key of the leading dictionary ("/Type" → "/Page").
  std::optional<std::string> Get(std::string_view key) const;
  // The text without its surrounding white space (for non-dictionary objects).
  std::string_view Value() const;
};

struct XrefEntry {
  uint32_t number = 0;
  uint64_t offset = 0;
  uint32_t generation = 0;
  bool inUse = false;
};

struct XrefSection {
  size_t offset = 0;  // of "xref"
  std::vector<XrefEntry> entries;
  std::string trailer;  // the trailer dictionary text, "<<" to ">>"
};

struct PdfModel {
  // The current version of every object, as the newest xref entry names it.
  std::map<uint32_t, PdfObject> objects;
  // Every object of the file in file order, superseded versions included.
  std::vector<PdfObject> allObjects;
  std::vector<XrefSection> sections;  // in file order
  std::string trailer;                // the newest trailer dictionary
  std::vector<uint64_t> startxrefs;   // in file order

  const PdfObject* Find(uint32_t number) const;
  // Follows a reference text ("12 0 R"); null when it is none or dangles.
  const PdfObject* Resolve(std::string_view reference) const;
  std::optional<std::string> TrailerEntry(std::string_view key) const;
  const PdfObject* Root() const;
  const PdfObject* Info() const;
  // The page objects in document order, walking the pages tree from /Root.
  std::vector<const PdfObject*> Pages() const;
};

struct PdfCheckResult {
  std::vector<std::string> problems;  // empty: the structure is sound
  PdfModel model;

  bool ok() const { return problems.empty(); }
  // All problems, one a line, for assertion messages.
  std::string Report() const;
};

PdfCheckResult CheckPdf(std::string_view bytes);
PdfCheckResult CheckPdfFile(const std::string& path);

}  // namespace zq::test
