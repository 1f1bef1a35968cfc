// The command's inputs when memory runs out: the message says so, with the
// filter's status for it, and names the input, whether the one metafile is
// loaded or the page callback asks for the next.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host/cli/options.h"
#include "host/cli/page_inputs.h"
#include "host/emf_builder.h"
#include "platform/testing.h"

namespace {

class CliInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    zq::host::EmfBuilder page;
    page.PageStart(0, 0, 4000, 4000).BitBlt({0, 0, 400, 400}, zq::host::rop::kBlackness).PageEnd();
    page_ = Write("cli-inputs-page.emf", page.Finish());
    zq::host::EmfBuilder drawing;  // no host comments: it goes in as a picture page
    drawing.SetFrame({0, 0, 2540, 2540}).BitBlt({0, 0, 100, 100}, zq::host::rop::kBlackness);
    drawing_ = Write("cli-inputs-drawing.emf", drawing.Finish());
  }
  void TearDown() override { ZqTestClearFaults(); }

  // Named after the test too: ctest runs the tests of this file side by side.
  static std::string Write(const std::string& name, const zq::host::Bytes& bits) {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string path = std::string(ZQ_TEST_OUTPUT_DIR) + "/" + test + "-" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
    return path;
  }

  std::string page_;
  std::string drawing_;
};

constexpr const char* kOutOfMemory = ": out of memory (status 3); export fewer pages at a time or free some memory";

// A page metafile is read into its handle by the platform; a drawing's
// picture page is made by the command and handed over as bytes.
TEST_F(CliInputs, NoMemoryForTheHandleIsOutOfMemory) {
  const struct {
    const std::string& path;
    const char* call;
  } cases[] = {{page_, "GetEnhMetaFileW"}, {drawing_, "SetEnhMetaFileBits"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    zq::cli::PageInputs inputs({c.path});
    ASSERT_TRUE(inputs.Load(0));  // the same input loads while memory lasts
    ZqTestFailCall(c.call, 0);
    try {
      inputs.Load(0);
      ADD_FAILURE() << "loaded without memory";
    } catch (const zq::cli::CliError& e) {
      EXPECT_EQ(e.what(), c.path + kOutOfMemory);
      EXPECT_EQ(e.exitCode, zq::cli::kExitFailed);
    }
    ZqTestClearFaults();
  }
}

TEST_F(CliInputs, TheCallbackKeepsTheReasonForAfterTheExport) {
  zq::cli::PageInputs inputs({page_, page_});
  void* first = zq::cli::PageInputs::Next(1, &inputs);
  ASSERT_NE(first, nullptr);
  zq::host::MetafileHandle owned(static_cast<HENHMETAFILE>(first));
  ZqTestFailCall("GetEnhMetaFileW", 0);
  EXPECT_EQ(zq::cli::PageInputs::Next(2, &inputs), nullptr);
  EXPECT_EQ(inputs.error(), page_ + kOutOfMemory);
}

// A comment record too short for any data is another program's, not a
// host comment: the page loads.
TEST_F(CliInputs, ACommentWithoutDataIsNotAHostComment) {
  zq::host::EmfBuilder page;
  page.PageStart(0, 0, 4000, 4000).Record(emr::kGdiComment).PageEnd();
  const std::string path = Write("cli-inputs-bare-comment.emf", page.Finish());
  zq::cli::PageInputs inputs({path});
  EXPECT_TRUE(inputs.Load(0));
}

}  // namespace
