// Named destinations: where a destination comment lands in the page frame,
// and the exact bytes of its object and of the /Dests tree.
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/page_player.h"

namespace {

using zq::host::EmfBuilder;

// Expected values are in twips from the lower left corner of the page box: x loses the box's left
// edge, y is measured up from the bottom, and both are held within the box. For the offset box,
// 2880 - 1440 gives 1440, and 1720 - 720 = 1000 from the top gives 16837 - 1000 = 15837.
TEST(NamedDestinations, ClampedInThePageBox) {
  struct Case {
    const char* name;
    RECT box;
    int32_t x, y;
    int32_t expectedX, expectedY;
  } cases[] = {
      {"Inside", {0, 0, 11906, 16837}, 1440, 2000, 1440, 14837},
      {"LeftOfThePage", {0, 0, 11906, 16837}, -500, 2000, 0, 14837},
      {"BelowThePage", {0, 0, 11906, 16837}, 1440, 20000, 1440, 0},
      {"AboveAndRight", {0, 0, 11906, 16837}, 30000, -20, 11906, 16837},
      {"BoxAwayFromTheOrigin", {1440, 720, 13346, 17557}, 2880, 1720, 1440, 15837},
      {"LeftOfAnOffsetBox", {1440, 720, 13346, 17557}, 100, 100, 0, 16837},
      {"BelowAnOffsetBox", {1440, 720, 13346, 17557}, 20000, 17600, 11906, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder emf;
    emf.PageStart(c.box).Destination(c.x, c.y, u"Here");
    PagePlayer player(emf);
    player.PlayAll();
    const DestinationMap& map = player.e().links_.destinations;
    ASSERT_EQ(map.size(), 1u);
    const NamedDestination& destination = map.begin()->second;
    EXPECT_EQ(destination.pageObject, player.e().pages().back().pageObject);
    EXPECT_EQ(destination.x, c.expectedX);
    EXPECT_EQ(destination.y, c.expectedY);
  }
}

TEST(NamedDestinations, ObjectAndTreeBytes) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 0, 0).Destination(1450, 2010, u"Top").PageEnd();
  PagePlayer player(emf);
  player.PlayAll();
  const uint32_t page = player.e().pages().front().pageObject;
  const std::string pdf = player.Finish();
  // Whole points are written: 1450 twips are 72.5 points and appear as 72. The empty page box does
  // not give a zero height, since y would then be clamped to 0 rather than 741.
  const std::string destination = "<<\n/D [" + std::to_string(page) + " 0 R /XYZ 72 741 null]\n>>\nendobj\n";
  const size_t at = pdf.find(destination);
  ASSERT_NE(at, std::string::npos) << pdf;
  // The search starts before the line feed that precedes "<<", so it finds the start of the "N 0
  // obj" line, from which the object number is read.
  const size_t objectStart = pdf.rfind("\n", at - 2) + 1;
  const std::string number = pdf.substr(objectStart, pdf.find(' ', objectStart) - objectStart);
  // The explicit length of 20 carries the zero bytes of the UTF-16 name: 12 characters up to the
  // parenthesis, 2 for the byte order mark and 6 for "Top".
  const std::string tree = std::string("<<\n/Names [(\xFE\xFF\0T\0o\0p", 20) + ") " + number + " 0 R]\n>>\n";
  EXPECT_NE(pdf.find(tree, at), std::string::npos);
  EXPECT_NE(pdf.find("/Dests "), std::string::npos);
}

}  // namespace
