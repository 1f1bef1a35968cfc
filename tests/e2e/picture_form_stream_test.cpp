// A picture whose compressed content outgrows a window is written while it
// is converted: its form names its /Length and /Resources as objects of
// their own, and its stream holds the whole content, also when the
// document is encrypted (one key across the pieces) or PDF/A.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "tests/e2e/picture_export.h"
#include "tests/support/tools.h"
#include "tests/unit/font_fixtures.h"

namespace {

using picture_test::EmfBuilder;

constexpr int kLines = 16;
constexpr int kPointsPerLine = 4000;

std::string Coordinate(int32_t twips) {
  char text[32];
  // Points are written as floats, as the picture keeps them.
  std::snprintf(text, sizeof text, "%.6f", static_cast<double>(static_cast<float>(twips) / 20.0f));
  return text;
}

// The polylines' operators, from the points alone.
std::string ExpectedDrawing(const std::vector<std::vector<POINT>>& lines) {
  std::string drawing;
  for (const auto& line : lines) {
    for (size_t i = 0; i < line.size(); ++i)
      drawing += Coordinate(line[i].x) + ' ' + Coordinate(line[i].y) + (i == 0 ? " m\n" : " l\n");
    drawing += "S\n";
  }
  drawing.pop_back();  // the content ends without a line feed
  return drawing;
}

struct Case {
  const char* label;
  bool encrypted;
  bool ownRc4;  // without the provider's RC4
  bool pdfa;
};

class PictureFormStream : public testing::TestWithParam<Case> {};

TEST_P(PictureFormStream, ALargePictureIsWrittenAsItGrows) {
  const Case& c = GetParam();
  const std::vector<std::vector<POINT>> lines = picture_test::ScatteredLines(kLines, kPointsPerLine);
  EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000).PictureStart({0, 0, 4000, 4000});
  for (const auto& line : lines) zq::host::PolyRecord(emf, emr::kPolyline16, line);
  emf.PictureEnd().PageEnd();
  zq::host::SettingsBuilder settings = page_test::PlainSettings();
  if (c.encrypted) settings.SetOwnerPassword(u"owner");
  if (c.pdfa) settings.AddFlags(ZQ_FLAG_PDFA);
  if (c.ownRc4) ZqTestHideLibraryEntry("advapi32.dll", "CryptAcquireContextA");
  const page_test::Exported exported = page_test::Export(emf, &settings);
  ZqTestResetLibraries();
  ASSERT_EQ(exported.status, ZQ_OK);
  const std::string path = page_test::ExpectSound(exported.pdf, std::string("picture-form-stream-") + c.label);

  const zq::test::PdfCheckResult check = zq::test::CheckPdf(exported.pdf);
  const std::vector<picture_test::PictureForm> forms = picture_test::Forms(check.model);
  ASSERT_EQ(forms.size(), 1u);
  const zq::test::PdfObject& form = *forms[0].object;
  const std::optional<std::string> length = form.Get("/Length");
  const std::optional<std::string> resources = form.Get("/Resources");
  ASSERT_TRUE(length && resources) << form.dictionary;
  const zq::test::PdfObject* lengthObject = check.model.Resolve(*length);
  const zq::test::PdfObject* resourcesObject = check.model.Resolve(*resources);
  ASSERT_TRUE(lengthObject != nullptr && resourcesObject != nullptr) << form.dictionary;
  EXPECT_EQ(lengthObject->Value(), std::to_string(form.streamData.size()));
  // The starting pen's opaque state, named in the content.
  EXPECT_NE(resourcesObject->Value().find("/GS10"), std::string::npos) << resourcesObject->Value();

  // The content as qpdf decrypts and inflates it.
  const zq::test::ToolResult shown = zq::test::RunTool(
      {"qpdf", "--show-object=" + std::to_string(form.number), "--filtered-stream-data", path});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_NE(shown.out.find("/GS10 gs"), std::string::npos);
  EXPECT_TRUE(picture_test::Drawing(shown.out) == ExpectedDrawing(lines))
      << shown.out.size() << " bytes of content, " << ExpectedDrawing(lines).size() << " expected";

  if (c.pdfa) {
    const zq::test::PreflightVerdict preflight = zq::test::PreflightPdfA1b(path);
    EXPECT_TRUE(preflight.valid) << preflight.output;
  }
}

const Case kCases[] = {
    {"Plain", false, false, false},
    {"Encrypted", true, false, false},
    {"EncryptedOwnRc4", true, true, false},
    {"PdfA", false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Documents, PictureFormStream, testing::ValuesIn(kCases), zq::test::CaseLabel());

}  // namespace
