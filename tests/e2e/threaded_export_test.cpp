// Compression on worker threads (ZQ_PDF_THREADS) gives the very bytes of an
// export on the caller's thread alone: pages with several content streams,
// images shared and not, a picture written as it grows, to a file and to
// memory, encrypted and signed.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/page_export.h"
#include "tests/e2e/picture_export.h"
#include "host/emf_font_records.h"
#include "platform/testing.h"
#include "tests/support/output_files.h"
#include "platform/certificates.h"
#include "tests/support/test_credentials.h"

namespace {

using zq::host::Bytes;
using zq::host::EmfBuilder;
using zq::host::SettingsBuilder;

constexpr uint32_t kPages = 5;

zq::host::Dib Picture(int32_t width, int32_t height, uint32_t seed) {
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  Bytes bits(stride * static_cast<size_t>(height));
  uint32_t noise = seed * 2654435761u + 1;
  for (size_t i = 0; i < bits.size(); ++i) {
    noise = noise * 1103515245u + 12345u;
    bits[i] = static_cast<uint8_t>((i * 7 + seed * 31 + ((noise >> 24) & 15)) & 0xFF);
  }
  return zq::host::MakeDib(width, height, 24, {}, bits);
}

// A page of many lines (more content than one stream holds), a picture of
// its own and the logo every page shares.
void DrawPage(EmfBuilder& emf, uint32_t page) {
  static const zq::host::Dib logo = Picture(48, 48, 1);
  emf.PageStart(0, 0, 0, 0);
  zq::host::LogicalFont font;
  font.face = u"Arial";
  font.height = -200;
  emf.Record(zq::host::emr::kExtCreateFontIndirectW, zq::host::FontRecordBody(1, font));
  emf.SetBkMode(1).SetTextAlign(24).SelectObject(1);
  emf.StretchDiBits({1000, 500, 1720, 1220}, zq::host::rop::kSrcCopy, logo);
  for (int32_t line = 0; line < 400; ++line) {
    const std::u16string text = u"Line " + std::u16string(1, static_cast<char16_t>(u'A' + line % 26)) +
                                u" of page " + std::u16string(1, static_cast<char16_t>(u'1' + page)) +
                                u": the quick brown fox jumps over the lazy dog";
    emf.ExtTextOutW(1000, 1500 + (line % 60) * 240, text);
  }
  emf.StretchDiBits({1000, 12000, 5000, 15000}, zq::host::rop::kSrcCopy, Picture(90, 60, page + 2));
  if (page == 1) {
    // A picture large enough to be written while it is converted, with the
    // page's streams still out.
    static const std::vector<std::vector<POINT>> lines = picture_test::ScatteredLines(16, 4000);
    emf.PictureStart({6000, 1000, 10000, 5000});
    for (const auto& polyline : lines) zq::host::PolyRecord(emf, zq::host::emr::kPolyline16, polyline);
    emf.PictureEnd();
  }
  emf.SelectStockObject(13).DeleteObject(1);
  emf.PageEnd();
}

struct Pages {
  std::vector<Bytes> metafiles;
  size_t next = 0;
  static void* Next(uint32_t, void* self) {
    auto* pages = static_cast<Pages*>(self);
    if (pages->next >= pages->metafiles.size()) return nullptr;
    const Bytes& bits = pages->metafiles[pages->next++];
    return SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data());
  }
};

// The test signer's certificate context.
class Signer {
 public:
  Signer() {
    const zq::test::TestCredentials& c = zq::test::Credentials();
    if (c.made) context_ = ZqCreateCertificateContext(c.chainPath.c_str(), c.keyPath.c_str());
  }
  ~Signer() { CertFreeCertificateContext(context_); }
  Signer(const Signer&) = delete;
  Signer& operator=(const Signer&) = delete;
  PCCERT_CONTEXT get() const { return context_; }

 private:
  PCCERT_CONTEXT context_ = nullptr;
};

struct Case {
  const char* name;
  bool toFile, callback, encrypted, signed_;
};

