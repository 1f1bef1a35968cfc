#include <gtest/gtest.h>

#include <cstring>

#include "exporter_fixture.h"
#include "host/settings_builder.h"
#include "platform/kernel.h"
#include "tests/support/pdf_checker.h"

namespace {

using zq::host::DocumentInformation;
using zq::host::SettingsBuilder;
using zq::host::SignatureEntry;

const void* Certificate(uintptr_t value) { return reinterpret_cast<const void*>(value); }

// A block the test owns, filled with the given bytes.
HGLOBAL BlockOf(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

std::string Utf16Bytes(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

std::string EntryBytes(uint64_t certificate, const std::u16string& name, const std::u16string& server,
                       uint32_t nameBytes, uint32_t serverBytes) {
  std::string entry(22, '\0');
  std::memcpy(entry.data() + 2, &certificate, 8);
  std::memcpy(entry.data() + 14, &nameBytes, 4);
  std::memcpy(entry.data() + 18, &serverBytes, 4);
  return entry + Utf16Bytes(name) + Utf16Bytes(server);
}

TEST(SignatureEntries, SkipsEntriesWithoutCertificateAndRepeatedNames) {
  SettingsBuilder settings;
  settings.SetSignatureEntries({{Certificate(0x1000), u"First", u"http://tsa.test/"},
                                {nullptr, u"Second", u""},
                                {Certificate(0x3000), u"Third", u""},
                                {Certificate(0x4000), u"First", u""}});
  ExporterFixture fixture;
  const auto& entries = fixture.Begin(settings.data()).host_signature_entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].certificate, Certificate(0x1000));
  EXPECT_EQ(entries[0].fieldName, u"First");
  EXPECT_EQ(entries[0].serverText, u"http://tsa.test/");
  EXPECT_EQ(entries[1].fieldName, u"Third");
  EXPECT_EQ(entries[1].serverText, u"");
  EXPECT_EQ(entries[1].record, -1);
}

TEST(SignatureEntries, CountWithoutBlockGivesNone) {
  SettingsBuilder settings;
  settings.SetSignatureBlock(3, nullptr);
  ExporterFixture fixture;
  EXPECT_TRUE(fixture.Begin(settings.data()).host_signature_entries().empty());
}

TEST(SignatureEntries, WalkStopsAtTheFirstEntryThatDoesNotFit) {
  struct Case {
    const char* name;
    std::string block;
    uint16_t count;
    size_t expected;
  };
  const std::string good = EntryBytes(0x10, u"A", u"", 2, 0);
  const Case cases[] = {
      {"CountBeyondBlock", good, 5, 1},
      {"NameRunsPastBlock", good + EntryBytes(0x20, u"B", u"", 200, 0), 2, 1},
      {"HugeLengthsDoNotWrap", good + EntryBytes(0x20, u"B", u"", 0xFFFFFFFEu, 0xFFFFFFFEu), 2, 1},
      {"OddLengthIsMalformed", good + EntryBytes(0x20, u"B", u"", 3, 0) + "x", 2, 1},
      {"HeadCut", good + std::string(10, '\0'), 2, 1},
      {"Whole", good + EntryBytes(0x20, u"B", u"", 2, 0), 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL block = BlockOf(c.block);
    SettingsBuilder settings;
    settings.SetSignatureBlock(c.count, block);
    {
      ExporterFixture fixture;
      EXPECT_EQ(fixture.Begin(settings.data()).host_signature_entries().size(), c.expected);
    }
    GlobalFree(block);
  }
}

TEST(DocumentInformation, StringsTakeTheirPlaces) {
  SettingsBuilder settings;
  DocumentInformation info;
  info.created = u" 2024-05-06T10:15:30.25+02:00 ";
  info.modified = u"not a date";
  info.author = u"";
  info.subject = u"Subject";
  info.creator = u"Creator";
  info.keywords = u"one\ttwo";
  settings.SetInformation(info);
  settings.SetTitle(u"T\u00eftle");
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin(settings.data());
  EXPECT_EQ(e.title(), u"T\u00eftle");
  EXPECT_EQ(e.info_presence(),
            InfoPresence::kTitle | InfoPresence::kCreationDate | InfoPresence::kSubject | InfoPresence::kCreator |
                InfoPresence::kKeywords);
  fixture.AddPage();
  const zq::test::PdfModel model = zq::test::CheckPdf(fixture.Finish()).model;
  const zq::test::PdfObject* information = model.Info();
  ASSERT_NE(information, nullptr);
  EXPECT_EQ(information->Get("/Title").value_or(""), std::string("(\xFE\xFF\x00T\x00\xEF\x00t\x00l\x00\x65)", 14));
  EXPECT_EQ(information->Get("/Subject").value_or(""), std::string("(\xFE\xFF\x00S\x00u\x00\x62\x00j\x00\x65\x00\x63\x00t)", 18));
  EXPECT_EQ(information->Get("/Keywords").value_or(""),
            std::string("(\xFE\xFF\x00o\x00n\x00\x65\x00,\x00t\x00w\x00o)", 18));
  EXPECT_EQ(information->Get("/CreationDate").value_or(""), "(D:20240506081530Z)");
  EXPECT_FALSE(information->Get("/ModDate").has_value());
  EXPECT_FALSE(information->Get("/Author").has_value());
  EXPECT_EQ(information->Get("/Producer").value_or(""), "(zq_pdf)");
}

TEST(DocumentInformation, BlocksAreReadOnlyWhenFlaggedAndTerminated) {
  {
    SettingsBuilder settings;
    settings.SetTitle(u"Title", false);
    ExporterFixture fixture;
    PdfExporter& e = fixture.Begin(settings.data());
    EXPECT_TRUE(e.title().empty());
    EXPECT_EQ(e.info_presence(), 0u);
  }
  {
    // A title whose terminator is not inside its block is not read.
    HGLOBAL block = BlockOf(Utf16Bytes(u"Unterminated"));
    SettingsBuilder settings;
    settings.SetFlags(ZQ_FLAG_TITLE);
    settings.SetPointer(ZQ_SET_TITLE_BLOCK, block);
    {
      ExporterFixture fixture;
      EXPECT_EQ(fixture.Begin(settings.data()).info_presence(), 0u);
    }
    GlobalFree(block);
  }
  {
    // The information block ends inside the subject: author is read, the
    // rest is not.
    HGLOBAL block = BlockOf(Utf16Bytes(std::u16string(u"\0\0Author\0Subj", 13)));
    SettingsBuilder settings;
    settings.SetFlags(ZQ_FLAG_INFORMATION);
    settings.SetPointer(ZQ_SET_INFORMATION_BLOCK, block);
    {
      ExporterFixture fixture;
      EXPECT_EQ(fixture.Begin(settings.data()).info_presence(), InfoPresence::kAuthor);
    }
    GlobalFree(block);
  }
}

}  // namespace
