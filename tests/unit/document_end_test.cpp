#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <regex>

#include "exporter_fixture.h"
#include "host/settings_builder.h"
#include "support/error.h"
#include "tests/support/inflate.h"
#include "tests/support/pdf_checker.h"
#include "tests/support/tools.h"

namespace {

using zq::host::SettingsBuilder;
using zq::test::CheckPdf;

// Valid content operators that compress poorly, so that file output must
// flush on the way.
std::string PoorlyCompressibleContent(size_t n) {
  std::string content;
  uint32_t state = 12345;
  while (content.size() < n) {
    state = state * 1103515245u + 12345u;
    content += std::to_string(state >> 8) + " " + std::to_string(state & 0xFFFF) + " m\n";
  }
  return content;
}

// Checks a finished document with our checker and with qpdf.
void ExpectSoundPdf(const std::string& pdf) {
  const zq::test::PdfCheckResult result = CheckPdf(pdf);
  EXPECT_TRUE(result.ok()) << result.Report();
  const std::string path = zq::test::WriteOutputFile("document_end", pdf);
  const zq::test::QpdfVerdict qpdf = zq::test::QpdfCheck(path);
  EXPECT_TRUE(qpdf.good) << qpdf.output;
}

TEST(DocumentEnd, NoPageIsError1) {
  ExporterFixture fixture;
  fixture.Begin();
  try {
    fixture.exporter().EndDocument();
    ADD_FAILURE() << "no error";
  } catch (const vk::exception& failure) {
    EXPECT_EQ(failure.code(), kErrorNoPages);
  }
}

TEST(DocumentEnd, PageStillOpenIsError1) {
  ExporterFixture fixture;
  fixture.Begin();
  fixture.AddPage();
  fixture.exporter().openPage_ = 1;
  EXPECT_THROW(fixture.exporter().EndDocument(), vk::exception);
}

TEST(DocumentEnd, OnePageDocument) {
  ExporterFixture fixture;
  fixture.Begin();
  fixture.AddPage();
  fixture.AddContent("q\nQ\n");
  const std::string pdf = fixture.Finish();
  ExpectSoundPdf(pdf);

  const zq::test::PdfModel model = CheckPdf(pdf).model;
  // 1 graphics state, 2 colour space, 3-5 page, fonts, resources, 6 content,
  // 7 pages tree, 8 catalog, 9 information.
  ASSERT_EQ(model.objects.size(), 9u);
  EXPECT_EQ(model.Find(3)->text, "\n<<\n/Type/Page\n/Parent 7 0 R\n/Resources 5 0 R\n/Contents [ 6 0 R]\n"
                                 "/MediaBox [0 0 595.3 841.85]\n>>\n");
  EXPECT_EQ(model.Find(4)->text, "\n<<>>\n");
  EXPECT_EQ(model.Find(5)->text, "\n<<\n/ProcSet [/PDF]\n/Font 4 0 R\n/ExtGState <</GS1 1 0 R>>\n"
                                 "/ColorSpace <</CS1 2 0 R>>\n>>\n");
  EXPECT_EQ(model.Find(7)->text, "\n<<\n/Type/Pages\n/Kids [ 3 0 R]\n/Count 1\n>>\n");
  EXPECT_EQ(model.Find(8)->text, "\n<<\n/Type/Catalog\n/Pages 7 0 R\n/OpenAction [ 3 0 R/XYZ null null null]\n"
                                 "/PageLabels <</Nums [0 << /S /D >> ]>>\n>>\n");
  EXPECT_EQ(zq::test::StreamData(*model.Find(6)).value_or("?"), "q\nQ\n");
  // Without encryption and PDF/A the trailer has no identifier.
  EXPECT_EQ(model.trailer.find("/ID"), std::string::npos);
  EXPECT_EQ(model.trailer, "<<\n/Size 10\n/Root 8 0 R\n/Info 9 0 R\n>>");
}

TEST(DocumentEnd, CrossReferenceTableAndTrailer) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  fixture.AddPage();
  for (int i = 0; i < 4; ++i) {
    e.BeginNewObject();
    e.WriteRaw("null\n");
    e.EndObject();
  }
  const std::string pdf = fixture.Finish();
  ExpectSoundPdf(pdf);
  const size_t xref = pdf.rfind("\nxref\n") + 1;
  ASSERT_NE(xref, 0u);
  // Objects 1 to 12: the header line says 0 13 and every entry is 20 bytes.
  EXPECT_EQ(pdf.substr(xref, 30), "xref\n0 13\n0000000000 65535 f \n");
  const size_t trailer = pdf.find("trailer\n", xref);
  EXPECT_EQ(trailer - xref, 10 + 13 * 20u);
  const std::regex entry("\\d{10} 00000 n \n");
  for (size_t at = xref + 30; at < trailer; at += 20) EXPECT_TRUE(std::regex_match(pdf.substr(at, 20), entry));
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  EXPECT_EQ(pdf.substr(pdf.find("startxref\n") + 10, std::to_string(xref).size()), std::to_string(xref));
}

