// zq-export as a user meets it: a table of command lines, each with the exit
// code, a part of the message and what it leaves in the folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "host/emf_builder.h"
#include "host/emf_picture_records.h"
#include "host/picture_records.h"
#include "platform/emf_record_types.h"
#include "tests/e2e/page_export.h"
#include "tests/support/test_credentials.h"
#include "tests/support/tools.h"

namespace {

namespace fs = std::filesystem;
using zq::host::EmfBuilder;

constexpr const char* kKept = "a PDF the user keeps";

// What a command leaves at its -o file.
enum class Output { kNone, kKeptAsItWas, kPdf, kAny };

struct CommandCase {
  const char* name;
  std::vector<std::string> arguments;  // "@x" is the file x in the case's folder
  int exitCode;
  const char* message;  // a part of stderr ("" for an empty stderr)
  const char* output;   // the -o file, in the case's folder
  Output expected;
};

class CliCommands : public ::testing::TestWithParam<CommandCase> {
 protected:
  void SetUp() override {
    std::string pattern = std::string(ZQ_TEST_OUTPUT_DIR) + "/cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    EmfBuilder page;
    page.PageStart(0, 0, 4000, 4000).BitBlt({0, 0, 400, 400}, zq::host::rop::kBlackness).PageEnd();
    Write("page.emf", page.Finish());
    EmfBuilder noPage;
    noPage.LinkEnd().BitBlt({0, 0, 400, 400}, zq::host::rop::kBlackness);
    Write("nopage.emf", noPage.Finish());
    EmfBuilder drawing;  // a drawing program's file: no host comments
    drawing.SetFrame({0, 0, 5080, 2540}).CreateBrush(1, 0, 0xFF).SelectObject(1);
    drawing.BitBlt({0, 0, 100, 100}, zq::host::rop::kPatCopy);
    Write("drawing.emf", drawing.Finish());
    EmfBuilder badHandle;  // its header promises two handles, its page uses a fifth
    badHandle.SetHandleCount(2).PageStart(0, 0, 4000, 4000).CreateBrush(5, 0, 0xFF).PageEnd();
    Write("bad-handle.emf", badHandle.Finish());
    std::ofstream(dir_ + "/broken.emf") << "not a metafile";
    std::ofstream(dir_ + "/keep.pdf") << kKept;
    std::ofstream(dir_ + "/script.js") << "app.alert('hello');";
    std::ofstream(dir_ + "/not-a-cert.pem") << "hello";
    const auto& c = zq::test::Credentials();
    if (c.made) {
      fs::copy_file(c.chainPath, dir_ + "/signer.pem");
      fs::copy_file(c.keyPath, dir_ + "/signer.key");
      fs::copy_file(c.rootPath, dir_ + "/root.pem");
      zq::test::RunTool({"openssl", "pkey", "-in", c.keyPath, "-aes256", "-passout", "pass:secret", "-out",
                         dir_ + "/encrypted.key"});
    }
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  void Write(const std::string& name, const zq::host::Bytes& bits) {
    std::ofstream(dir_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
  }

  // The command line with "@x" made a path in the case's folder; the
  // large inputs are written when a case names them.
  std::vector<std::string> Arguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{ZQ_EXPORT_CLI};
    for (const std::string& a : arguments) {
      if (a.size() > 1 && a[0] == '@') {
        const std::string name = a.substr(1);
        if (!fs::exists(dir_ + "/" + name)) WriteLargeInput(name);
        argv.push_back(dir_ + "/" + name);
      } else {
        argv.push_back(a);
      }
    }
    return argv;
  }

  zq::test::ToolResult Run(const std::vector<std::string>& arguments) { return zq::test::RunTool(Arguments(arguments)); }

  void WriteLargeInput(const std::string& name) {
    if (name == "long-line.emf") {
      // A drawing program's polyline of one point more than a picture's
      // shape may have.
      std::vector<POINT> points((1u << 21) + 1);
      for (size_t i = 0; i < points.size(); ++i) points[i] = {static_cast<LONG>(i % 100), static_cast<LONG>(i % 7)};
      EmfBuilder drawing;
      drawing.SetFrame({0, 0, 2540, 2540});
      zq::host::PolyRecord(drawing, emr::kPolyline16, points);
      Write(name, drawing.Finish());
    } else if (name == "huge-bitmap.emf") {
      // A page bitmap whose header claims 10000 × 10000 pixels, with far
      // fewer bits than that.
      EmfBuilder page;
      page.PageStart(0, 0, 4000, 4000);
      zq::host::StretchDiBitsPart(page, {0, 0, 100, 100}, {0, 0, 10000, 10000}, zq::host::rop::kSrcCopy,
                                  zq::host::MakeDib(10000, 10000, 24, {}, {0, 0, 0, 0}));
      page.PageEnd();
      Write(name, page.Finish());
    } else if (name == "big.emf") {
      Write(name, BigDocument());
    }
  }

  // A document long enough that a signal sent during its export arrives
  // before the export ends: many pages of text in two fonts.
  static zq::host::Bytes BigDocument() {
    EmfBuilder document;
    document.CreateFont(1, {-240, 400, 0, 0, 0, u"DejaVu Sans"}).CreateFont(2, {-200, 700, 0, 0, 0, u"DejaVu Serif"});
    for (int page = 0; page < kBigPages; ++page) {
      document.PageStart(0, 0, 11906, 16837);
      for (int line = 0; line < 40; ++line) {
        document.SelectObject(1 + line % 2);
        document.ExtTextOutW(1000, 1000 + 360 * line, u"The quick brown fox jumps over the lazy dog 0123456789");
      }
      document.PageEnd();
    }
    return document.Finish();
  }
  static constexpr int kBigPages = 1500;

  // Files other than those SetUp wrote and the case's output: temporary
  // files left behind.
  std::vector<std::string> Leftovers(const std::string& output) const {
    static const std::vector<std::string> kInputs{
        "page.emf", "nopage.emf", "drawing.emf", "broken.emf",    "keep.pdf",     "script.js",
        "not-a-cert.pem", "signer.pem", "signer.key", "root.pem", "encrypted.key", "bad-handle.emf",
        "long-line.emf", "huge-bitmap.emf", "big.emf"};
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name != output && std::find(kInputs.begin(), kInputs.end(), name) == kInputs.end()) left.push_back(name);
    }
    return left;
  }

