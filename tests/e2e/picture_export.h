// Whole exports of pages that hold pictures, and the looks at their forms the
// picture tests share: the form objects with their inflated content.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/emf_picture_records.h"
#include "tests/e2e/page_export.h"

namespace picture_test {

using zq::host::EmfBuilder;

// One picture's Form XObject as exported.
struct PictureForm {
  const zq::test::PdfObject* object = nullptr;
  // A large picture's form names its resource dictionary as an object of
  // its own: here it stands in place of the reference.
  std::string dictionary;
  std::string content;  // inflated
};

struct ExportedPictures {
  page_test::Exported exported;
  zq::test::PdfCheckResult check;
  std::vector<PictureForm> forms;  // in object order
  std::string path;
};

// Every form of the file (those with /Subtype/Form and a /BBox).
inline std::vector<PictureForm> Forms(const zq::test::PdfModel& model) {
  std::vector<PictureForm> forms;
  for (const auto& [number, object] : model.objects) {
    if (object.dictionary.find("/Subtype/Form") == std::string::npos) continue;
    PictureForm form;
    form.object = &object;
    form.dictionary = object.dictionary;
    const std::optional<std::string> resources = object.Get("/Resources");
    if (const zq::test::PdfObject* named = resources ? model.Resolve(*resources) : nullptr) {
      const size_t at = form.dictionary.find("/Resources " + *resources);
      if (at != std::string::npos)
        form.dictionary.replace(at, 11 + resources->size(), "/Resources\n" + std::string(named->Value()));
    }
    form.content = zq::test::StreamData(object).value_or("<no stream>");
    forms.push_back(form);
  }
  return forms;
}

// The pages of `emf` exported with plain settings, checked for soundness,
// with the forms of the file.
inline ExportedPictures ExportPictures(const EmfBuilder& emf, const std::string& stem) {
  ExportedPictures result;
  const zq::host::SettingsBuilder settings = page_test::PlainSettings();
  result.exported = page_test::Export(emf, &settings);
  EXPECT_EQ(result.exported.status, ZQ_OK);
  if (result.exported.status != ZQ_OK) return result;
  result.path = page_test::ExpectSound(result.exported.pdf, stem);
  result.check = zq::test::CheckPdf(result.exported.pdf);
  result.forms = Forms(result.check.model);
  return result;
}

// A page of 4000 x 4000 twips holding one picture of the frame, drawn by
// `draw`; the export is checked for soundness.
inline ExportedPictures ExportPicture(const RECT& frame, const std::function<void(EmfBuilder&)>& draw,
                                      const std::string& stem = "picture") {
  EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000).PictureStart(frame);
  draw(emf);
  emf.PictureEnd().PageEnd();
  return ExportPictures(emf, stem);
}

// Polylines of points scattered over 4000 x 4000 twips: content that
// compresses too little for a picture to hold it whole.
inline std::vector<std::vector<POINT>> ScatteredLines(int count, int points) {
  std::vector<std::vector<POINT>> lines(static_cast<size_t>(count));
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>(seed >> 8 & 0xFFF);  // 0 .. 4095
  };
  for (auto& line : lines) {
    line.resize(static_cast<size_t>(points));
    for (POINT& point : line) point = POINT{next() % 4000, next() % 4000};
  }
  return lines;
}

// The content after the set-up lines of a picture (two "cm", the starting
// pen, the white rectangle and its fill).
inline std::string Drawing(const std::string& content) {
  const std::string whiteFill = "re\nf*";
  const size_t at = content.find(whiteFill);
  if (at == std::string::npos) return "";
  const size_t next = at + whiteFill.size();
  return next >= content.size() ? "" : content.substr(next + 1);
}

// How often any of `ops` stands as an operator in the content.
inline int CountOperators(const std::string& content, std::initializer_list<const char*> ops) {
  int count = 0;
  std::istringstream tokens(content);
  for (std::string token; tokens >> token;)
    for (const char* op : ops) count += token == op ? 1 : 0;
  return count;
}

// Every path is painted (or clipped with) by the operator right after its
// construction: no state operator stands inside a path, and none is left open.
inline bool PathsArePaintedAtOnce(const std::string& content) {
  static const std::vector<std::string> kConstruction{"m", "l", "c", "v", "y", "re", "h"};
  static const std::vector<std::string> kPainting{"S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "n", "W", "W*"};
  bool inPath = false;
  std::istringstream tokens(content);
  for (std::string token; tokens >> token;) {
    if (!std::isalpha(static_cast<unsigned char>(token[0])) && token[0] != '*') continue;  // an operand
    const bool constructs = std::find(kConstruction.begin(), kConstruction.end(), token) != kConstruction.end();
    const bool paints = std::find(kPainting.begin(), kPainting.end(), token) != kPainting.end();
    if (constructs) {
      inPath = true;
    } else if (paints) {
      // A clip operator is followed by its "n".
      inPath = token == "W" || token == "W*";
    } else if (inPath) {
      return false;
    }
  }
  return !inPath;
}

}  // namespace picture_test