TEST(DocumentEnd, PdfAGivesTheIdentifierTwice) {
  SettingsBuilder settings;
  settings.SetFlags(ZQ_FLAG_PDFA);
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin(settings.data());
  fixture.AddPage();
  const std::string pdf = fixture.Finish();
  const std::string& id = e.document_id_hex();
  EXPECT_NE(pdf.find("/ID[<" + id + "><" + id + ">]\n"), std::string::npos);
}

TEST(DocumentEnd, ReservedObjectNeverWrittenIsAnError) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  fixture.AddPage();
  e.ReserveObjects(1);
  try {
    e.EndDocument();
    ADD_FAILURE() << "no error";
  } catch (const vk::exception& failure) {
    EXPECT_EQ(failure.code(), kErrorInternal);
  }
}

TEST(DocumentEnd, AlphaStatesAreWrittenAndListedPerPage) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  fixture.AddPage();
  fixture.AddContent("q Q\n");
  fixture.AddPage();
  e.currentPage_ = 1;
  EXPECT_EQ(e.UseAlphaState(200), 200u);
  e.UseAlphaState(64);
  e.UseAlphaState(200);
  e.currentPage_ = -1;
  fixture.AddContent("/GSA64 gs\n");
  const std::string pdf = fixture.Finish();
  ExpectSoundPdf(pdf);
  const zq::test::PdfModel model = CheckPdf(pdf).model;
  const std::vector<const zq::test::PdfObject*> pages = model.Pages();
  ASSERT_EQ(pages.size(), 2u);
  const zq::test::PdfObject* first = model.Resolve(*pages[0]->Get("/Resources"));
  const zq::test::PdfObject* second = model.Resolve(*pages[1]->Get("/Resources"));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->text.find("/ExtGState <</GS1 1 0 R>>"), std::string::npos);
  std::smatch match;
  ASSERT_TRUE(std::regex_search(second->text, match, std::regex("/ExtGState <</GS1 1 0 R /GSA200 (\\d+) 0 R /GSA64 (\\d+) 0 R>>")))
      << second->text;
  const zq::test::PdfObject* alpha200 = model.Find(static_cast<uint32_t>(std::stoul(match[1])));
  const zq::test::PdfObject* alpha64 = model.Find(static_cast<uint32_t>(std::stoul(match[2])));
  ASSERT_TRUE(alpha200 && alpha64);
  EXPECT_EQ(alpha64->text, "\n<<\n/Type/ExtGState\n/BM/Normal\n/CA 1.0 /ca 0.251\n>>\n");
  EXPECT_EQ(alpha200->text, "\n<<\n/Type/ExtGState\n/BM/Normal\n/CA 1.0 /ca 0.784\n>>\n");
  // Written before the pages: the alpha of 64 comes first by value.
  EXPECT_LT(alpha64->offset, alpha200->offset);
  EXPECT_LT(alpha200->offset, pages[0]->offset);
}

