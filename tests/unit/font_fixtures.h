// Shared by the font tests: the private fontconfig configuration (set before
// main, so before the first font call of the binary), paths of the fixture
// fonts, logical fonts and owners of the contexts and fonts the tests make,
// and values read independently with fontTools.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "host/private_font_config.h"
#include "platform/fonts.h"
#include "platform/gdi.h"
#include "tests/support/tools.h"

namespace zq::test {

// The private fontconfig configuration with the fixture fonts.
inline bool UseFixtureFontConfig() {
  static const bool set =
      zq::host::UsePrivateFontConfig(ZQ_FIXTURES_DIR "/fonts.conf", ZQ_FIXTURES_DIR "/fonts", ZQ_TEST_OUTPUT_DIR);
  return set;
}
[[maybe_unused]] inline const bool kFixtureFontConfig = UseFixtureFontConfig();

// Test names of parameterised cases from their `label` member.
struct CaseLabel {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    return param.param.label;
  }
};

inline std::string FixtureFont(const std::string& name) { return ZQ_FIXTURES_DIR "/fonts/" + name; }

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline LOGFONTW MakeLogFont(const std::u16string& face, LONG height = -1000, LONG weight = FW_NORMAL,
                            bool italic = false, BYTE charset = DEFAULT_CHARSET, BYTE pitchAndFamily = 0) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfItalic = italic ? 1 : 0;
  font.lfCharSet = charset;
  font.lfPitchAndFamily = pitchAndFamily;
  for (size_t i = 0; i < face.size() && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
  return font;
}

// The tag of GetFontData: the four bytes of the file as a little-endian DWORD.
inline DWORD Tag(const char (&tag)[5]) {
  return static_cast<DWORD>(static_cast<uint8_t>(tag[0])) | static_cast<DWORD>(static_cast<uint8_t>(tag[1])) << 8 |
         static_cast<DWORD>(static_cast<uint8_t>(tag[2])) << 16 |
         static_cast<DWORD>(static_cast<uint8_t>(tag[3])) << 24;
}

// The screen's context with one font selected, both released at the end.
class SelectedFontDc {
 public:
  explicit SelectedFontDc(const LOGFONTW& font) : dc_(GetDC(nullptr)), font_(CreateFontIndirectW(&font)) {
    if (dc_ != nullptr && font_ != nullptr) previous_ = SelectObject(dc_, font_);
  }
  ~SelectedFontDc() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    if (font_ != nullptr) DeleteObject(font_);
    if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
  }
  SelectedFontDc(const SelectedFontDc&) = delete;
  SelectedFontDc& operator=(const SelectedFontDc&) = delete;

  bool ok() const { return dc_ != nullptr && font_ != nullptr && previous_ != nullptr; }
  HDC dc() const { return dc_; }
  HFONT font() const { return font_; }

  std::vector<uint8_t> Table(DWORD tag) const {
    const DWORD size = GetFontData(dc_, tag, 0, nullptr, 0);
    if (size == GDI_ERROR) return {};
    std::vector<uint8_t> bytes(size);
    if (size != 0 && GetFontData(dc_, tag, 0, bytes.data(), size) != size) return {};
    return bytes;
  }
  std::u16string Face() const {
    WCHAR name[LF_FACESIZE] = {};
    const int n = GetTextFaceW(dc_, LF_FACESIZE, name);
    return n > 0 ? std::u16string(name) : std::u16string();
  }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ previous_ = nullptr;
};

// Big-endian bytes of font tables built by the tests.
class BeBytes {
 public:
  BeBytes& U8(uint32_t v) { return Put(v, 1); }
  BeBytes& U16(uint32_t v) { return Put(v, 2); }
  BeBytes& U24(uint32_t v) { return Put(v, 3); }
  BeBytes& U32(uint32_t v) { return Put(v, 4); }
  BeBytes& Append(const std::vector<uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  BeBytes& Zeros(size_t n) {
    bytes_.insert(bytes_.end(), n, 0);
    return *this;
  }
  void PutU16At(size_t at, uint32_t v) {
    bytes_[at] = static_cast<uint8_t>(v >> 8);
    bytes_[at + 1] = static_cast<uint8_t>(v);
  }
  void PutU32At(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
  }
  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  BeBytes& Put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  std::vector<uint8_t> bytes_;
};

// A cmap table of (platform, encoding, subtable) in the given order.
inline std::vector<uint8_t> CmapTable(
    const std::vector<std::tuple<uint16_t, uint16_t, std::vector<uint8_t>>>& subtables) {
  BeBytes table;
  table.U16(0).U16(static_cast<uint32_t>(subtables.size()));
  uint32_t offset = 4 + 8 * static_cast<uint32_t>(subtables.size());
  for (const auto& [platform, encoding, data] : subtables) {
    table.U16(platform).U16(encoding).U32(offset);
    offset += static_cast<uint32_t>(data.size());
  }
  for (const auto& entry : subtables) table.Append(std::get<2>(entry));
  return table.bytes();
}

// Runs a fontTools snippet over a font file and answers its "key value"
// lines; the snippet sees the font as `f` and prints with `out(key, value)`.
inline std::map<std::string, long long> FontToolsValues(const std::string& path, const std::string& snippet,
                                                        int fontNumber = 0) {
  const std::string script =
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))\n"
      "def out(k, v): print(k, int(v))\n" +
      snippet;
  const ToolResult run = RunTool({"/usr/bin/python3", "-c", script, path, std::to_string(fontNumber)});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::map<std::string, long long> values;
  std::istringstream lines(run.out);
  std::string key;
  long long value = 0;
  while (lines >> key >> value) values[key] = value;
  return values;
}

}  // namespace zq::test
