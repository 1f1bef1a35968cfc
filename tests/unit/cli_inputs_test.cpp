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
    path_ = std::string(ZQ_TEST_OUTPUT_DIR) + "/cli-inputs-page.emf";
    zq::host::EmfBuilder page;
    page.PageStart(0, 0, 4000, 4000).BitBlt({0, 0, 400, 400}, zq::host::rop::kBlackness).PageEnd();
    const zq::host::Bytes bits = page.Finish();
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
  }
  void TearDown() override { ZqTestClearFaults(); }

  std::string path_;
};

constexpr const char* kOutOfMemory = ": out of memory (status 3); export fewer pages at a time or free some memory";

TEST_F(CliInputs, NoMemoryForTheHandleIsOutOfMemory) {
  zq::cli::PageInputs inputs({path_});
  ASSERT_TRUE(inputs.Load(0));  // the same input loads while memory lasts
  ZqTestFailCall("SetEnhMetaFileBits", 0);
  try {
    inputs.Load(0);
    FAIL() << "loaded without memory";
  } catch (const zq::cli::CliError& e) {
    EXPECT_EQ(e.what(), path_ + kOutOfMemory);
    EXPECT_EQ(e.exitCode, zq::cli::kExitFailed);
  }
}

TEST_F(CliInputs, TheCallbackKeepsTheReasonForAfterTheExport) {
  zq::cli::PageInputs inputs({path_, path_});
  void* first = zq::cli::PageInputs::Next(1, &inputs);
  ASSERT_NE(first, nullptr);
  zq::host::MetafileHandle owned(static_cast<HENHMETAFILE>(first));
  ZqTestFailCall("SetEnhMetaFileBits", 0);
  EXPECT_EQ(zq::cli::PageInputs::Next(2, &inputs), nullptr);
  EXPECT_EQ(inputs.error(), path_ + kOutOfMemory);
}

}  // namespace
