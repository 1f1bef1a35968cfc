// Bitmaps inside pictures through ZQ_Export: every depth, bottom-up and
// top-down, the three bitmap records, mask pairs as soft masks and the
// raster fills, judged by pdfimages and by pixels against cairo.
#include <gtest/gtest.h>

#include "host/picture_records.h"
#include "tests/e2e/picture_render.h"

namespace {

using page_test::ListImages;
using page_test::Listed;
using picture_test::ExportPicture;
using picture_test::kWholePage;
using picture_test::Reference;
using zq::host::Bytes;
using zq::host::Dib;
using zq::host::EmfBuilder;
using zq::host::MakeDib;
namespace rop = zq::host::rop;

// Eight colours (COLORREF, red in the low byte): black, red, green, yellow,
// blue, magenta, cyan, white.
uint32_t Colour(uint32_t i) {
  return (i & 1 ? 0x0000FFu : 0) | (i & 2 ? 0x00FF00u : 0) | (i & 4 ? 0xFF0000u : 0);
}

// The colour index of bitmap pixel (column, row from the top) of the 4 × 4
// test bitmaps; a 1-bit bitmap has a checkerboard of two.
uint32_t IndexAt(uint16_t depth, int column, int row) {
  return depth == 1 ? static_cast<uint32_t>((column + row) % 2) : static_cast<uint32_t>(row * 4 + column) % 8;
}

// A 4 × 4 bitmap of the depth (topDown: a negative height) whose pixels
// have the colours of IndexAt.
Dib TestBitmap(uint16_t depth, bool topDown) {
  const int size = 4;
  const size_t stride = (static_cast<size_t>(size) * depth + 31) / 32 * 4;
  Bytes bits(stride * size, 0);
  for (int row = 0; row < size; ++row) {
    const int stored = topDown ? row : size - 1 - row;
    uint8_t* line = bits.data() + static_cast<size_t>(stored) * stride;
    for (int column = 0; column < size; ++column) {
      const uint32_t index = IndexAt(depth, column, row);
      const uint32_t c = Colour(depth == 1 ? index * 7 : index);  // black and white for 1 bit
      const uint8_t red = c & 0xFF, green = c >> 8 & 0xFF, blue = c >> 16 & 0xFF;
      switch (depth) {
        case 1: line[0] = static_cast<uint8_t>(line[0] | index << (7 - column)); break;
        case 4: line[column / 2] = static_cast<uint8_t>(line[column / 2] | index << (column % 2 ? 0 : 4)); break;
        case 8: line[column] = static_cast<uint8_t>(index); break;
        case 16: {
          const uint16_t word = static_cast<uint16_t>((red ? 31 : 0) << 10 | (green ? 31 : 0) << 5 | (blue ? 31 : 0));
          line[2 * column] = static_cast<uint8_t>(word);
          line[2 * column + 1] = static_cast<uint8_t>(word >> 8);
          break;
        }
        default: {
          const size_t at = static_cast<size_t>(column) * (depth / 8);
          line[at] = blue;
          line[at + 1] = green;
          line[at + 2] = red;
        }
      }
    }
  }
  std::vector<uint32_t> palette;
  if (depth == 1) palette = {Colour(0), Colour(7)};
  if (depth == 4 || depth == 8) {
    for (uint32_t i = 0; i < 8; ++i) palette.push_back(Colour(i));
  }
  return MakeDib(4, topDown ? -4 : 4, depth, palette, bits);
}

// The reference of a test bitmap drawn over (x, y, size) points.
void DrawTestBitmap(Reference& reference, uint16_t depth, double x, double y, double size) {
  cairo_t* cr = reference.cr();
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      const uint32_t index = IndexAt(depth, column, row);
      const uint32_t c = Colour(depth == 1 ? index * 7 : index);
      cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0, (c >> 16 & 0xFF) / 255.0);
      cairo_rectangle(cr, x + column * size / 4, y + row * size / 4, size / 4, size / 4);
      cairo_fill(cr);
    }
  }
}

constexpr RECT kDestination{800, 800, 2400, 2400};  // 40 to 120 points