TEST(DocumentEnd, PageBoxAndTransparencyGroup) {
  ExporterFixture fixture;
  fixture.Begin();
  PageRecord& page = fixture.AddPage(100, 200, 12340, 16040);
  page.usesTransparency = 1;
  const std::string pdf = fixture.Finish();
  ExpectSoundPdf(pdf);
  const zq::test::PdfModel model = CheckPdf(pdf).model;
  const zq::test::PdfObject* object = model.Pages().at(0);
  EXPECT_EQ(object->Get("/MediaBox").value_or(""), "[0 0 612 792]");
  EXPECT_NE(object->text.find("/Group <</Type/Group\n/S/Transparency/CS/DeviceRGB>>\n"), std::string::npos);
  // No content: neither /Contents nor the state and colour-space resources.
  EXPECT_FALSE(object->Get("/Contents").has_value());
  EXPECT_EQ(model.Resolve(*object->Get("/Resources"))->text, "\n<<\n/ProcSet [/PDF]\n/Font 4 0 R\n>>\n");
}

TEST(DocumentEnd, ManyPagesBreakTheKidsLine) {
  ExporterFixture fixture;
  fixture.Begin();
  for (int i = 0; i < 40; ++i) fixture.AddPage();
  const std::string pdf = fixture.Finish();
  ExpectSoundPdf(pdf);
  const zq::test::PdfModel model = CheckPdf(pdf).model;
  const zq::test::PdfObject* tree = model.Resolve(*model.Root()->Get("/Pages"));
  ASSERT_NE(tree, nullptr);
  EXPECT_NE(tree->text.find("R\n "), std::string::npos);
  EXPECT_EQ(tree->Get("/Count").value_or(""), "40");
}

TEST(DocumentEnd, WidgetsMakeAnAnnotationArray) {
  // Widgets are listed on the page and collected for the form.
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  PageRecord& page = fixture.AddPage();
  page.widgets.push_back(e.BeginNewObject());
  e.WriteRaw("<</Type/Annot/Subtype/Widget/Rect [0 0 1 1]>>\n");
  e.EndObject();
  const uint32_t widget = page.widgets.front();
  const std::string pdf = fixture.Finish();
  ExpectSoundPdf(pdf);
  const zq::test::PdfModel model = CheckPdf(pdf).model;
  const zq::test::PdfObject* form = model.Resolve(model.Root()->Get("/AcroForm").value_or(""));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Get("/Fields").value_or(""), "[ " + std::to_string(widget) + " 0 R]");
}

TEST(DocumentEnd, FileOutputToAFullDeviceIsError5) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  ExporterFixture fixture;
  fixture.Begin(nullptr, reinterpret_cast<HANDLE>(static_cast<intptr_t>(full)));
  fixture.AddPage();
  try {
    fixture.exporter().EndDocument();
    ADD_FAILURE() << "no error";
  } catch (const vk::exception& failure) {
    EXPECT_EQ(failure.code(), kErrorWrite);
  }
  close(full);
}

TEST(DocumentEnd, FileOutputMatchesMemoryOutput) {
  char path[] = "/tmp/zq_document_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "left over bytes of an earlier, longer file", 42), 42);
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  std::string fromFile;
  {
    ExporterFixture fixture;
    fixture.Begin(nullptr, reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)));
    fixture.AddPage();
    fixture.AddContent(PoorlyCompressibleContent(600000));
    EXPECT_GT(fixture.exporter().flushed(), 0u);
    fixture.exporter().EndDocument();
    fixture.exporter().HandOver();
    EXPECT_EQ(fixture.count(), fixture.exporter().flushed());
  }
  const off_t size = lseek(fd, 0, SEEK_END);
  fromFile.resize(static_cast<size_t>(size));
  ASSERT_EQ(pread(fd, fromFile.data(), fromFile.size(), 0), size);
  close(fd);
  unlink(path);

  ExporterFixture memory;
  memory.Begin();
  memory.AddPage();
  memory.AddContent(PoorlyCompressibleContent(600000));
  EXPECT_EQ(memory.Finish(), fromFile);
  ExpectSoundPdf(fromFile);
}

}  // namespace
