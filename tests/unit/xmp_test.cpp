/*
 * Checks how text becomes XMP metadata: UTF-16 is converted to UTF-8, XML is escaped,
 * caller-supplied fragments are vetted, and the resulting packet is read back from a finished PDF.
 * The conversion, escaping and fragment checks call their functions directly, mostly through
 * tables of input and expected result. The document tests drive an exporter through
 * ExporterFixture in a fixed order: Begin, then any custom fragments, AddPage and Finish. Finish
 * yields the PDF bytes, which CheckPdf parses so that the /Metadata stream can be compared with
 * the expected text.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "document/xml_fragment.h"
#include "document/xmp_packet.h"
#include "exporter_fixture.h"
#include "host/settings_builder.h"
#include "support/utf16_to_utf8.h"
#include "tests/support/pdf_checker.h"
#include "tests/support/tools.h"

namespace {

using zq::host::SettingsBuilder;

// The output is compared even when ok is false: a failed conversion leaves the text produced
// before the stop, so "a" is expected for the units a, DC00, DC01, b.
struct Utf8Case {
  std::u16string input;
  bool ok;
  std::string output;
};

// The rows sit on the edges of the UTF-8 lengths: U+07FF is the last code point of two bytes (DF
// BF), U+0800 the first of three (E0 A0 80), and U+1F600 needs a surrogate pair and four bytes.
TEST(Utf16ToUtf8, Table) {
  const Utf8Case cases[] = {
      {u"", true, ""},
      {u"A\u00E9\u20AC", true, "A\xC3\xA9\xE2\x82\xAC"},
      {u"\U0001F600", true, "\xF0\x9F\x98\x80"},
      {u"a\u07FF\u0800", true, "a\xDF\xBF\xE0\xA0\x80"},
      // A lone surrogate before an ordinary unit, a proper pair or the end
      // is dropped.
      {u"a\xD800" u"b", true, "ab"},
      {std::u16string{u'a', char16_t(0xDC00), u'b'}, true, "ab"},
      {std::u16string{u'a', char16_t(0xD800)}, true, "a"},
      {std::u16string{char16_t(0xDC00), char16_t(0xD83D), char16_t(0xDE00)}, true, "\xF0\x9F\x98\x80"},
      // Before a low surrogate or a lone high one it stops the conversion.
      {std::u16string{u'a', char16_t(0xDC00), char16_t(0xDC01), u'b'}, false, "a"},
      {std::u16string{u'a', char16_t(0xD800), char16_t(0xD801), u'b'}, false, "a"},
      // A zero unit ends the text.
      {std::u16string{u'a', 0, u'b'}, true, "a"},
  };
  for (const Utf8Case& c : cases) {
    std::string out;
    EXPECT_EQ(Utf16ToUtf8(c.input, out), c.ok) << c.output;
    EXPECT_EQ(out, c.output);
  }
  // Starting from "x" shows that a null input not only fails but also clears what the string held.
  std::string out = "x";
  EXPECT_FALSE(Utf16ToUtf8(nullptr, 0, out));
  EXPECT_TRUE(out.empty());
  // With a non-null pointer, length 0 means that the text is measured up to its terminating zero,
  // not that it is empty.
  EXPECT_TRUE(Utf16ToUtf8(u"measured", 0, out));
  EXPECT_EQ(out, "measured");
}

TEST(XmlEscape, EntitiesAndForbiddenCharacters) {
  std::u16string out;
  XmlEscape(u"a&b<c>d\"e'f", out);
  EXPECT_EQ(out, u"a&amp;b&lt;c&gt;d&quot;e&apos;f");
  // Tab, line feed and carriage return are the only control characters below 0x20 that XML 1.0
  // allows, so 0x01, 0x1F and the noncharacter 0xFFFE are dropped. Reusing out also shows that
  // each call replaces the earlier result.
  XmlEscape(std::u16string{u'a', 0x01, u'\t', u'\n', u'\r', 0x1F, 0xFFFE, u'b'}, out);
  EXPECT_EQ(out, (std::u16string{u'a', u'\t', u'\n', u'\r', u'b'}));
}

struct FragmentCase {
  const char16_t* fragment;
  bool accepted;
};

// An accepted fragment is placed inside the packet's own rdf:RDF element, so one that closes its
// parents and reopens a description must be refused even if the joined text would balance. The
// prefixes rdf and x count as declared by the surrounding elements, which is why x:a passes while
// dc:title fails. A prefix declared on one element ends with it, so a later sibling my:b is
// refused.
TEST(CustomXmp, AcceptedAndRefusedFragments) {
  const FragmentCase cases[] = {
      {u"", true},  // empty: accepted and ignored
      {u"<rdf:Description/>", true},
      {u"<rdf:Description>", false},
      {u"<rdf:Description rdf:about=\"\"></rdf:Description >", false},
      {u"<rdf:Description rdf:about=\"\" xmlns:my=\"http://example.com/ns/\"><my:a>1 &amp; 2</my:a>"
       u"<my:b my:c='x'/><!-- note --></rdf:Description>",
       true},
      // Unbalanced elements.
      {u"<rdf:Description><my:a xmlns:my=\"u:\"></rdf:Description>", false},
      {u"<rdf:Description></rdf:Description></rdf:RDF><rdf:Description/>", false},
      {u"<rdf:Description/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?><rdf:Description/>", false},
      // Processing instructions, declarations, bad references.
      {u"<rdf:Description><?xpacket end=\"w\"?></rdf:Description>", false},
      {u"<rdf:Description><![CDATA[<?xpacket end='w'?>]]></rdf:Description>", false},
      {u"<rdf:Description><!DOCTYPE x></rdf:Description>", false},
      {u"<rdf:Description>a & b</rdf:Description>", false},
      {u"<rdf:Description>&nbsp;</rdf:Description>", false},
      {u"<rdf:Description>&#1;</rdf:Description>", false},
      {u"<rdf:Description>&#xE9;&#233;</rdf:Description>", true},
      // Characters XML forbids.
      {u"<rdf:Description>\u0001</rdf:Description>", false},
      // Attributes must be quoted and unique; prefixes declared.
      {u"<rdf:Description rdf:about=x/>", false},
      {u"<rdf:Description rdf:about=\"\" rdf:about=\"\"/>", false},
      {u"<rdf:Description><dc:title>t</dc:title></rdf:Description>", false},
      {u"<rdf:Description><my:a xmlns:my=\"u:\"/><my:b/></rdf:Description>", false},
      {u"<rdf:Description><x:a/></rdf:Description>", true},
      // Another root element.
      {u"<rdf:RDF></rdf:RDF><rdf:Description/>", false},
  };
  for (const FragmentCase& c : cases) {
    // A new exporter for each row keeps the flag and text of an accepted fragment from leaking
    // into the next check.
    ExporterFixture fixture;
    PdfExporter& e = fixture.Begin();
    const std::u16string fragment = c.fragment;
    EXPECT_EQ(e.AddCustomXmp(fragment), c.accepted) << std::string(fragment.begin(), fragment.end());
    // The empty fragment succeeds but must leave no trace, so acceptance alone does not imply that
    // the flag is set.
    const bool kept = c.accepted && !fragment.empty();
    EXPECT_EQ((e.flags() & ExporterFlags::kCustomXmp) != 0, kept);
    EXPECT_EQ(e.custom_xmp().empty(), !kept);
  }
}

// Two low surrogates in a row are a sequence for which Utf16ToUtf8 returns false, as opposed to
// the lone ones it merely drops. Here the whole fragment is refused rather than cut short.
TEST(CustomXmp, LoneSurrogateBeforeLowSurrogateIsRefused) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  std::u16string fragment = u"<rdf:Description>";
  fragment += char16_t(0xDC00);
  fragment += char16_t(0xDC00);
  fragment += u"</rdf:Description>";
  EXPECT_FALSE(e.AddCustomXmp(fragment));
}

// The packet of a finished document.
std::string MetadataPacket(const std::string& pdf) {
  const zq::test::PdfModel model = zq::test::CheckPdf(pdf).model;
  const auto reference = model.Root()->Get("/Metadata");
  // A missing entry or an unresolved reference gives an empty string, so callers that search for
  // expected text fail there instead of crashing.
  if (!reference) return {};
  const zq::test::PdfObject* object = model.Resolve(*reference);
  return object ? object->streamData : std::string();
}

TEST(XmpMetadata, NoneWithoutPdfAOrFragments) {
  ExporterFixture fixture;
  fixture.Begin();
  fixture.AddPage();
  const std::string pdf = fixture.Finish();
  EXPECT_EQ(zq::test::CheckPdf(pdf).model.Root()->Get("/Metadata"), std::nullopt);
}

TEST(XmpMetadata, PacketLayout) {
  SettingsBuilder settings;
  settings.SetFlags(ZQ_FLAG_PDFA);
  settings.SetTitle(u"Tom & Jerry \U0001F600");
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin(settings.data());
  fixture.AddPage();
  const std::string pdf = fixture.Finish();
  const zq::test::PdfModel model = zq::test::CheckPdf(pdf).model;
  const zq::test::PdfObject* object = model.Resolve(*model.Root()->Get("/Metadata"));
  ASSERT_NE(object, nullptr);
  // The exact match leaves no room for a /Filter entry: PDF/A-1 wants metadata readable as plain
  // text, so /Length equals the packet size.
  EXPECT_EQ(object->dictionary, "<<\n/Type/Metadata\n/Subtype/XML\n/Length " +
                                    std::to_string(object->streamData.size()) + "\n>>");
  const std::string& packet = object->streamData;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The three bytes in begin are the UTF-8 byte order mark.
  EXPECT_EQ(packet.rfind("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n", 0), 0u);
  EXPECT_NE(packet.find("<pdf:Producer>zq_pdf</pdf:Producer>\n"), std::string::npos);
  EXPECT_NE(packet.find("<dc:format>application/pdf</dc:format>\n"), std::string::npos);
  EXPECT_NE(packet.find("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Tom &amp; Jerry \xF0\x9F\x98\x80"
                        "</rdf:li></rdf:Alt></dc:title>\n"),
            std::string::npos);
  // No creator and no dates: no xmp description at all.
  EXPECT_EQ(packet.find("xmlns:xmp="), std::string::npos);
  std::string id = e.document_id_hex();
  // Dashes go in from right to left so that an insertion does not shift the positions still to
  // come. A 32-digit id becomes groups of 8, 4, 4, 4 and 12.
  for (size_t dash : {20u, 16u, 12u, 8u}) id.insert(dash, 1, '-');
  EXPECT_NE(packet.find("<xmpMM:DocumentID>uuid:" + id + "</xmpMM:DocumentID>\n"), std::string::npos);
  EXPECT_NE(packet.find("<pdfaid:part>1</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>\n"),
            std::string::npos);
  // Each padding line is 99 spaces and a newline, 100 bytes, so 21 of them give 2100 bytes.
  // Together with end="w" this lets other tools edit the packet in place without moving the rest
  // of the file.
  const std::string padding = std::string(99, ' ') + "\n";
  std::string tail = "</rdf:RDF>\n</x:xmpmeta>\n";
  for (int i = 0; i < 21; ++i) tail += padding;
  tail += "<?xpacket end=\"w\"?>";
  // Must stop the test here, since the unsigned subtraction below would wrap for a shorter packet
  // and substr would throw.
  ASSERT_GE(packet.size(), tail.size());
  EXPECT_EQ(packet.substr(packet.size() - tail.size()), tail);
}

TEST(XmpMetadata, CustomFragmentsJoinThePacketOnce) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  // No PDF/A flag is set, so the fragment alone causes the packet to be written.
  ASSERT_TRUE(e.AddCustomXmp(u"<rdf:Description rdf:about=\"\" xmlns:my=\"http://example.com/\"><my:v>1</my:v>"
                             u"</rdf:Description>"));
  fixture.AddPage();
  const std::string pdf = fixture.Finish();
  const std::string packet = MetadataPacket(pdf);
  EXPECT_NE(packet.find("<my:v>1</my:v></rdf:Description>\n</rdf:RDF>"), std::string::npos);
  // Not PDF/A: no identification.
  EXPECT_EQ(packet.find("pdfaid"), std::string::npos);
  // Finishing consumes the stored fragments; the exporter itself can still be queried afterwards.
  EXPECT_TRUE(e.custom_xmp().empty());

  const std::string path = zq::test::WriteOutputFile("xmp_custom", packet, ".xml");
  // An independent parser confirms that the joined packet is well-formed as a whole, which the
  // substring checks cannot show.
  const zq::test::ToolResult lint = zq::test::RunTool({"xmllint", "--noout", path});
  EXPECT_EQ(lint.exitCode, 0) << lint.err;
}

// The last argument lists prefixes already in scope, so a:b passes either by declaring a itself or
// by finding it there. The root must carry the given name and end the text, so even one trailing
// space is refused. Binding a prefix to an empty URI fails, as does the byte C3, which starts a
// two-byte sequence that never continues.
TEST(XmlFragment, RootNameAndScope) {
  EXPECT_TRUE(IsWellFormedXmlFragment("<a:b xmlns:a=\"u:\"/>", "a:b", {}));
  EXPECT_FALSE(IsWellFormedXmlFragment("<a:b/>", "a:b", {}));
  EXPECT_TRUE(IsWellFormedXmlFragment("<a:b/>", "a:b", {"a"}));
  EXPECT_FALSE(IsWellFormedXmlFragment("<a:c/>", "a:b", {"a"}));
  EXPECT_FALSE(IsWellFormedXmlFragment("<a:b/> ", "a:b", {"a"}));
  EXPECT_FALSE(IsWellFormedXmlFragment("<a:b xmlns:c=\"\"/>", "a:b", {"a"}));
  EXPECT_FALSE(IsWellFormedXmlFragment("<a:b>\xC3</a:b>", "a:b", {"a"}));
}

}  // namespace
