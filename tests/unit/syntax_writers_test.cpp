#include <gtest/gtest.h>

#include <functional>

#include "exporter_fixture.h"

namespace {

struct WriterCase {
  const char* name;
  std::function<void(PdfExporter&)> write;
  std::string expected;
};

class SyntaxWriters : public ::testing::TestWithParam<WriterCase> {};

TEST_P(SyntaxWriters, WriteExactBytes) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  const uint64_t mark = e.HeldBytes();
  GetParam().write(e);
  EXPECT_EQ(fixture.Since(mark), GetParam().expected);
}

using namespace std::string_literals;

const WriterCase kWriterCases[] = {
    {"Name", [](PdfExporter& e) { e.WriteName(PdfName::Type); }, "/Type"},
    {"KeyLine", [](PdfExporter& e) { e.WriteKeyLine(PdfName::Annots); }, "/Annots\n"},
    {"KeySpace", [](PdfExporter& e) { e.WriteKeySpace(PdfName::Title); }, "/Title "},
    {"KeyUInt", [](PdfExporter& e) { e.WriteKeyUInt(PdfName::Count, 4000000000u); }, "/Count 4000000000\n"},
    {"KeyUIntInline", [](PdfExporter& e) { e.WriteKeyUIntInline(PdfName::R, 3); }, "/R 3"},
    {"KeyInt", [](PdfExporter& e) { e.WriteKeyInt(PdfName::P, -3904); }, "/P -3904\n"},
    {"KeyIntInline", [](PdfExporter& e) { e.WriteKeyIntInline(PdfName::V, -2); }, "/V -2"},
    {"KeyRef", [](PdfExporter& e) { e.WriteKeyRef(PdfName::Parent, 12); }, "/Parent 12 0 R\n"},
    {"KeyRefInline", [](PdfExporter& e) { e.WriteKeyRefInline(PdfName::N, 7); }, "/N 7 0 R"},
    {"KeyNameInline", [](PdfExporter& e) { e.WriteKeyNameInline(PdfName::S, PdfName::JavaScript); }, "/S/JavaScript"},
    {"KeyName", [](PdfExporter& e) { e.WriteKeyName(PdfName::Filter, PdfName::Standard); }, "/Filter/Standard\n"},
    {"Type", [](PdfExporter& e) { e.WriteType(PdfName::Page); }, "/Type/Page\n"},
    {"Subtype", [](PdfExporter& e) { e.WriteSubtype(PdfName::Widget); }, "/Subtype/Widget\n"},
    {"ArrayBegin", [](PdfExporter& e) { e.WriteKeyArrayBegin(PdfName::Kids); }, "/Kids ["},
    {"DictBegin", [](PdfExporter& e) { e.WriteKeyDictBegin(PdfName::Group); }, "/Group <<"},
    {"IntArray4", [](PdfExporter& e) { e.WriteKeyIntArray4(PdfName::BBox, -1, 0, 2, 3); }, "/BBox [-1 0 2 3]\n"},
    {"RectRoundsOnlyRight", [](PdfExporter& e) { e.WriteKeyRect(PdfName::Rect, 0, 200, 29, 100); }, "/Rect [0 5 1 10]\n"},
    {"RectTruncatesTowardZero", [](PdfExporter& e) { e.WriteKeyRect(PdfName::Rect, -39, -19, -30, 39); }, "/Rect [-1 1 -1 0]\n"},
    {"ValueLine", [](PdfExporter& e) { e.WriteKeyValueLine(PdfName::Length, "42"); }, "/Length 42\n"},
    {"Filter", [](PdfExporter& e) { e.WriteFilter("FlateDecode"); }, "/Filter/FlateDecode"},
    {"NoFilter", [](PdfExporter& e) { e.WriteFilter(nullptr); }, ""},
    {"IdentityMatrix", [](PdfExporter& e) { e.WriteIdentityMatrix(); }, "/Matrix [1 0 0 1 0 0]\n"},
    {"BorderHidden", [](PdfExporter& e) { e.WriteBorderArrayTail(false); }, "/Border [0 0 0]\n"},
    {"BorderShown", [](PdfExporter& e) { e.WriteBorderArrayTail(true); }, "/Border [0 0 1]\n"},
    {"PlainWriters",
     [](PdfExporter& e) {
       e.WriteDictBegin();
       e.WriteDictBegin(false);
       e.WriteDictEnd();
       e.WriteArrayEnd();
       e.WriteNewline();
     },
     "<<\n<<>>\n]\n\n"},
    {"PdfNumbers",
     [](PdfExporter& e) {
       e.WritePdfNumber(30, 20);
       e.WriteRaw(" ");
       e.WritePdfNumber(128, 255);
     },
     "1.5 0.501"},
    {"Hex", [](PdfExporter& e) { e.WriteHex(reinterpret_cast<const uint8_t*>("\x01\xAB\xff"), 3); }, "01ABFF"},
    {"Repeated", [](PdfExporter& e) { e.WriteRepeated(5, '0'); }, "00000"},
    {"Literal8Bit", [](PdfExporter& e) { e.WriteStringLiteral("a(b)c\\d\re\nf", 0, 0); },
     "(a\\(b\\)c\\\\d\\re\\nf)"},
    {"Literal8BitCountedKeepsZeros", [](PdfExporter& e) { e.WriteStringLiteral("a\0b", 3, 0); }, "(a\0b)"s},
    {"LiteralUtf16Escaped", [](PdfExporter& e) { e.WriteStringLiteral(u"A(B", 0, StringMode::kUtf16); },
     "(\xFE\xFF\x00\x41\x00\\(\x00\x42)"s},
    {"LiteralUtf16Empty", [](PdfExporter& e) { e.WriteStringLiteral(u"", 0, StringMode::kUtf16); }, "()"},
    {"LiteralUtf16CountedKeepsZeros", [](PdfExporter& e) { e.WriteStringLiteral(u"a\0", 4, StringMode::kUtf16); },
     "(\xFE\xFF\x00\x61\x00\x00)"s},
    {"TextStringLatin1IsPdfDoc", [](PdfExporter& e) { e.WriteTextString(u"Caf\u00e9", 0); }, "(Caf\xE9)"},
    {"TextStringGreekIsUtf16", [](PdfExporter& e) { e.WriteTextString(u"\u03a9", 0); }, "(\xFE\xFF\x03\xA9)"},
    {"TextStringEmpty", [](PdfExporter& e) { e.WriteTextString(u"", 0); }, "()"},
    {"TextStringLineAlwaysUtf16", [](PdfExporter& e) { e.WriteTextStringLine(u"Ab", 0); },
     "(\xFE\xFF\x00\x41\x00\x62)\n"s},
    {"TextStringNewline", [](PdfExporter& e) { e.WriteTextStringNewline(u"x", 0); }, "(x)\n"},
    {"AnsiString", [](PdfExporter& e) { e.WriteAnsiString(u"\u20ac1", 0); }, "(\x80\x31)"},
};

INSTANTIATE_TEST_SUITE_P(Table, SyntaxWriters, ::testing::ValuesIn(kWriterCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(StringLiterals, LongLiteralGrowsTheWorkBuffer) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  const std::string text(100000, '(');
  const uint64_t mark = e.HeldBytes();
  e.WriteStringLiteral(text.data(), text.size(), 0);
  std::string expected = "(";
  for (size_t i = 0; i < text.size(); ++i) expected += "\\(";
  expected += ")";
  EXPECT_EQ(fixture.Since(mark), expected);
}

}  // namespace