TEST(PictureImages, EveryDepthAsTheSourceHasIt) {
  struct Case {
    const char* name;
    uint16_t depth;
    bool topDown;
    const char* color;  // as pdfimages lists it
    int bpc;
  } cases[] = {
      {"Mono", 1, false, "index", 1},       {"MonoTopDown", 1, true, "index", 1},
      {"Sixteen", 4, false, "index", 4},    {"Palette256", 8, false, "index", 8},
      {"Palette256TopDown", 8, true, "index", 8},
      {"HighColour", 16, false, "rgb", 8},  {"TrueColour", 24, false, "rgb", 8},
      {"TrueColourTopDown", 24, true, "rgb", 8}, {"WithAlphaByte", 32, false, "rgb", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto exported = ExportPicture(
        kWholePage, [&](EmfBuilder& e) { e.StretchDiBits(kDestination, rop::kSrcCopy, TestBitmap(c.depth, c.topDown)); },
        std::string("picture-depth-") + c.name);
    const std::vector<Listed> listed = ListImages(exported.path);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].type, "image");
    EXPECT_EQ(listed[0].width, 4);
    EXPECT_EQ(listed[0].height, 4);
    EXPECT_EQ(listed[0].color, c.color);
    EXPECT_EQ(listed[0].bpc, c.bpc);
    Reference reference;
    DrawTestBitmap(reference, c.depth, 40, 40, 80);
    picture_test::ExpectLooksLike(exported, reference, 8, 0);
  }
}

