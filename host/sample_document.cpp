#include "host/sample_document.h"

#include <vector>

#include "host/emf_builder.h"

namespace zq::host {
namespace {

constexpr uint32_t kSolid = 0;
constexpr uint32_t kRgnCopy = 5;
constexpr uint32_t kLightGrayBrush = 1;  // stock objects
constexpr uint32_t kGrayBrush = 2;

constexpr uint32_t kNavy = 0x804000;
constexpr uint32_t kOrange = 0x0080FF;
constexpr uint32_t kTeal = 0x808000;
constexpr uint32_t kRed = 0x2020C0;

// A filled box in the colour of a brush made for it, inside a saved state
// so that the selection does not outlive the box.
void ColourBox(EmfBuilder& emf, uint32_t handle, COLORREF colour, const RECT& box) {
  emf.SaveDc().CreateBrush(handle, kSolid, colour).SelectObject(handle);
  emf.BitBlt(box, rop::kPatCopy);
  emf.RestoreDc().DeleteObject(handle);
}

// A frame: a black area with the inside excluded, undone by a region reset.
void Frame(EmfBuilder& emf, const RECT& outer, int32_t width) {
  emf.SaveDc();
  emf.ExcludeClipRect({outer.left + width, outer.top + width, outer.right - width, outer.bottom - width});
  emf.BitBlt(outer, rop::kBlackness);
  emf.SelectClipRegion(kRgnCopy);
  emf.RestoreDc();
}

// Half of the pattern's pixels set: the fill shows at half strength.
Dib HalfPattern() {
  Bytes bits;
  for (int row = 0; row < 8; ++row) {
    const uint8_t line = row % 2 ? 0xAA : 0x55;
    bits.insert(bits.end(), {line, 0, 0, 0});
  }
  return MakeDib(8, 8, 1, std::vector<uint32_t>{0x000000, 0xFFFFFF}, bits);
}

void FirstPage(EmfBuilder& emf) {
  emf.PageStart(0, 0, 0, 0);  // the document's page size
  ColourBox(emf, 1, kNavy, {0, 0, 11906, 1440});  // the heading band
  emf.SaveDc().SelectStockObject(kLightGrayBrush).BitBlt({0, 1440, 1440, 16837}, rop::kPatCopy).RestoreDc();
  ColourBox(emf, 1, kOrange, {2160, 2160, 6480, 5040});
  ColourBox(emf, 1, kTeal, {7200, 2160, 11160, 5040});
  Frame(emf, {2160, 5760, 11160, 10080}, 100);
  // A translucent red band across the frame.
  emf.CreateBrush(2, kSolid, kRed).SelectObject(2).CreateDibPatternBrush(3, HalfPattern()).SelectObject(3);
  emf.BitBlt({1800, 7560, 11520, 8280}, rop::kDestAndPattern, RECT{1800, 7560, 11520, 8280});
  emf.SelectStockObject(4).DeleteObject(2).DeleteObject(3);
  emf.PageEnd();
}

void SecondPage(EmfBuilder& emf) {
  emf.PageStart(0, 0, kLetterWidth, kLetterHeight);
  // A bar chart: one saved state per bar.
  const COLORREF colours[] = {kNavy, kOrange, kTeal, kRed, 0x408040};
  for (int i = 0; i < 5; ++i) {
    const int32_t left = 1440 + i * 1900;
    ColourBox(emf, 1, colours[i], {left, 12960 - 1800 * (i + 1), left + 1440, 12960});
  }
  emf.BitBlt({1080, 12960, 11160, 13000}, rop::kBlackness);  // the axis
  emf.PageEnd();
}

void ThirdPage(EmfBuilder& emf) {
  emf.PageStart(0, 0, 16837, 11906);
  // A checkerboard of 1-inch squares, with a window of the background left
  // open in its middle.
  emf.SaveDc().ExcludeClipRect({5760, 4320, 10080, 7200});
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < 10; ++column) {
      const RECT square{1440 + column * 1440, 1440 + row * 1440, 2880 + column * 1440, 2880 + row * 1440};
      emf.BitBlt(square, (row + column) % 2 ? rop::kWhiteness : rop::kBlackness);
    }
  }
  emf.RestoreDc();
  emf.SaveDc().SelectStockObject(kGrayBrush).BitBlt({6480, 5040, 9360, 6480}, rop::kPatCopy).RestoreDc();
  emf.PageEnd();
}

}  // namespace

Bytes BuildSampleDocument() {
  EmfBuilder emf;
  FirstPage(emf);
  SecondPage(emf);
  ThirdPage(emf);
  return emf.Finish();
}

}  // namespace zq::host
