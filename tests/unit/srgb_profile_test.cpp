#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "data/srgb_profile.h"
#include "tests/support/inflate.h"
#include "tests/support/tools.h"

namespace {

std::string Profile() {
  const auto* bytes = reinterpret_cast<const char*>(SrgbProfileCompressed());
  return zq::test::Inflate(std::string_view(bytes, SrgbProfileCompressedSize())).value_or("");
}

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 | static_cast<uint8_t>(bytes[at + 3]);
}

TEST(SrgbProfile, HeaderAndTags) {
  const std::string icc = Profile();
  ASSERT_EQ(icc.size(), SrgbProfileSize());
  EXPECT_EQ(BigEndian32(icc, 0), icc.size());
  EXPECT_EQ(BigEndian32(icc, 8), 0x02100000u);  // version 2.1
  EXPECT_EQ(icc.substr(12, 12), "mntrRGB XYZ ");
  EXPECT_EQ(icc.substr(36, 4), "acsp");
  EXPECT_EQ(BigEndian32(icc, 64), 1u);  // relative colorimetric
  const uint32_t tags = BigEndian32(icc, 128);
  ASSERT_EQ(tags, 16u);
  std::string signatures;
  for (uint32_t i = 0; i < tags; ++i) {
    const size_t entry = 132 + 12 * i;
    signatures += icc.substr(entry, 4) + " ";
    // Every element lies inside the profile.
    EXPECT_LE(uint64_t{BigEndian32(icc, entry + 4)} + BigEndian32(icc, entry + 8), icc.size());
  }
  EXPECT_EQ(signatures, "desc bXYZ bTRC dmdd gXYZ gTRC lumi meas bkpt rXYZ rTRC tech vued wtpt cprt chad ");
  EXPECT_NE(icc.find("sRGB IEC61966-2-1 noBPC"), std::string::npos);
  // The three tone curves share one element of 1024 points.
  EXPECT_EQ(BigEndian32(icc, 132 + 12 * 2 + 4), BigEndian32(icc, 132 + 12 * 5 + 4));
  EXPECT_EQ(BigEndian32(icc, 132 + 12 * 2 + 4), BigEndian32(icc, 132 + 12 * 10 + 4));
  EXPECT_EQ(BigEndian32(icc, BigEndian32(icc, 132 + 12 * 2 + 4) + 8), 1024u);
}

// An independent colour engine reads the profile: device white is the
// connection-space white and the primaries land on the sRGB values
// (CIELAB under D50).
TEST(SrgbProfile, ColourEngineSeesSrgb) {
  const std::string path = zq::test::WriteOutputFile("srgb", Profile(), ".icc");
  const zq::test::ToolResult run = zq::test::RunTool(
      {"sh", "-c", "printf '255 255 255\\n255 0 0\\n0 255 0\\n0 0 255\\n' | transicc -n -i \"$0\" -o '*Lab'", path});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<double> values;
  const std::regex number("-?\\d+\\.\\d+");
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), number); it != std::sregex_iterator(); ++it)
    values.push_back(std::stod(it->str()));
  const double expected[] = {100, 0, 0, 54.29, 80.81, 69.89, 87.82, -79.27, 80.99, 29.57, 68.29, -112.03};
  ASSERT_EQ(values.size(), std::size(expected)) << run.out;
  for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], expected[i], 0.05) << i;
}

// The committed table is what its generator makes.
TEST(SrgbProfile, TableMatchesItsGenerator) {
  // The fixtures live in tests/fixtures of the source tree.
  const std::string source =
      (std::filesystem::path(ZQ_FIXTURES_DIR).parent_path().parent_path() / "src" / "data").string() + "/";
  const std::string generated = zq::test::UniqueOutputPath("srgb_profile", ".cpp");
  const zq::test::ToolResult run =
      zq::test::RunTool({"/usr/bin/python3", source + "generate_srgb_profile.py", generated});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(zq::test::ReadFileBytes(generated), zq::test::ReadFileBytes(source + "srgb_profile.cpp"));
}

}  // namespace
