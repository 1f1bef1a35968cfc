// Named destinations and link comments of whole exports through ZQ_Export:
// the /Dests name tree, where each destination lands, and comments that
// leave nothing behind. (Link annotations need drawn text inside the link;
// their documents are checked in-process beside the hyperlink unit tests.)
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "tests/e2e/page_export.h"

namespace {

using page_test::Export;
using page_test::ExpectSound;
using page_test::PlainSettings;
using zq::host::ByteWriter;
using zq::host::EmfBuilder;

// pdfinfo -dests: name -> "page left top", in the order listed.
struct Dests {
  std::vector<std::string> names;
  std::map<std::string, std::string> where;
};

Dests ListDests(const std::string& path) {
  const auto run = zq::test::RunTool({"pdfinfo", "-dests", path});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  Dests dests;
  // "   1 [ XYZ   72  741 null      ] "Name""
  static const std::regex line(R"(^\s*(\d+)\s+\[\s*XYZ\s+(\S+)\s+(\S+)\s+null\s*\]\s+\"(.*)\"\s*$)");
  std::istringstream in(run.out);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    dests.names.push_back(m[4]);
    dests.where[m[4]] = m[1].str() + " " + m[2].str() + " " + m[3].str();
  }
  return dests;
}

TEST(LinksDestinations, PositionsAndFirstDefinitionWins) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 0, 0)
      .Destination(1440, 2000, u"Intro")
      .Destination(-500, 20000, u"Corner")  // clamped to the left and bottom edges
      .Destination(20000, -10, u"Far")      // clamped to the right and top edges
      .PageEnd();
  // A page box away from the origin: positions are measured from its left
  // and bottom edges, as the page content is.
  emf.PageStart(1440, 720, 13346, 17557).Destination(2880, 1720, u"Shifted").Destination(0, 0, u"Clamped").PageEnd();
  emf.PageStart(0, 0, 0, 0).Destination(100, 100, u"Intro").PageEnd();
  auto settings = PlainSettings();
  const auto exported = Export(emf, &settings);
  ASSERT_EQ(exported.status, ZQ_OK);
  const std::string path = ExpectSound(exported.pdf, "links-dests");
  Dests dests = ListDests(path);
  EXPECT_EQ(dests.where.size(), 5u);
  EXPECT_EQ(dests.where["Intro"], "1 72 741");
  EXPECT_EQ(dests.where["Corner"], "1 0 0");
  EXPECT_EQ(dests.where["Far"], "1 595 841");
  EXPECT_EQ(dests.where["Shifted"], "2 72 791");
  EXPECT_EQ(dests.where["Clamped"], "2 0 841");
}

// The name tree's keys in UTF-16 code-unit order; destination objects in
// the same order; the keys are text strings that readers decode.
TEST(LinksDestinations, NameTreeOrder) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 0, 0);
  for (const char16_t* name : {u"a", u"AB", u"A", u"\u00c4rger", u"B"}) emf.Destination(0, 0, name);
  emf.PageEnd();
  auto settings = PlainSettings();
  const auto exported = Export(emf, &settings);
  ASSERT_EQ(exported.status, ZQ_OK);
  const std::string path = ExpectSound(exported.pdf, "links-order");

  const zq::test::PdfCheckResult check = zq::test::CheckPdf(exported.pdf);
  const zq::test::PdfObject* names = check.model.Resolve(check.model.Root()->Get("/Names").value_or(""));
  ASSERT_NE(names, nullptr);
  const zq::test::PdfObject* tree = check.model.Resolve(names->Get("/Dests").value_or(""));
  ASSERT_NE(tree, nullptr);
  const std::string list = tree->Get("/Names").value_or("");
  // (FE FF 00 'A') ... each key is UTF-16BE with its byte-order mark.
  std::vector<std::string> keys;
  static const std::regex key(R"(\(\xFE\xFF((?:[^\\)]|\\.)*)\))");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), key); it != std::sregex_iterator(); ++it) {
    std::string units = (*it)[1];
    std::string narrow;
    for (size_t i = 1; i < units.size(); i += 2) narrow += units[i];
    keys.push_back(narrow);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "AB", "B", "a", "\xC4rger"}));
  // Each key names its own destination object, written in key order.
  const std::vector<std::string> refs = page_test::References(list);
  ASSERT_EQ(refs.size(), 5u);
  for (size_t i = 1; i < refs.size(); ++i) EXPECT_LT(std::stoi(refs[i - 1]), std::stoi(refs[i]));
  for (const std::string& ref : refs) {
    const zq::test::PdfObject* destination = check.model.Resolve(ref);
    ASSERT_NE(destination, nullptr);
    EXPECT_NE(destination->Get("/D").value_or("").find("/XYZ 0 841 null]"), std::string::npos);
  }
  EXPECT_EQ(ListDests(path).where.size(), 5u);
}

