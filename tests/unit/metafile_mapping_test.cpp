// The mapping of a foreign metafile as a player sees it at its first
// drawing record: map modes, windows and viewports, their scaling records,
// saved and restored levels.
#include <gtest/gtest.h>

#include <functional>

#include "host/byte_writer.h"
#include "host/emf_builder.h"
#include "host/emf_picture_records.h"
#include "host/metafile_mapping.h"
#include "host/metafile_scan.h"
#include "platform/gdi.h"

namespace {

using zq::host::EmfBuilder;

constexpr uint32_t kScaleWindowExtEx = 32;

struct Case {
  const char* name;
  std::function<void(EmfBuilder&)> records;
  double scaleX, scaleY, offsetX, offsetY;
};

// A device of 4 pixels a millimetre across and 2 down.
EmfBuilder OnDevice() {
  EmfBuilder emf;
  emf.SetFrame({0, 0, 10000, 10000}).SetDevice({1000, 1000}, {250, 500});
  return emf;
}

TEST(MetafileMapping, IsTheOneInForceAtTheFirstDrawing) {
  const Case cases[] = {
      {"no records: MM_TEXT", [](EmfBuilder&) {}, 1, 1, 0, 0},
      {"MM_LOMETRIC: 0.1 mm a unit, y upwards", [](EmfBuilder& e) { e.SetMapMode(2); }, 0.4, -0.2, 0, 0},
      {"MM_TWIPS ignores extents",
       [](EmfBuilder& e) { e.SetMapMode(MM_TWIPS).SetWindowExt(1, 1).SetViewportExt(1, 1); },
       4 * 25.4 / 1440, -2 * 25.4 / 1440, 0, 0},
      {"anisotropic with origins",
       [](EmfBuilder& e) {
         e.SetMapMode(MM_ANISOTROPIC).SetWindowExt(2540, 2540).SetViewportExt(96, -96);
         e.SetWindowOrg(100, 50).SetViewportOrg(10, 20);
       },
       96.0 / 2540, -96.0 / 2540, 10 - 100 * 96.0 / 2540, 20 + 50 * 96.0 / 2540},
      {"anisotropic keeps the extents of the mode before",
       [](EmfBuilder& e) { e.SetMapMode(2).SetMapMode(MM_ANISOTROPIC).SetWindowExt(5, 5); }, 0.8, -0.4, 0, 0},
      {"a zero extent is refused",
       [](EmfBuilder& e) { e.SetMapMode(MM_ANISOTROPIC).SetWindowExt(2, 2).SetViewportExt(0, 3); }, 0.5, 0.5, 0, 0},
      {"isotropic shrinks the longer unit",
       [](EmfBuilder& e) { e.SetMapMode(MM_ISOTROPIC).SetWindowExt(100, 100).SetViewportExt(100, 100); }, 1, 0.5,
       0, 0},
      {"isotropic set again keeps its extents",
       [](EmfBuilder& e) {
         e.SetMapMode(MM_ISOTROPIC).SetWindowExt(100, 100).SetViewportExt(-100, 100).SetMapMode(MM_ISOTROPIC);
       },
       -1, 0.5, 0, 0},
      {"a scaled window",
       [](EmfBuilder& e) {
         e.SetMapMode(MM_ANISOTROPIC).SetWindowExt(100, 100).SetViewportExt(100, 100);
         zq::host::ByteWriter scale;
         scale.I32(2).I32(1).I32(1).I32(4);
         e.Record(kScaleWindowExtEx, scale.bytes());
       },
       0.5, 4, 0, 0},
      {"a restore brings the saved mapping back",
       [](EmfBuilder& e) { e.SaveDc().SetMapMode(MM_TWIPS).SetViewportOrg(5, 5).RestoreDc(-1); }, 1, 1, 0, 0},
      {"a restore by level",
       [](EmfBuilder& e) { e.SetMapMode(2).SaveDc().SaveDc().SetMapMode(MM_TEXT).RestoreDc(1); }, 0.4, -0.2, 0, 0},
      {"a restore past the saved levels changes nothing",
       [](EmfBuilder& e) { e.SaveDc().SetMapMode(2).RestoreDc(-2); }, 0.4, -0.2, 0, 0},
      {"a mapping after the first drawing is not the file's",
       [](EmfBuilder& e) {
         e.SetMapMode(2);
         zq::host::BoxRecord(e, emr::kRectangle, {0, 0, 10, 10});
         e.SetMapMode(MM_TEXT);
       },
       0.4, -0.2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder emf = OnDevice();
    c.records(emf);
    const zq::host::Bytes bits = emf.Finish();
    const zq::host::LogicalToDevice m = zq::host::ReadFileMapping(bits, zq::host::ScanMetafile(bits));
    EXPECT_NEAR(m.scaleX, c.scaleX, 1e-9);
    EXPECT_NEAR(m.scaleY, c.scaleY, 1e-9);
    EXPECT_NEAR(m.offsetX, c.offsetX, 1e-9);
    EXPECT_NEAR(m.offsetY, c.offsetY, 1e-9);
  }
}

}  // namespace
