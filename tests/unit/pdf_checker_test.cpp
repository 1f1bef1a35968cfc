// The test support itself: the structure checker must pass a correct file
// and name each fault of a broken one, or the other tests prove nothing.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/inflate.h"
#include "tests/support/pdf_checker.h"
#include "tests/support/pdf_lexer.h"
#include "tests/support/tools.h"

namespace zq::test {
namespace {

// Writes small PDF files by hand, whole or with a chosen defect, and tests what the structure
// checker says about them. BuildPdf turns a Faults into bytes and keeps the true offsets beside
// them, CheckPdf gets only the bytes, and the tests compare its model with those offsets or search
// its problem lines through HasProblem. The mutation table runs one parameterised test per defect.
// The later tests take the lexer, the inflater and the tool runner on their own, with the Deflate
// here as the source of compressed data; some of them start external programs.
std::string Deflate(const std::string& data) {
  // The bound is zlib's worst case for this input, so compress2 cannot run out of room. The
  // variable goes in as the capacity and comes back as the length used.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                           reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9);
  EXPECT_EQ(rc, Z_OK);
  // Cuts the unused tail. Left in place, its zero bytes would follow the zlib stream, and Inflate
  // is expected to refuse trailing bytes.
  out.resize(size);
  return out;
}

// Read back twice: through StreamData as the exact text, and through PdfToText, which must find
// "Hello checker".
constexpr const char* kPageText = "BT /F1 24 Tf 72 700 Td (Hello checker) Tj ET\n";
// Raw stream data that holds the words a careless parser stops at.
constexpr const char* kTrickyData = "data\nendstream\nendobj\n(unbalanced\nmore";
// As PDF text this is one literal: the escaped parentheses do not count, the pair around "nested"
// balances, and the last one closes. A scanner that ignored the backslash would end the string at
// the first escaped parenthesis.
constexpr const char* kTitle = "(A title with endobj and stream \\) inside \\(and (nested) parens\\))";

// What to break in the hand-written file; everything else stays exact.
struct Faults {
  // Without a line end; BuildPdf adds a carriage return after it.
  std::string header = "%PDF-1.7";
  int directLengthDelta = 0;    // /Length of the content stream, object 4
  int indirectLengthDelta = 0;  // the length object 8 of stream object 7
  // Here and in the three fields below, 0 means no object, because the loops over the bodies start
  // at 1.
  uint32_t offByOneEntry = 0;   // this object's entry points one byte late
  uint32_t swappedEntry = 0;    // this object's entry points at object 4
  uint32_t omittedObject = 0;   // body left out, entry marked free
  uint32_t zeroOffsetEntry = 0; // body left out, entry in use with offset 0
  int startxrefDelta = 0;
  bool shortEntry = false;      // the entry of object 1 loses its blank
  bool noInfo = false;
  bool noEof = false;
  bool unlistedObject = false;  // an object after the last one, not in the table
  bool incremental = false;     // append an update of object 6
  int prevDelta = 0;            // /Prev of the update
};

// The offsets are where things really are, even when the table written into the bytes is made to
// say something else.
struct HandWrittenPdf {
  std::string bytes;
  // Slot 0, and the slot of a body that was left out, stay 0.
  std::vector<size_t> offsets;  // by object number
  size_t xref = 0;
  // Stays 0 unless the update was appended.
  size_t updateXref = 0;
};

// An entry is exactly 20 bytes: ten digits, a blank, five digits, a blank, the letter, a blank and
// a line feed. Entry(15) gives "0000000015 00000 n " and the line feed.
std::string Entry(size_t offset, bool inUse = true) {
  char line[32];
  std::snprintf(line, sizeof line, "%010zu 00000 %c \n", offset, inUse ? 'n' : 'f');
  return line;
}

// Writes header, objects, table and trailer in file order, so each offset is simply the length of
// the output when its part begins. The faults alter the numbers written or leave parts out; the
// recorded offsets stay true.
HandWrittenPdf BuildPdf(const Faults& f = {}) {
  const std::string content = Deflate(kPageText);
  const std::string tricky = kTrickyData;
  // The index is the object number, so slot 0 only fills the place of the free entry that heads
  // the table. Object 8 is the length of "plain data", 10 bytes.
  std::vector<std::string> bodies = {
      "",
      "<< /Type /Catalog /Pages 2 0 R >>\n",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\n",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R\n"
      "/Resources << /Font << /F1 5 0 R >> >> >>\n",
      "<< /Length " + std::to_string(static_cast<int>(content.size()) + f.directLengthDelta) +
          " /Filter /FlateDecode >>\nstream\n" + content + "\nendstream\n",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\n",
      std::string("<< /Title ") + kTitle + " /Producer (hand) >>\n",
      "<< /Length 8 0 R >>\nstream\nplain data\nendstream\n",
      std::to_string(10 + f.indirectLengthDelta) + "\n",
      "<< /Length " + std::to_string(tricky.size()) + " >>\nstream\n" + tricky + "\nendstream\n",
  };
  // Ten with slot 0 included, which is what both /Size and the table's entry count have to say.
  const size_t count = bodies.size();

  HandWrittenPdf pdf;
  pdf.offsets.assign(count, 0);
  std::string& out = pdf.bytes;
  // Eight header bytes and seven more put object 1 at offset 15. The lines end in a bare carriage
  // return, so the checker must accept that before an object too.
  out = f.header + "\r%\xE2\xE3\xCF\xD3\r";
  for (size_t n = 1; n < count; ++n) {
    // The offset stays 0 for both faults; the table loop below then marks one entry free and
    // writes the other as in use at 0.
    if (n == f.omittedObject || n == f.zeroOffsetEntry) continue;
    // Taken before the append, so it points at the first digit of the object number.
    pdf.offsets[n] = out.size();
    out += std::to_string(n) + " 0 obj\n" + bodies[n] + "endobj\n";
  }
  // Gets number 10, one past the last listed object. It goes in before the table's offset is
  // taken, so startxref stays right.
  if (f.unlistedObject) out += std::to_string(count) + " 0 obj\n(stray)\nendobj\n";

  pdf.xref = out.size();
  out += "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f \n";
  for (size_t n = 1; n < count; ++n) {
    std::string entry;
    if (n == f.omittedObject) {
      entry = Entry(0, false);
    } else if (n == f.offByOneEntry) {
      entry = Entry(pdf.offsets[n] + 1);
    } else if (n == f.swappedEntry) {
      // Object 4 does begin there, so the offset is plausible and only the number found at it is
      // wrong.
      entry = Entry(pdf.offsets[4]);
    } else {
      entry = Entry(pdf.offsets[n]);
    }
    // Removes the blank before the line feed. The entry shrinks from 20 to 19 bytes, and those
    // after it start one byte early.
    if (n == 1 && f.shortEntry) entry.erase(entry.size() - 2, 1);
    out += entry;
  }
  out += "trailer\n<<\n/Size " + std::to_string(count) + "\n/Root 1 0 R\n";
  if (!f.noInfo) out += "/Info 6 0 R\n";
  out += ">>\nstartxref\n" + std::to_string(static_cast<long>(pdf.xref) + f.startxrefDelta) + "\n";
  out += f.noEof ? "%%EO\n" : "%%EOF\n";

  // The update follows a complete file and leaves its bytes alone: a new object 6, a table of that
  // one entry and a trailer whose /Prev leads back to the first table. /Size stays the same
  // because no number is added.
  if (f.incremental) {
    const size_t updated = out.size();
    out += "6 0 obj\n<< /Title (Updated) /Producer (hand) >>\nendobj\n";
    pdf.updateXref = out.size();
    out += "xref\n6 1\n" + Entry(updated);
    out += "trailer\n<<\n/Size " + std::to_string(count) + "\n/Root 1 0 R\n/Info 6 0 R\n/Prev " +
           std::to_string(static_cast<long>(pdf.xref) + f.prevDelta) + "\n>>\nstartxref\n" +
           std::to_string(pdf.updateXref) + "\n%%EOF\n";
  }
  return pdf;
}

// The parts must all occur in one problem line; parts spread over two lines do not count, so an
// unrelated complaint cannot complete a match.
bool HasProblem(const PdfCheckResult& result, const std::vector<std::string>& parts) {
  for (const auto& problem : result.problems) {
    bool all = true;
    for (const auto& part : parts) all = all && problem.find(part) != std::string::npos;
    if (all) return true;
  }
  return false;
}

TEST(PdfChecker, HandWrittenFilePasses) {
  const auto pdf = BuildPdf();
  const auto result = CheckPdf(pdf.bytes);
  EXPECT_TRUE(result.ok()) << result.Report();

  const PdfModel& model = result.model;
  // Nine objects against ten table entries: number 0 has an entry but no body.
  EXPECT_EQ(model.objects.size(), 9u);
  EXPECT_EQ(model.allObjects.size(), 9u);
  EXPECT_EQ(model.startxrefs, std::vector<uint64_t>{pdf.xref});
  ASSERT_EQ(model.sections.size(), 1u);
  EXPECT_EQ(model.sections[0].entries.size(), 10u);
  EXPECT_EQ(model.TrailerEntry("/Size"), "10");
  ASSERT_NE(model.Root(), nullptr);
  EXPECT_EQ(model.Root()->number, 1u);
  EXPECT_EQ(model.Root()->offset, pdf.offsets[1]);

  const auto pages = model.Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->number, 3u);
  EXPECT_EQ(pages[0]->Get("/MediaBox"), "[0 0 612 792]");