TEST(PictureImages, EveryBitmapRecordDraws) {
  const Dib bitmap = TestBitmap(24, false);
  struct Case {
    const char* name;
    std::function<void(EmfBuilder&)> draw;
  } cases[] = {
      {"BitBlt", [&](EmfBuilder& e) { zq::host::BitBltBitmap(e, kDestination, rop::kSrcCopy, bitmap); }},
      {"StretchBlt", [&](EmfBuilder& e) { e.StretchBlt(kDestination, kDestination, rop::kSrcCopy, &bitmap); }},
      // A STRETCHBLT draws whatever its raster operation.
      {"StretchBltSrcAnd", [&](EmfBuilder& e) { e.StretchBlt(kDestination, kDestination, rop::kSrcAnd, &bitmap); }},
      {"StretchDiBitsSrcAnd", [&](EmfBuilder& e) { e.StretchDiBits(kDestination, rop::kSrcAnd, bitmap); }},
      // SRCPAINT not followed by another STRETCHDIBITS is an image too.
      {"StretchDiBitsSrcPaintAlone", [&](EmfBuilder& e) { e.StretchDiBits(kDestination, rop::kSrcPaint, bitmap); }},
      // A translucent pattern brush does not reach bitmaps.
      {"AfterAPatternBrush",
       [&](EmfBuilder& e) {
         const uint32_t palette[] = {0, 0xFFFFFF};
         e.CreateDibPatternBrush(1, MakeDib(8, 8, 1, palette, Bytes(32, 0x55))).SelectObject(1);
         e.StretchDiBits(kDestination, rop::kSrcCopy, bitmap);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reference reference;
    DrawTestBitmap(reference, 24, 40, 40, 80);
    picture_test::ExpectDrawsLike(c.draw, reference, std::string("picture-record-") + c.name, 8, 0);
  }
}

// The test bitmap's pixels of `columns` across and `rows` down (indexes
// from its top-left corner, -1 for none), each a cell of `cell` points from
// (x, y).
void DrawPixels(Reference& reference, const std::vector<int>& columns, const std::vector<int>& rows, double x,
                double y, double cell) {
  cairo_t* cr = reference.cr();
  for (size_t j = 0; j < rows.size(); ++j) {
    for (size_t i = 0; i < columns.size(); ++i) {
      if (columns[i] < 0 || rows[j] < 0) continue;
      const uint32_t c = Colour(IndexAt(24, columns[i], rows[j]));
      cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0, (c >> 16 & 0xFF) / 255.0);
      cairo_rectangle(cr, x + static_cast<double>(i) * cell, y + static_cast<double>(j) * cell, cell, cell);
      cairo_fill(cr);
    }
  }
}

// Only the source rectangle of the bitmap is drawn, stretched over the
// destination (40 to 120 points). STRETCHDIBITS counts ySrc from the bottom
// row of a bottom-up bitmap, STRETCHBLT from the top; a negative extent
// mirrors; what lies outside the bitmap draws nothing.
TEST(PictureImages, SourceRectanglesChooseThePart) {
  using zq::host::SourceRect;
  enum Record { kDiBits, kBlt };  // EMR_STRETCHDIBITS, EMR_STRETCHBLT
  struct Case {
    const char* name;
    Record record;
    SourceRect part;
    bool topDown;                    // the 24-bit test bitmap's row order
    std::vector<int> columns, rows;  // the bitmap's pixels over the destination
    int images;                      // drawn: 0 when the part holds no pixel
  } cases[] = {
      // The middle four pixels: rows 1 and 2 from the top are rows 1 and 2
      // above the bottom one too.
      {"StretchDiBitsBottomUp", kDiBits, {1, 1, 2, 2}, false, {1, 2}, {1, 2}, 1},
      // The bottom-left corner of a bottom-up bitmap lies at ySrc 0.
      {"StretchDiBitsBottomUpCorner", kDiBits, {0, 0, 2, 2}, false, {0, 1}, {2, 3}, 1},
      {"StretchDiBitsTopDownCorner", kDiBits, {0, 0, 2, 2}, true, {0, 1}, {0, 1}, 1},
      {"StretchBltCorner", kBlt, {0, 0, 2, 2}, false, {0, 1}, {0, 1}, 1},
      {"StretchDiBitsOneRow", kDiBits, {0, 1, 4, 1}, true, {0, 1, 2, 3}, {1, 1, 1, 1}, 1},
      {"MirroredAcross", kDiBits, {3, 0, -2, 2}, true, {2, 1}, {0, 1}, 1},
      // Half the rectangle lies past the bitmap's right and bottom edges.
      {"PartlyOutside", kDiBits, {2, 2, 4, 4}, true, {2, 3, -1, -1}, {2, 3, -1, -1}, 1},
      {"WhollyOutside", kDiBits, {4, 0, 2, 2}, true, {}, {}, 0},
      {"FarOutside", kDiBits, {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX}, false, {}, {}, 0},
      {"ZeroExtent", kBlt, {0, 0, 0, 4}, false, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto draw = [&](EmfBuilder& e) {
      const auto write = c.record == kBlt ? zq::host::StretchBltPart : zq::host::StretchDiBitsPart;
      write(e, kDestination, c.part, rop::kSrcCopy, TestBitmap(24, c.topDown));
    };
    const auto exported = ExportPicture(kWholePage, draw, std::string("picture-part-") + c.name);
    EXPECT_EQ(ListImages(exported.path).size(), static_cast<size_t>(c.images));
    ASSERT_EQ(exported.forms.size(), 1u);
    // A part is clipped to the destination.
    const std::string drawing = picture_test::Drawing(exported.forms[0].content);
    EXPECT_EQ(drawing.find("W n\n") != std::string::npos, c.images != 0) << drawing;
    EXPECT_TRUE(picture_test::PathsArePaintedAtOnce(drawing)) << drawing;
    Reference reference;
    if (!c.columns.empty()) {
      DrawPixels(reference, c.columns, c.rows, 40, 40, 80.0 / static_cast<double>(c.columns.size()));
    }
    // pdftoppm shades the clip's edges and, mirrored, samples the pixel
    // beyond the part along one of them: up to two lines of the 80-point
    // square differ. A wrong part differs by a whole cell (1600 pixels).
    picture_test::ExpectLooksLike(exported, reference, 8, 170);
  }
}

// A green ground (PATCOPY with a green brush) under a 1-bit SRCPAINT mask,
// left half set, and a SRCAND image over the same place.
void DrawMaskedPicture(EmfBuilder& e, uint16_t imageDepth) {
  {
    e.CreateBrush(1, 0, 0x00FF00).SelectObject(1).BitBlt(kDestination, rop::kPatCopy);
    Bytes rows(16, 0);
    for (int row = 0; row < 4; ++row) rows[row * 4] = 0xC0;  // pixels 0 and 1 set
    const uint32_t blackWhite[] = {0x000000, 0xFFFFFF};
    e.StretchDiBits(kDestination, rop::kSrcPaint, MakeDib(4, 4, 1, blackWhite, rows));
    e.StretchDiBits(kDestination, rop::kSrcAnd, TestBitmap(imageDepth, false));
  }
}

TEST(PictureImages, MaskPairsBecomeSoftMasks) {
  struct Case {
    const char* name;
    uint16_t depth;
    const char* color;
    int bpc;
  } cases[] = {{"PaletteImage", 4, "index", 4}, {"TrueColourImage", 24, "rgb", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto exported = ExportPicture(
        kWholePage, [&](EmfBuilder& e) { DrawMaskedPicture(e, c.depth); }, std::string("picture-mask-") + c.name);
    const std::vector<Listed> listed = ListImages(exported.path);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].type, "image");
    EXPECT_EQ(listed[0].color, c.color);  // a palette image keeps its palette under a mask
    EXPECT_EQ(listed[0].bpc, c.bpc);
    EXPECT_EQ(listed[1].type, "smask");
    EXPECT_EQ(listed[1].color, "gray");
    EXPECT_EQ(listed[1].bpc, 8);

    // Opaque where the mask is white (its left half), green ground elsewhere.
    Reference reference;
    DrawTestBitmap(reference, c.depth, 40, 40, 80);
    cairo_set_source_rgb(reference.cr(), 0, 1, 0);
    cairo_rectangle(reference.cr(), 80, 40, 40, 80);
    cairo_fill(reference.cr());
    picture_test::ExpectLooksLike(exported, reference, 8, 0);
  }
}

TEST(PictureImages, MaskWithoutItsImageIsDropped) {
  struct Case {
    const char* name;
    std::function<void(EmfBuilder&)> draw;
    size_t images;
  } cases[] = {
      // SRCPAINT before a STRETCHDIBITS of another raster operation: dropped.
      {"FollowedBySrcCopy",
       [](EmfBuilder& e) {
         e.StretchDiBits(kDestination, rop::kSrcPaint, TestBitmap(1, false));
         e.StretchDiBits(kDestination, rop::kSrcCopy, TestBitmap(24, false));
       },
       1},
      // A mask of a depth no soft mask is made from: the image alone.
      {"EightBitMask",
       [](EmfBuilder& e) {
         e.StretchDiBits(kDestination, rop::kSrcPaint, TestBitmap(8, false));
         e.StretchDiBits(kDestination, rop::kSrcAnd, TestBitmap(24, false));
       },
       1},
      // The mask is pending for the next record only.
      {"SomethingBetween",
       [](EmfBuilder& e) {
         e.StretchDiBits(kDestination, rop::kSrcPaint, TestBitmap(1, false));
         e.SaveDc().RestoreDc();
         e.StretchDiBits(kDestination, rop::kSrcAnd, TestBitmap(24, false));
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto exported = ExportPicture(kWholePage, c.draw, std::string("picture-nomask-") + c.name);
    const std::vector<Listed> listed = ListImages(exported.path);
    ASSERT_EQ(listed.size(), c.images);
    for (const Listed& row : listed) EXPECT_EQ(row.type, "image");
  }
}

TEST(PictureImages, RasterFills) {
  const RECT left{400, 400, 1600, 3600}, middle{1600, 400, 2800, 3600}, right{2800, 400, 3600, 3600};
  const auto draw = [&](EmfBuilder& e) {
    e.BitBlt(left, rop::kBlackness);
    e.CreateBrush(1, 0, 0xFF0000).SelectObject(1).BitBlt(middle, rop::kPatCopy);  // blue brush
    e.StretchDiBits(right, rop::kBlackness, TestBitmap(1, false));
    e.StretchDiBits({3000, 1000, 3400, 1400}, rop::kWhiteness, TestBitmap(1, false));
    e.BitBlt({600, 1000, 1000, 1400}, rop::kWhiteness);
  };
  Reference reference;
  cairo_t* cr = reference.cr();
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 20, 20, 60, 160);
  cairo_rectangle(cr, 140, 20, 40, 160);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, 80, 20, 60, 160);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 150, 50, 20, 20);
  cairo_rectangle(cr, 30, 50, 20, 20);
  cairo_fill(cr);
  picture_test::ExpectDrawsLike(draw, reference, "picture-raster-fills", 8, 0);
}

}  // namespace

