// The page content writers: fill colours, filled rectangles, the page
// prologue, text objects and the form field's buffer.
#include <gtest/gtest.h>

#include "tests/unit/page_player.h"

namespace {

using zq::host::EmfBuilder;
using zq::host::SettingsBuilder;
namespace rop = zq::host::rop;

TEST(PageContent, FillColourIsWrittenOnceUntilARestoreForgetsIt) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 12000, 16000);
  emf.BitBlt({0, 0, 200, 200}, rop::kBlackness).BitBlt({200, 0, 400, 200}, rop::kBlackness);
  emf.SaveDc().RestoreDc();
  emf.BitBlt({0, 200, 200, 400}, rop::kBlackness);
  PagePlayer player(emf);
  player.PlayAll();
  EXPECT_EQ(player.Drawn(),
            "0 0 0 scn\n0 790 10 10 re\nf\n10 790 10 10 re\nf\n"
            "q\nQ\n"
            "0 0 0 scn\n0 780 10 10 re\nf\n");
}

TEST(PageContent, BackgroundFillsThePageClipInThePrologue) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 11906, 16560);
  SettingsBuilder settings;
  settings.SetBackground(0xFF0000);
  PagePlayer player(emf, &settings);
  player.PlayAll();
  EXPECT_EQ(player.Content(), "/GS1 gs\n/CS1 cs\n0 0 1 scn\n0 0 595.3 828 re\nf\n");
}

TEST(PageContent, PrologueReopensCarriedLevelsAndFlushesWhenTheyAreDeep) {
  // One metafile for the document: the saved levels of a page stay open
  // into the next, and deep nesting must not run past the buffer.
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000);
  for (int i = 0; i < 9000; ++i) emf.SaveDc();
  emf.PageEnd();
  emf.PageStart(0, 0, 2000, 2000);
  PagePlayer player(emf);
  player.PlayAll();
  const PageRecord& second = player.e().pages().back();
  EXPECT_EQ(second.contents.size(), 1u);  // the prologue's first 15000 bytes
  std::string expected;
  for (int i = 0; i < 9000 - 7492; ++i) expected += "q\n";
  EXPECT_EQ(player.Content(), expected);
}

TEST(PageContent, ItalicAndBoldTextObject) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 11906, 16560).SetTextColor(0x000000);
  PagePlayer player(emf);
  player.PlayAll();
  const std::string before = player.Content();
  player.e().BeginTextObject(3, 240, 1440, 2160, 1 | 2);
  const std::string begin =
      "BT\n/F3 12 Tf\n1 0 0.342 1 72 720 Tm\n2 Tr\n/CS1 CS 0 0 0 SCN\n0 J 0 j 0.1 w 10 M []0 d\n[";
  EXPECT_EQ(player.Content().substr(before.size()), begin);
  player.e().OpenTextString();
  player.e().OpenTextString();
  player.e().CloseTextString();
  player.e().EndTextObject();
  EXPECT_EQ(player.Content().substr(before.size() + begin.size()), "()] TJ\n0 Tr\nET\n");
  EXPECT_EQ(player.e().flags() & (ExporterFlags::kTextObjectOpen | ExporterFlags::kTextStringOpen), 0u);
}

TEST(PageContent, ScaledTextObjectResetsTheScaling) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000);
  PagePlayer player(emf);
  player.PlayAll();
  player.engine().horizontalScaling = 80;
  player.e().BeginTextObject(1, 200, 0, 2000, 4);
  player.e().BeginTextObject(2, 400, 0, 0, 0);  // already open: nothing
  player.e().EndTextObject();
  EXPECT_EQ(player.Drawn(), "BT\n/F1 10 Tf\n0 0 Td\n80 Tz\n[] TJ\n100 Tz\nET\n");
}

TEST(PageContent, FieldBufferGrowsAndForgetsTheFillColourBothWays) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000).BitBlt({0, 0, 20, 20}, rop::kBlackness);
  PagePlayer player(emf);
  player.PlayAll();
  PdfExporter& e = player.e();
  const std::string page = player.Content();
  uint8_t* saved = e.SwitchToFieldContent();
  // Far more than one page buffer: the field's grows instead of flushing.
  for (int i = 0; i < 2000; ++i) {
    e.SetFillColour(i % 2 ? 0xFFFFFF : 0x000000);
    e.FillRectangle({0, 0, 20, 20}, false);
  }
  EXPECT_GT(player.Content().size(), 30000u);
  EXPECT_EQ(player.Content().substr(0, 10), "0 0 0 scn\n");  // not taken for the page's black
  e.SetFillColour(0x000000);
  e.ReturnToPageContent(saved);
  EXPECT_EQ(player.Content(), page);
  EXPECT_TRUE(e.CurrentPage()->contents.empty());
  e.SetFillColour(0x000000);  // the field's black never reached the page
  EXPECT_EQ(player.Content(), page + "0 0 0 scn\n");
}

TEST(PageContent, PageWithoutOperatorsStillGetsAContentStream) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 0, 0).PageEnd();
  PagePlayer player(emf);
  player.PlayAll();
  ASSERT_EQ(player.e().pages().size(), 1u);
  EXPECT_EQ(player.e().pages()[0].contents.size(), 1u);
}

}  // namespace