  std::string dir_;
};

TEST_P(CliCommands, ExitMessageAndFiles) {
  const CommandCase& c = GetParam();
  for (const std::string& a : c.arguments)
    if ((a.find("signer") != std::string::npos || a.find("encrypted") != std::string::npos) &&
        !zq::test::Credentials().made)
      GTEST_SKIP() << "openssl could not make the test certificates";
  const auto run = Run(c.arguments);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  if (std::string(c.message).empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  const std::string output = dir_ + "/" + c.output;
  switch (c.expected) {
    case Output::kNone:
      EXPECT_FALSE(fs::exists(output));
      break;
    case Output::kKeptAsItWas:
      EXPECT_EQ(zq::test::ReadFileBytes(output), std::string(kKept));
      break;
    case Output::kPdf:
      EXPECT_TRUE(zq::test::QpdfCheck(output, {"--password=owner"}).good);
      break;
    case Output::kAny:
      break;
  }
  EXPECT_EQ(Leftovers(c.output), std::vector<std::string>{});
}

const CommandCase kCommands[] = {
    // Never lose data: a failure leaves the target as it was, no temporary file.
    {"FailedExportKeepsTheTarget", {"--sign-cert", "@signer.pem", "--sign-key", "@signer.key", "--tsa",
                                    "http://127.0.0.1:9/", "--tsa-required", "-o", "@keep.pdf", "@page.emf"},
     1, "status 15: no time stamp", "keep.pdf", Output::kKeptAsItWas},
    {"FailedInputKeepsTheTarget", {"-o", "@keep.pdf", "@page.emf", "@broken.emf"}, 1, "broken.emf: not an enhanced",
     "keep.pdf", Output::kKeptAsItWas},
    {"NewTargetNotMadeOnFailure", {"-o", "@new.pdf", "@page.emf", "@broken.emf"}, 1, "broken.emf", "new.pdf",
     Output::kNone},
    {"OutputNamingAnInput", {"-o", "@page.emf", "@page.emf"}, 2, "is also an input", "page.emf", Output::kAny},
    {"OutputNamingTheScript", {"--javascript", "@script.js", "-o", "@script.js", "@page.emf"}, 2, "is also an input",
     "script.js", Output::kAny},
    {"OutputIsADirectory", {"-o", "@.", "@page.emf"}, 1, "is a directory", "x", Output::kNone},
    {"SuccessReplacesTheTarget", {"-q", "-o", "@keep.pdf", "@page.emf"}, 0, "", "keep.pdf", Output::kPdf},
    // Dates.
    {"DateInWords", {"--created", "yesterday", "-o", "@out.pdf"}, 2, "is not a date; use YYYY", "out.pdf",
     Output::kNone},
    {"ImpossibleDate", {"--modified", "2024-13-45T99:99:99Z", "-o", "@out.pdf"}, 2, "--modified: '2024-13-45",
     "out.pdf", Output::kNone},
    {"DateWithOffset", {"-q", "--created", "2024-05-01T12:00+02:00", "-o", "@out.pdf", "@page.emf"}, 0, "", "out.pdf",
     Output::kPdf},
    // PDF/A refuses what it would leave out.
    {"PdfaWithJavaScript", {"--pdfa", "--javascript", "@script.js", "-o", "@out.pdf"}, 2, "no JavaScript", "out.pdf",
     Output::kNone},
    {"PdfaWithPassword", {"--pdfa", "--owner-password", "owner", "-o", "@out.pdf"}, 2, "never encrypted", "out.pdf",
     Output::kNone},
    // Passwords and permissions.
    {"PermissionsWithoutOwnerPassword", {"--user-password", "u", "--permissions", "print", "-o", "@out.pdf"}, 2,
     "only with --owner-password", "out.pdf", Output::kNone},
    {"UnknownPermission", {"--owner-password", "owner", "--permissions", "print,fly", "-o", "@out.pdf"}, 2,
     "unknown permission 'fly'", "out.pdf", Output::kNone},
    {"PermissionBitsAboveTheByte", {"--owner-password", "owner", "--permissions", "0x400", "-o", "@out.pdf"}, 2,
     "bits above 0x80", "out.pdf", Output::kNone},
    {"PasswordOutsideTheCodePage", {"--user-password", "\xE5\xAF\x86\xE7\xA0\x81", "-o", "@keep.pdf"}, 2,
     "code page 1252", "keep.pdf", Output::kKeptAsItWas},
    {"PasswordTooLong", {"--owner-password", std::string(33, 'a'), "-o", "@out.pdf"}, 2, "at most 32", "out.pdf",
     Output::kNone},
    {"BothPasswords", {"-q", "--owner-password", "owner", "--user-password", "u", "-o", "@out.pdf", "@page.emf"}, 0,
     "", "out.pdf", Output::kPdf},
    // Inputs.
    {"InputWithoutPages", {"-o", "@out.pdf", "@page.emf", "@nopage.emf"}, 1, "nopage.emf: its host comments mark no",
     "out.pdf", Output::kNone},
    {"MissingInput", {"-o", "@out.pdf", "@page.emf", "@missing.emf"}, 1, "missing.emf: no such file", "out.pdf",
     Output::kNone},
    // A page the filter cannot convert: the input that holds it is named.
    {"FailingPageAmongSeveralInputs", {"-o", "@keep.pdf", "@page.emf", "@bad-handle.emf", "@page.emf"}, 1,
     "bad-handle.emf: export failed with status 9: internal or format error; a record or a picture of this input",
     "keep.pdf", Output::kKeptAsItWas},
    {"FailingPageOfTheOneInput", {"-o", "@out.pdf", "@bad-handle.emf"}, 1,
     "bad-handle.emf: export failed with status 9", "out.pdf", Output::kNone},
    // Every kind of file is missing in the same words.
    {"MissingScriptNamesTheOption", {"--javascript", "@missing.js", "-o", "@out.pdf"}, 1,
     "--javascript " ZQ_TEST_OUTPUT_DIR, "out.pdf", Output::kNone},
    {"MissingScriptReason", {"--javascript", "@missing.js", "-o", "@out.pdf"}, 1,
     "missing.js: no such file or directory\n", "out.pdf", Output::kNone},
    {"MissingAttachment", {"--attach", "@missing.bin", "-o", "@out.pdf"}, 1,
     "missing.bin: no such file or directory\n", "out.pdf", Output::kNone},
    {"MissingKey", {"--sign-cert", "@not-a-cert.pem", "--sign-key", "@missing.key", "-o", "@out.pdf"}, 1,
     "missing.key: no such file or directory\n", "out.pdf", Output::kNone},
    {"MissingDirectory", {"-o", "@out.pdf", "@missing/"}, 1, "missing/: no such file or directory\n", "out.pdf",
     Output::kNone},
    {"ScriptIsADirectory", {"--javascript", "@.", "-o", "@out.pdf"}, 1, "/.: is a directory\n", "out.pdf",
     Output::kNone},
    {"AttachmentIsADirectory", {"--attach", "@.", "-o", "@out.pdf"}, 1, "/.: is a directory\n", "out.pdf",
     Output::kNone},
    {"CertificateIsADirectory", {"--sign-cert", "@.", "--sign-key", "@script.js", "-o", "@out.pdf"}, 1,
     "/.: is a directory\n", "out.pdf", Output::kNone},
    // Records a limit leaves out: said, and the export still succeeds.
    {"ShapeOverThePointLimit", {"-o", "@out.pdf", "@long-line.emf"}, 0,
     "long-line.emf: a record is left out: a shape in a picture may have at most 2097152 points, and "
     "EMR_POLYLINE16 at byte 108 has 2097153",
     "out.pdf", Output::kPdf},
    {"BitmapOverThePixelLimit", {"-o", "@out.pdf", "@huge-bitmap.emf"}, 0,
     "a record is left out: a bitmap may have at most 67108864 pixels, and EMR_STRETCHDIBITS", "out.pdf",
     Output::kPdf},
    {"QuietSaysNothingOfLimits", {"-q", "-o", "@out.pdf", "@long-line.emf"}, 0, "", "out.pdf", Output::kPdf},
    // Signing errors, each its own.
    {"MissingCertificate", {"--sign-cert", "@missing.pem", "--sign-key", "@signer.key", "-o", "@out.pdf"}, 1,
     "missing.pem: no such file or directory\n", "out.pdf", Output::kNone},
    {"NotACertificate", {"--sign-cert", "@not-a-cert.pem", "--sign-key", "@signer.key", "-o", "@out.pdf"}, 1,
     "holds no PEM or DER certificate", "out.pdf", Output::kNone},
    {"EncryptedKey", {"--sign-cert", "@signer.pem", "--sign-key", "@encrypted.key", "-o", "@out.pdf"}, 1,
     "the key is encrypted", "out.pdf", Output::kNone},
    {"KeyOfAnotherCertificate", {"--sign-cert", "@root.pem", "--sign-key", "@signer.key", "-o", "@out.pdf"}, 1,
     "does not belong to the certificate", "out.pdf", Output::kNone},
    {"NoKeyInTheKeyFile", {"--sign-cert", "@signer.pem", "--sign-key", "@script.js", "-o", "@out.pdf"}, 1,
     "holds no PEM or DER private key", "out.pdf", Output::kNone},
    {"CertificateWithoutKey", {"--sign-cert", "@signer.pem", "-o", "@out.pdf"}, 2, "go together", "out.pdf",
     Output::kNone},
    {"OptionalTimeStampFallsBack", {"--sign-cert", "@signer.pem", "--sign-key", "@signer.key", "--tsa",
                                    "http://127.0.0.1:9/", "-o", "@out.pdf", "@page.emf"},
     0, "signed without a time stamp: none from http://127.0.0.1:9/: the server cannot be reached", "out.pdf",
     Output::kPdf},
    {"TimeStampWithoutSigner", {"--tsa", "http://127.0.0.1:9/", "-o", "@out.pdf"}, 2, "give --sign-cert", "out.pdf",
     Output::kNone},
    {"RequiredWithoutServer", {"--tsa-required", "-o", "@out.pdf"}, 2, "no --tsa or --sign-field-tsa", "out.pdf",
     Output::kNone},
    {"FieldWithoutSigner", {"--sign-field", "approval", "-o", "@out.pdf"}, 2, "give --sign-field-cert", "out.pdf",
     Output::kNone},
    {"FieldNotInTheDocument", {"--sign-field", "approval", "--sign-field-cert", "@signer.pem", "--sign-field-key",
                               "@signer.key", "-o", "@keep.pdf", "@page.emf"},
     1, "announces no signature field of that name", "keep.pdf", Output::kKeptAsItWas},
    // Conventions.
    {"UnknownOption", {"--colour", "red"}, 2, "--colour: unknown option (see --help)", "out.pdf", Output::kNone},
    {"OptionGivenTwice", {"-o", "@a.pdf", "-o", "@b.pdf"}, 2, "-o: given twice", "a.pdf", Output::kNone},
    {"QuietSample", {"--quiet", "-o", "@out.pdf"}, 0, "", "out.pdf", Output::kPdf},
};

INSTANTIATE_TEST_SUITE_P(Table, CliCommands, ::testing::ValuesIn(kCommands),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

class CliOutput : public CliCommands {};

TEST_F(CliOutput, StandardOutputGetsThePdfAndNothingElse) {
  const auto run = Run({"-o", "-", "@page.emf"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("%PDF-", 0), 0u);
  EXPECT_NE(run.out.find("%%EOF"), std::string::npos);
  EXPECT_NE(run.err.find("standard output:"), std::string::npos) << run.err;  // the size, on stderr
  EXPECT_TRUE(zq::test::QpdfCheck(zq::test::WriteOutputFile("cli-stdout", run.out)).good);
}

// A device named as the output gets the PDF alone: the size goes to
// standard error.
TEST_F(CliOutput, DevStdoutGetsThePdfAndNothingElse) {
  const auto run = Run({"-o", "/dev/stdout", "@page.emf"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("%PDF-", 0), 0u);
  ASSERT_GE(run.out.size(), 6u);
  EXPECT_EQ(run.out.substr(run.out.size() - 6), "%%EOF\n");
  EXPECT_NE(run.err.find("/dev/stdout: " + std::to_string(run.out.size()) + " bytes\n"), std::string::npos)
      << run.err;
  EXPECT_TRUE(zq::test::QpdfCheck(zq::test::WriteOutputFile("cli-dev-stdout", run.out)).good);
  const auto file = Run({"-o", "@out.pdf", "@page.emf"});
  ASSERT_EQ(file.exitCode, 0) << file.err;
  EXPECT_EQ(file.out, "");
  EXPECT_NE(file.err.find("out.pdf: "), std::string::npos) << file.err;
}

// A signal during an export ends the command as the signal does, and takes
// the temporary file with it; the file the user keeps is as it was.
TEST_F(CliOutput, SignalsRemoveTheTemporaryFile) {
  const std::vector<std::string> arguments = Arguments({"-q", "-o", "@keep.pdf", "@big.emf"});
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Default dispositions, as a shell gives a command it runs.
      for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    // Wait for the temporary file, then interrupt.
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!seen && std::chrono::steady_clock::now() < deadline) {
      for (const auto& entry : fs::directory_iterator(dir_))
        seen = seen || entry.path().filename().string().rfind(".keep.pdf.", 0) == 0;
      if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(seen);
    ::kill(pid, signal);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << "status " << status << ": the export ended before the signal; make the input longer";
    EXPECT_EQ(zq::test::ReadFileBytes(dir_ + "/keep.pdf"), std::string(kKept));
    EXPECT_EQ(Leftovers("keep.pdf"), std::vector<std::string>{});
  }
}

TEST_F(CliOutput, QuietPrintsNothingOnSuccessAndTheErrorOnFailure) {
  auto run = Run({"-q", "-o", "@out.pdf", "@page.emf"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out + run.err, "");
  run = Run({"-q", "-o", "@out.pdf", "@broken.emf"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("broken.emf"), std::string::npos);
}

TEST_F(CliOutput, DefaultPermissionsGrantEverythingAndNamesRestrict) {
  auto run = Run({"--owner-password", "owner", "--user-password", "u", "-o", "@all.pdf", "@page.emf"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto shown = zq::test::RunTool({"qpdf", "--show-encryption", "--password=u", dir_ + "/all.pdf"});
  EXPECT_NE(shown.out.find("print high resolution: allowed"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("modify other: allowed"), std::string::npos) << shown.out;

  run = Run({"--owner-password", "owner", "--permissions", "print,copy", "-o", "@some.pdf", "@page.emf"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  shown = zq::test::RunTool({"qpdf", "--show-encryption", dir_ + "/some.pdf"});
  EXPECT_NE(shown.out.find("print low resolution: allowed"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("extract for any purpose: allowed"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("print high resolution: not allowed"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("modify other: not allowed"), std::string::npos) << shown.out;
}

TEST_F(CliOutput, VersionAndHelp) {
  auto run = Run({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(^zq-export \(zq_pdf\) \d+\.\d+\.\d+\.\d+\n$)"))) << run.out;
  run = Run({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* part : {"--tsa-required", "--sign-field-tsa", "Exit codes: 0 done, 1", "15 no time stamp"})
    EXPECT_NE(run.out.find(part), std::string::npos) << part;
}

// The README shows --help as it stands, and the manual page has every option.
TEST_F(CliOutput, ReadmeAndManualPageMatchTheHelp) {
  const auto run = Run({"--help"});
  ASSERT_EQ(run.exitCode, 0);
  const std::string root = std::string(ZQ_FIXTURES_DIR) + "/../../";
  EXPECT_NE(zq::test::ReadFileBytes(root + "README.md").find(run.out), std::string::npos)
      << "the README's CLI section differs from zq-export --help";
  std::string manual = zq::test::ReadFileBytes(root + "host/zq-export.1");
  manual = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
  const std::regex option(R"((^|[ ,])(--?[a-z][a-z-]*))");
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), option); it != std::sregex_iterator(); ++it)
    EXPECT_NE(manual.find((*it)[2].str()), std::string::npos) << (*it)[2].str() << " is not in the manual page";
}

// A metafile without host comments is one page holding it as a picture.
// Until pictures are converted the export fails, and says why.
TEST_F(CliOutput, ForeignMetafileIsAPicturePage) {
  const auto run = Run({"-o", "@picture.pdf", "@drawing.emf"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(page_test::MediaBoxes(dir_ + "/picture.pdf", 1), std::vector<std::string>{"0.00 0.00 144.00 72.00"});
}

}  // namespace