class ThreadedExport : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const SYSTEMTIME fixed{2026, 12, 6, 26, 10, 30, 0, 0};
    ZqTestSetFixedTime(&fixed);
  }
  void TearDown() override {
    unsetenv("ZQ_PDF_THREADS");
    ZqTestResetLibraries();
    ZqTestSetFixedTime(nullptr);
  }

  // One export with ZQ_PDF_THREADS as given (null: unset).
  page_test::Exported Run(const char* threads, PCCERT_CONTEXT signer) {
    const Case& c = GetParam();
    if (threads != nullptr)
      setenv("ZQ_PDF_THREADS", threads, 1);
    else
      unsetenv("ZQ_PDF_THREADS");
    SettingsBuilder settings = page_test::PlainSettings();
    if (c.encrypted) {
      settings.SetUserPassword(u"secret");
      // U is padded with random bytes; without them two exports can agree.
      ZqTestHideLibraryEntry("advapi32.dll", "CryptGenRandom");
    }
    if (c.signed_) settings.SetSigningCertificate(signer);
    Pages pages;
    HENHMETAFILE metafile = nullptr;
    if (c.callback) {
      for (uint32_t page = 0; page < kPages; ++page) {
        EmfBuilder emf;
        DrawPage(emf, page);
        pages.metafiles.push_back(emf.Finish());
      }
      settings.SetMetafileCallback(&Pages::Next, &pages);
    } else {
      EmfBuilder emf;
      for (uint32_t page = 0; page < kPages; ++page) DrawPage(emf, page);
      metafile = emf.ToHandle();
    }
    page_test::Exported result;
    if (c.toFile) {
      const std::string path = zq::test::UniqueOutputPath("threaded");
      const int fd = ::open(path.c_str(), O_RDWR | O_TRUNC);
      uint32_t count = 0;
      result.status = ZQ_Export(metafile, reinterpret_cast<void*>(static_cast<intptr_t>(fd)), nullptr,
                                settings.data(), &count);
      ::close(fd);
      result.pdf = zq::test::ReadFileBytes(path);
      EXPECT_EQ(count, result.pdf.size());
    } else {
      result = page_test::ExportHandle(metafile, &settings);
    }
    if (metafile != nullptr) DeleteEnhMetaFile(metafile);
    return result;
  }

  // The export in a process of its own, whose first export seeds the subset
  // tags afresh: two exports of one document then name their fonts alike.
  page_test::Exported RunAlone(const char* threads, PCCERT_CONTEXT signer) {
    const std::string path = zq::test::UniqueOutputPath("threaded-child");
    const pid_t child = fork();
    if (child == 0) {
      const page_test::Exported result = Run(threads, signer);
      std::FILE* out = std::fopen(path.c_str(), "wb");
      const bool written = out != nullptr && std::fwrite(result.pdf.data(), 1, result.pdf.size(), out) == result.pdf.size();
      if (out != nullptr) std::fclose(out);
      _exit(written ? std::min<int>(result.status, 254) : 255);
    }
    page_test::Exported result;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return result;
    result.status = static_cast<uint16_t>(WEXITSTATUS(status));
    result.pdf = zq::test::ReadFileBytes(path);
    return result;
  }
};

TEST_P(ThreadedExport, GivesTheBytesOfOneThread) {
  Signer signer;
  if (GetParam().signed_) {
    ASSERT_NE(signer.get(), nullptr);
  }
  const page_test::Exported alone = RunAlone(nullptr, signer.get());
  ASSERT_EQ(alone.status, ZQ_OK);
  if (GetParam().encrypted) {
    EXPECT_TRUE(zq::test::CheckPdf(alone.pdf).ok());
  } else {
    page_test::ExpectSound(alone.pdf, "threaded");
  }
  // Several streams of every page are out at once: the document holds more
  // content streams than pages.
  EXPECT_GT(page_test::References(alone.pdf).size(), size_t{2} * kPages);
  for (const char* threads : {"0", "1", "3"}) {
    const page_test::Exported threaded = RunAlone(threads, signer.get());
    ASSERT_EQ(threaded.status, ZQ_OK) << "ZQ_PDF_THREADS=" << threads;
    EXPECT_TRUE(threaded.pdf == alone.pdf) << "ZQ_PDF_THREADS=" << threads << ": " << threaded.pdf.size()
                                            << " bytes against " << alone.pdf.size();
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, ThreadedExport,
                         ::testing::Values(Case{"Memory", false, false, false, false},
                                           Case{"File", true, false, false, false},
                                           Case{"FileFromCallback", true, true, false, false},
                                           Case{"Encrypted", true, false, true, false},
                                           Case{"Signed", false, true, false, true},
                                           Case{"SignedToFile", true, false, false, true}),
                         [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

}  // namespace