  // The string literal with "endobj", "stream" and parentheses stays whole.
  ASSERT_NE(model.Info(), nullptr);
  // Get returns the value as written, with its parentheses and backslashes, not the decoded text.
  EXPECT_EQ(model.Info()->Get("/Title"), kTitle);
  EXPECT_EQ(model.Info()->Get("/Producer"), "(hand)");

  // A direct /Length that lands on "\nendstream" is trusted over the words
  // inside the data.
  ASSERT_NE(model.Find(9), nullptr);
  EXPECT_EQ(model.Find(9)->streamData, kTrickyData);
  EXPECT_EQ(model.Find(8)->Value(), "10");
  EXPECT_EQ(StreamData(*model.Find(4)), kPageText);
  EXPECT_EQ(StreamData(*model.Find(7)), "plain data");
  // An object without a stream gives no value, which differs from an empty stream.
  EXPECT_EQ(StreamData(*model.Find(1)), std::nullopt);
}

TEST(PdfChecker, IncrementalSectionPasses) {
  Faults f;
  f.incremental = true;
  const auto pdf = BuildPdf(f);
  const auto result = CheckPdf(pdf.bytes);
  EXPECT_TRUE(result.ok()) << result.Report();
  // The startxref values come in file order, the older one first.
  EXPECT_EQ(result.model.startxrefs, (std::vector<uint64_t>{pdf.xref, pdf.updateXref}));
  ASSERT_EQ(result.model.sections.size(), 2u);
  EXPECT_EQ(result.model.TrailerEntry("/Prev"), std::to_string(pdf.xref));
  // The newest section decides; the superseded version is still listed.
  ASSERT_NE(result.model.Info(), nullptr);
  EXPECT_EQ(result.model.Info()->Get("/Title"), "(Updated)");
  EXPECT_EQ(result.model.allObjects.size(), 10u);
}

TEST(PdfChecker, ModelSurvivesABadStartxref) {
  Faults f;
  // "xref" and its line feed are five bytes, so this lands on the "0 10" line of the table.
  f.startxrefDelta = 5;
  const auto result = CheckPdf(BuildPdf(f).bytes);
  EXPECT_FALSE(result.ok());
  // A test that fails on the startxref still sees the objects.
  EXPECT_EQ(result.model.objects.size(), 9u);
  EXPECT_EQ(result.model.TrailerEntry("/Root"), "1 0 R");
}

struct MutationCase {
  // Becomes part of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  Faults faults;
  std::vector<std::string> expected;  // all in one problem line
};

std::vector<MutationCase> MutationCases() {
  std::vector<MutationCase> cases;
  // Each case starts from a fresh Faults, so a change in one cannot leak into the next.
  auto add = [&](const char* name, auto change, std::vector<std::string> expected) {
    Faults f;
    change(f);
    cases.push_back({name, f, std::move(expected)});
  };
  add("WrongXrefOffset", [](Faults& f) { f.offByOneEntry = 3; },
      {"entry of object 3 points at offset", "where no object begins"});
  add("XrefNamesAnotherObject", [](Faults& f) { f.swappedEntry = 5; },
      {"entry of object 5 0 points at offset", "where object 4 0 begins"});
  add("WrongDirectLength", [](Faults& f) { f.directLengthDelta = 1; }, {"object 4 at offset", "/Length"});
  // Object 8 then reads 10 - 2 = 8, against the ten bytes the stream really has.
  add("WrongIndirectLength", [](Faults& f) { f.indirectLengthDelta = -2; },
      {"object 7 at offset", "/Length 8 but the stream holds 10 bytes"});
  // The page's font resource still refers to object 5.
  add("MissingObject", [](Faults& f) { f.omittedObject = 5; }, {"object 5 is not in use"});
  add("ZeroOffsetEntry", [](Faults& f) { f.zeroOffsetEntry = 6; }, {"gives object 6 offset 0"});
  add("BadStartxref", [](Faults& f) { f.startxrefDelta = 3; }, {"startxref", "does not point at \"xref\""});
  add("ShortXrefEntry", [](Faults& f) { f.shortEntry = true; },
      {"entry of object 1", "not a 20-byte entry"});
  add("WrongHeader", [](Faults& f) { f.header = "%PDF-1.4"; }, {"does not begin with \"%PDF-1.7\""});
  add("NoEof", [](Faults& f) { f.noEof = true; }, {"does not end with"});
  add("TrailerWithoutInfo", [](Faults& f) { f.noInfo = true; }, {"trailer has no /Info"});
  add("UnlistedObject", [](Faults& f) { f.unlistedObject = true; },
      {"object 10 at offset", "not listed in any cross-reference section"});
  // Needs the update as well, since /Prev is written only there.
  add("BadPrev", [](Faults& f) {
        f.incremental = true;
        f.prevDelta = 1;
      },
      {"/Prev", "does not point at \"xref\""});
  return cases;
}

class PdfCheckerMutation : public testing::TestWithParam<MutationCase> {};

TEST_P(PdfCheckerMutation, IsReported) {
  const auto& c = GetParam();
  const auto result = CheckPdf(BuildPdf(c.faults).bytes);
  EXPECT_FALSE(result.ok());
  std::string wanted;
  for (const auto& part : c.expected) wanted += "[" + part + "] ";
  EXPECT_TRUE(HasProblem(result, c.expected)) << "wanted a problem with " << wanted << "\ngot:\n"
                                              << result.Report();
}

INSTANTIATE_TEST_SUITE_P(PdfChecker, PdfCheckerMutation, testing::ValuesIn(MutationCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PdfChecker, SurvivesGarbage) {
  // The three zero bytes need their length given, or the string would end at the first and repeat
  // the empty case. Later inputs promise far more than they hold: 99999999 entries with none
  // present, 999 stream bytes with two.
  for (const std::string& bytes : {std::string(), std::string("%PDF-1.7\n"), std::string("\0\0\0", 3),
                                  std::string("%PDF-1.7\n1 0 obj\n(unterminated\n"),
                                  std::string("%PDF-1.7\nxref\n0 99999999\n"),
                                  std::string("%PDF-1.7\n1 0 obj\n<< /Length 999 >>\nstream\nab")}) {
    const auto result = CheckPdf(bytes);
    EXPECT_FALSE(result.ok()) << "accepted: " << bytes;
  }
}

struct DictCase {
  const char* dictionary;
  const char* key;
  // No value means the key must not be found.
  std::optional<std::string> value;
};

TEST(PdfCheckerLexer, DictEntryFindsTopLevelValues) {
  // Keys match whole names at the top level only, with or without the slash. Words inside strings,
  // nested dictionaries and comments do not count. A dictionary that is never closed still gives
  // its value; an unclosed string swallows what follows.
  const DictCase cases[] = {
      {"<< /Length 12 >>", "/Length", "12"},
      {"<</Length 5 0 R/Filter/FlateDecode>>", "/Filter", "/FlateDecode"},
      {"<</Length 5 0 R/Filter/FlateDecode>>", "Length", "5 0 R"},
      {"<< /A (x /Length 3) /Length 4 >>", "/Length", "4"},
      {"<< /A << /Length 9 >> /Length 2 >>", "/Length", "2"},
      {"<< /A << /Length 9 >> >>", "/Length", std::nullopt},
      {"<< /Kids [1 0 R [2 0 R]] /Count 2 >>", "/Kids", "[1 0 R [2 0 R]]"},
      {"<< /T (a\\)b) /U <41 42> >>", "/U", "<41 42>"},
      {"<< /T (a\\)b) /U <41 42> >>", "/T", "(a\\)b)"},
      {"<< /Len 1 >>", "/Length", std::nullopt},
      {"<< /N 1 % /Length 7\n /Length 8 >>", "/Length", "8"},
      {"<< /Length 3", "/Length", "3"},
      {"<< /A (open /Length 3 >>", "/Length", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto value = pdf::DictEntry(c.dictionary, c.key);
    EXPECT_EQ(value ? std::optional<std::string>(std::string(*value)) : std::nullopt, c.value)
        << c.dictionary << " " << c.key;
  }
}

TEST(PdfCheckerLexer, ParsesReferencesAndIntegers) {
  EXPECT_EQ(pdf::ParseReference("12 0 R")->number, 12u);
  EXPECT_EQ(pdf::ParseReference(" 7 3 R ")->generation, 3u);
  EXPECT_FALSE(pdf::ParseReference("12 0"));
  EXPECT_FALSE(pdf::ParseReference("12 0 R 1"));
  EXPECT_FALSE(pdf::ParseReference("1.5 0 R"));
  EXPECT_EQ(pdf::ParseInteger(" -42\n"), -42);
  EXPECT_FALSE(pdf::ParseInteger("4 2"));
  EXPECT_FALSE(pdf::ParseInteger("4.0"));
  EXPECT_FALSE(pdf::ParseInteger(""));
}

TEST(PdfCheckerInflate, RoundTrips) {
  // Compresses to a small fraction of its size, so the inflater has to produce far more than it
  // was given.
  const std::string big(200000, 'x');
  for (const std::string& data : {std::string(), std::string("a"), std::string(kPageText), big}) {
    EXPECT_EQ(Inflate(Deflate(data)), data);
  }
}

TEST(PdfCheckerInflate, RefusesBrokenData) {
  const std::string good = Deflate(std::string(kPageText) + kPageText);
  EXPECT_EQ(Inflate("not zlib at all"), std::nullopt);
  // The cut falls within the four-byte checksum that ends a zlib stream, so the data is whole but
  // unconfirmed.
  EXPECT_EQ(Inflate(good.substr(0, good.size() - 3)), std::nullopt);  // truncated
  EXPECT_EQ(Inflate(good + "x"), std::nullopt);                       // trailing bytes
  std::string flipped = good;
  flipped[flipped.size() - 1] = static_cast<char>(flipped.back() ^ 1);  // bad checksum
  EXPECT_EQ(Inflate(flipped), std::nullopt);
}

TEST(PdfCheckerInflate, StreamDataFollowsTheFilter) {
  PdfObject object;
  object.hasStream = true;
  object.streamData = Deflate("q Q");
  // A filter given as an array of one name counts like the bare name.
  object.dictionary = "<< /Filter [/FlateDecode] >>";
  EXPECT_EQ(StreamData(object), "q Q");
  object.dictionary = "<< /Filter /DCTDecode >>";
  // Other filters are not undone; the stored bytes come back as they are.
  EXPECT_EQ(StreamData(object), object.streamData);
  object.dictionary = "<< /Filter /FlateDecode >>";
  object.streamData = "broken";
  EXPECT_EQ(StreamData(object), std::nullopt);
}

TEST(PdfCheckerTools, RunToolCapturesOutputAndStatus) {
  const auto run = RunTool({"sh", "-c", "echo out; echo err >&2; exit 3"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "out\n");
  EXPECT_EQ(run.err, "err\n");
  EXPECT_FALSE(run.timedOut);
  // A program that cannot be started reports the shell's code for a command not found.
  EXPECT_EQ(RunTool({"zq-no-such-program-anywhere"}).exitCode, 127);
}

TEST(PdfCheckerTools, RunToolEndsLongRuns) {
  const auto start = std::chrono::steady_clock::now();
  const auto run = RunTool({"sh", "-c", "sleep 30; echo late"}, std::chrono::milliseconds(300));
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.out, "");
  // Wide enough for a slow machine, yet well below the 30 seconds of the sleep, so passing shows
  // the run was cut short.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(PdfCheckerTools, IndependentToolsAgreeWithTheChecker) {
  const std::string good = WriteOutputFile("checker-good", BuildPdf().bytes);
  const auto verdict = QpdfCheck(good);
  EXPECT_TRUE(verdict.good) << verdict.output;

  const auto info = PdfInfo(good);
  // A missing key compares as empty and fails the expectation, where at() alone would throw.
  EXPECT_EQ(info.count("Pages") ? info.at("Pages") : "", "1");
  EXPECT_EQ(info.count("PDF version") ? info.at("PDF version") : "", "1.7");
  // The tool decodes the string, so the parentheses that the checker's Get keeps are gone.
  EXPECT_EQ(info.count("Producer") ? info.at("Producer") : "", "hand");
  EXPECT_NE(PdfToText(good).find("Hello checker"), std::string::npos);

  Faults f;
  f.offByOneEntry = 4;
  const std::string bad = WriteOutputFile("checker-bad", BuildPdf(f).bytes);
  EXPECT_FALSE(QpdfCheck(bad).good);
}

TEST(PdfCheckerTools, OutputFilesAreUnique) {
  const std::string a = WriteOutputFile("same/name", "first");
  const std::string b = WriteOutputFile("same/name", "second");
  EXPECT_NE(a, b);
  // The slash in the name must not survive as a directory separator.
  EXPECT_EQ(a.find("same/name"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(a), "first");
  EXPECT_EQ(ReadFileBytes(b), "second");
  const auto path = UniqueOutputPath("empty", ".emf");
  EXPECT_EQ(ReadFileBytes(path), "");
  EXPECT_EQ(path.substr(path.size() - 4), ".emf");
}

}  // namespace
}  // namespace zq::test