// More names than one node holds: a tree with kids, every name reachable.
TEST(LinksDestinations, LargeNameTree) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 0, 0);
  for (int i = 0; i < 200; ++i) {
    char16_t name[8] = {u'n', static_cast<char16_t>(u'0' + i / 100), static_cast<char16_t>(u'0' + i / 10 % 10),
                        static_cast<char16_t>(u'0' + i % 10), 0};
    emf.Destination(20 * i, 20 * i, name);
  }
  emf.PageEnd();
  auto settings = PlainSettings();
  const auto exported = Export(emf, &settings);
  ASSERT_EQ(exported.status, ZQ_OK);
  Dests dests = ListDests(ExpectSound(exported.pdf, "links-many"));
  ASSERT_EQ(dests.where.size(), 200u);
  EXPECT_EQ(dests.where["n123"], "1 123 718");
}

// Malformed comments, and link comments without drawn text, leave nothing.
TEST(LinksDestinations, IgnoredComments) {
  EmfBuilder emf;
  emf.Destination(0, 0, u"BeforeAnyPage");
  emf.PageStart(0, 0, 0, 0)
      .Comment(ZQ_COMMENT_DESTINATION, ByteWriter().I32(0).I32(0).U8(0x41).Take())  // short
      .Comment(ZQ_COMMENT_DESTINATION, ByteWriter().I32(0).I32(0).Utf16(u"NoEnd").Take())
      .Comment(ZQ_COMMENT_DESTINATION, ByteWriter().I32(0).I32(0).U16(0).U16(0).Take())  // empty name
      .Comment(ZQ_COMMENT_LINK_START, ByteWriter().U16(1).Utf16(u"http://example.com/").Take())
      .LinkStart(1, u"http://example.com/")
      .LinkEnd()
      .LinkStart(2, u"Nowhere")
      .PageEnd();
  auto settings = PlainSettings();
  const auto exported = Export(emf, &settings);
  ASSERT_EQ(exported.status, ZQ_OK);
  const std::string path = ExpectSound(exported.pdf, "links-ignored");
  EXPECT_TRUE(ListDests(path).where.empty());
  EXPECT_EQ(exported.pdf.find("/Dests"), std::string::npos);
  EXPECT_EQ(exported.pdf.find("/Annots"), std::string::npos);
  EXPECT_EQ(exported.pdf.find("/Names"), std::string::npos);
}

// Under PDF/A and with encryption the destinations are written the same.
TEST(LinksDestinations, PdfAAndEncryption) {
  for (const bool pdfA : {true, false}) {
    SCOPED_TRACE(pdfA ? "PdfA" : "Encrypted");
    auto settings = PlainSettings();
    if (pdfA)
      settings.AddFlags(ZQ_FLAG_PDFA);
    else
      settings.SetOwnerPassword(u"owner");
    EmfBuilder emf;
    emf.PageStart(0, 0, 0, 0).Destination(1440, 2000, u"Intro").PageEnd();
    const auto exported = Export(emf, &settings);
    ASSERT_EQ(exported.status, ZQ_OK);
    EXPECT_EQ(ListDests(ExpectSound(exported.pdf, "links-modes")).where["Intro"], "1 72 741");
  }
}

}  // namespace