namespace {

// A masked palette image, a pattern-brush fill and a triangle, exported
// under the settings; answers the file's path.
std::string ExportUnder(const zq::host::SettingsBuilder& settings, const std::string& stem) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000).PictureStart(kWholePage);
  DrawMaskedPicture(emf, 4);
  Bytes half;
  for (int row = 0; row < 8; ++row) half.insert(half.end(), {static_cast<uint8_t>(row % 2 ? 0xAA : 0x55), 0, 0, 0});
  const uint32_t palette[] = {0, 0xFFFFFF};
  emf.CreateBrush(3, 0, 0xFF0000).SelectObject(3);
  emf.CreateDibPatternBrush(4, MakeDib(8, 8, 1, palette, half)).SelectObject(4);
  emf.BitBlt({2800, 800, 3600, 2400}, rop::kPatCopy);
  const zq::host::GradientVertex corners[] = {{800, 2800, 0xFFFF, 0, 0}, {2400, 2800, 0xFFFF, 0, 0},
                                              {800, 3600, 0xFFFF, 0, 0}};
  const uint32_t mesh[] = {0, 1, 2};
  zq::host::GradientFill(emf, 2, corners, mesh);
  emf.PictureEnd().PageEnd();
  const page_test::Exported exported = page_test::Export(emf, &settings);
  EXPECT_EQ(exported.status, ZQ_OK);
  return page_test::ExpectSound(exported.pdf, stem);
}

