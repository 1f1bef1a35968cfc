// The command-line host turns page metafiles into one PDF: a directory of
// them in name order, or several files, through the page callback.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/page_export.h"

namespace {

using zq::host::EmfBuilder;
namespace rop = zq::host::rop;

class PageCli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(ZQ_TEST_OUTPUT_DIR) + "/page-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // A one-page metafile of the given width (in points) at `name`.
  std::string WritePage(const std::string& name, int32_t widthPoints) {
    EmfBuilder emf;
    emf.PageStart(0, 0, widthPoints * 20, 4000).BitBlt({0, 0, 400, 400}, rop::kBlackness).PageEnd();
    const auto bits = emf.Finish();
    const std::string path = directory_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bits.data()),
                                                static_cast<std::streamsize>(bits.size()));
    return path;
  }

  zq::test::ToolResult Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ZQ_EXPORT_CLI);
    return zq::test::RunTool(arguments);
  }

  std::string directory_;
};

TEST_F(PageCli, DirectoryOfPageMetafilesInNameOrder) {
  const std::string pages = directory_ + "/pages";
  std::filesystem::create_directory(pages);
  directory_ = pages;  // written into the pages folder
  WritePage("p02.emf", 200);
  WritePage("p10.EMF", 300);
  WritePage("p01.emf", 100);
  std::ofstream(pages + "/notes.txt") << "not a metafile";
  directory_ = std::filesystem::path(pages).parent_path().string();
  const std::string output = directory_ + "/out.pdf";

  const auto run = Run({"-o", output, pages});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string pdf = zq::test::ReadFileBytes(output);
  // The size line alone: no progress when stderr is not a terminal.
  EXPECT_EQ(run.err, output + ": " + std::to_string(pdf.size()) + " bytes\n");
  page_test::ExpectSound(pdf, "page-cli");
  EXPECT_EQ(page_test::MediaBoxes(output, 3), (std::vector<std::string>{"0.00 0.00 100.00 200.00",
                                                                         "0.00 0.00 200.00 200.00",
                                                                         "0.00 0.00 300.00 200.00"}));
}

TEST_F(PageCli, ProgressIsShownOnATerminal) {
  WritePage("a.emf", 100);
  WritePage("b.emf", 100);
  const std::string output = directory_ + "/out.pdf";
  // script(1) runs the command on a terminal of its own and copies what
  // the terminal shows to its standard output.
  const std::string command = std::string(ZQ_EXPORT_CLI) + " -o " + output + " " + directory_;
  const auto run = zq::test::RunTool({"script", "-q", "-e", "-c", command, "/dev/null"});
  if (run.exitCode == 127) GTEST_SKIP() << "script(1) is not available";
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("page 1, metafile 1 of 2"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("page 2, metafile 2 of 2"), std::string::npos) << run.out;
}

TEST_F(PageCli, SeveralFilesGoThroughTheCallback) {
  const std::string first = WritePage("a.emf", 150);
  const std::string second = WritePage("b.emf", 250);
  const std::string output = directory_ + "/out.pdf";
  const auto run = Run({"-o", output, second, first});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(page_test::MediaBoxes(output, 2),
            (std::vector<std::string>{"0.00 0.00 250.00 200.00", "0.00 0.00 150.00 200.00"}));
}

TEST_F(PageCli, UnreadablePageFailsTheExport) {
  const std::string first = WritePage("a.emf", 150);
  const std::string broken = directory_ + "/broken.emf";
  std::ofstream(broken) << "not a metafile";
  const std::string output = directory_ + "/out.pdf";
  const auto run = Run({"-o", output, first, broken});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("broken.emf"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(output));  // no document without its last page
}

TEST_F(PageCli, DirectoryWithoutMetafiles) {
  const auto run = Run({"-o", directory_ + "/out.pdf", directory_});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("no .emf files"), std::string::npos) << run.err;
}

}  // namespace
