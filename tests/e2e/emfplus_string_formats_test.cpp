// The string-format object of an EMF+ string reaches the layout as the
// record holds it: a value outside an enumeration is refused by its setter
// and the format keeps its default, never folded onto a valid value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/picture_export.h"
#include "tests/support/emfplus_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Data = zq::test::EmfPlusData;

void Comment(zq::host::EmfBuilder& emf, const Bytes& records) { emf.GdiComment(zq::test::EmfPlusComment(records)); }

void Add(Bytes& out, uint16_t type, uint16_t flags, const Data& data) {
  const Bytes record = zq::test::EmfPlusRecordBytes(type, flags, data);
  out.insert(out.end(), record.begin(), record.end());
}

// The inflated form content of a picture drawing "Wide" in a 3000 x 2000
// twip box with the given alignment and line alignment.
std::string StringContent(uint32_t align, uint32_t lineAlign, const std::string& stem) {
  Bytes records;
  Add(records, 0x4001, 0, Data().U32(0xDBC01002).U32(0).U32(96).U32(96));
  const std::u16string family = u"Liberation Sans";
  Data font;
  font.U32(0xDBC01002).F(240).U32(2).I32(0).U32(0).U32(static_cast<uint32_t>(family.size()));
  for (char16_t c : family) font.U16(c);
  Add(records, 0x4008, 0x0600 | 1, font);
  Data format;
  format.U32(0xDBC01002).U32(0).U32(0).U32(align).U32(lineAlign).U32(0).U32(0).F(0).I32(0).F(0).F(0).F(0);
  format.U32(0).I32(0).I32(0);
  Add(records, 0x4008, 0x0700 | 2, format);
  Data text;
  text.U32(0xFF000000).U32(2).U32(4).Rect(100, 100, 3000, 2000).U16('W').U16('i').U16('d').U16('e');
  Add(records, 0x401C, 0x8000 | 1, text);
  const picture_test::ExportedPictures exported =
      picture_test::ExportPicture({0, 0, 4000, 4000}, [&](zq::host::EmfBuilder& emf) { Comment(emf, records); }, stem);
  EXPECT_EQ(exported.forms.size(), 1u);
  return exported.forms.empty() ? std::string() : exported.forms[0].content;
}

TEST(EmfPlusStringFormats, ValuesOutsideTheirEnumerationsKeepTheDefaults) {
  const std::string near = StringContent(0, 0, "format-near");
  const std::string centre = StringContent(1, 0, "format-centre");
  const std::string lineCentre = StringContent(0, 1, "format-line-centre");
  ASSERT_NE(near, centre);
  ASSERT_NE(near, lineCentre);
  struct Case {
    const char* label;
    uint32_t align, lineAlign;
  };
  // Each folds onto "centre" under a two-bit mask.
  const Case cases[] = {
      {"alignment 5", 5, 0},
      {"alignment 0x101", 0x101, 0},
      {"line alignment 5", 0, 5},
      {"line alignment 0xFFFFFFFD", 0, 0xFFFFFFFD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(StringContent(c.align, c.lineAlign, "format-refused"), near);
  }
}

}  // namespace