void DrawSettingsReference(Reference& reference, bool translucent, bool masked) {
  DrawTestBitmap(reference, 4, 40, 40, 80);
  cairo_t* cr = reference.cr();
  if (masked) {
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_rectangle(cr, 80, 40, 40, 80);
    cairo_fill(cr);
  }
  cairo_set_source_rgba(cr, 0, 0, 1, translucent ? 128 / 255.0 : 1);
  cairo_rectangle(cr, 140, 40, 40, 80);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_move_to(cr, 40, 140);
  cairo_line_to(cr, 120, 140);
  cairo_line_to(cr, 40, 180);
  cairo_close_path(cr);
  cairo_fill(cr);
}

TEST(PictureImages, EncryptedObjectsDecryptWithTheirOwnKeys) {
  zq::host::SettingsBuilder settings = page_test::PlainSettings();
  settings.SetOwnerPassword(u"owner");
  const std::string path = ExportUnder(settings, "picture-encrypted");
  const std::vector<Listed> listed = ListImages(path);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1].type, "smask");
  Reference reference;
  DrawSettingsReference(reference, true, true);
  const picture_test::Difference d = picture_test::Compare(page_test::Render(path, 1), reference, 8);
  EXPECT_LE(d.differing, 150) << "worst channel difference " << d.worst;  // the triangle's edges
}

// PDF/A-1 allows no transparency: the image is drawn alone and opaque, and
// the pattern brush paints opaque.
TEST(PictureImages, PdfAKeepsPicturesOpaque) {
  zq::host::SettingsBuilder settings = page_test::PlainSettings();
  settings.AddFlags(ZQ_FLAG_PDFA);
  const std::string path = ExportUnder(settings, "picture-pdfa");
  const std::vector<Listed> listed = ListImages(path);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].type, "image");
  Reference reference;
  DrawSettingsReference(reference, false, false);
  // The ground under the image's right half is the image's own colours.
  const picture_test::Difference d = picture_test::Compare(page_test::Render(path, 1), reference, 8);
  EXPECT_LE(d.differing, 150) << "worst channel difference " << d.worst;
}

}  // namespace
