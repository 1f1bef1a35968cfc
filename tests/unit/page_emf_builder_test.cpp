// The host builder's records that the page tests do not read back through
// the filter: their fields must sit where the filter's readers look.
#include <gtest/gtest.h>

#include <functional>

#include "host/emf_builder.h"
#include "zq_pdf.h"

namespace {

using zq::host::Bytes;
using zq::host::EmfBuilder;
using zq::host::ReadI32;
using zq::host::ReadU16;
using zq::host::ReadU32;

// The first record after the header.
Bytes FirstRecord(const std::function<void(EmfBuilder&)>& write) {
  EmfBuilder emf;
  write(emf);
  // Leaving out the end record makes the returned bytes exactly the one record written, so tests
  // can compare its size field with the length of the vector.
  const Bytes all = emf.FinishWithoutEof();
  return Bytes(all.begin() + zq::host::kEmfHeaderSize, all.end());
}

// The offsets of the string and the advances are counted from the start of the record, so they
// index the record directly. The last check demands that the two 4-byte advances end the record,
// with no padding behind them.
TEST(PageEmfBuilder, TextRecord) {
  const int32_t advances[] = {100, 200};
  const Bytes r = FirstRecord([&](EmfBuilder& e) { e.ExtTextOutW(1440, 2880, u"Hi", advances); });
  EXPECT_EQ(ReadU32(r, 0), 84u);
  EXPECT_EQ(ReadU32(r, 4), r.size());
  EXPECT_EQ(ReadI32(r, 36), 1440);  // ptlReference
  EXPECT_EQ(ReadI32(r, 40), 2880);
  EXPECT_EQ(ReadU32(r, 44), 2u);   // nChars
  const uint32_t string = ReadU32(r, 48);
  EXPECT_EQ(ReadU16(r, string), u'H');
  EXPECT_EQ(ReadU16(r, string + 2), u'i');
  const uint32_t dx = ReadU32(r, 72);
  EXPECT_EQ(ReadI32(r, dx), 100);
  EXPECT_EQ(ReadI32(r, dx + 4), 200);
  EXPECT_EQ(dx + 8, r.size());
}

// The face name has a fixed field of 32 UTF-16 units from offset 40, which is why the record is
// 104 bytes long however short the name is. "Courier New" has 11 units, so unit 11 must be the
// terminator.
TEST(PageEmfBuilder, FontRecord) {
  const Bytes r = FirstRecord([](EmfBuilder& e) { e.CreateFont(3, {-240, 700, 1, 2, 0x22, u"Courier New"}); });
  EXPECT_EQ(ReadU32(r, 0), 82u);
  EXPECT_EQ(r.size(), 104u);
  EXPECT_EQ(ReadU32(r, 8), 3u);     // ihFont
  EXPECT_EQ(ReadI32(r, 12), -240);  // lfHeight
  EXPECT_EQ(ReadI32(r, 28), 700);   // lfWeight
  EXPECT_EQ(r[32], 1);              // lfItalic
  EXPECT_EQ(r[35], 2);              // lfCharSet
  EXPECT_EQ(r[39], 0x22);           // lfPitchAndFamily
  EXPECT_EQ(ReadU16(r, 40), u'C');  // lfFaceName
  EXPECT_EQ(ReadU16(r, 40 + 2 * 11), 0);
}

// The strings and data have no fixed place: they follow the fixed fields, and a reader finds them
// from the byte counts stored before them. A count in characters instead of bytes would shift
// everything after the first string.
TEST(PageEmfBuilder, CommentPayloads) {
  // Offsets from the start of the comment data (record offset 12).
  const Bytes field = FirstRecord([](EmfBuilder& e) {
    e.FieldStart({15, 2, 4, {10, 20, 30, 40}, u"Name", Bytes{1, 2, 3}});
  });
  EXPECT_EQ(ReadU32(field, 12 + 4), uint32_t{ZQ_COMMENT_FIELD_START});
  EXPECT_EQ(ReadU16(field, 12 + 8), 15);
  EXPECT_EQ(field[12 + 10], 2);
  EXPECT_EQ(field[12 + 11], 4);
  // The rectangle starts at offset 14, not a multiple of four; its first and last members are read
  // to pin both ends.
  EXPECT_EQ(ReadI32(field, 12 + 14), 10);
  EXPECT_EQ(ReadI32(field, 12 + 26), 40);
  EXPECT_EQ(ReadU32(field, 12 + 32), 8u);  // name bytes
  EXPECT_EQ(ReadU32(field, 12 + 36), 3u);  // data bytes
  EXPECT_EQ(ReadU16(field, 12 + 40), u'N');
  // The name's 8 bytes start at 40, so the data starts at 48; its 3 bytes bring the comment to 51,
  // with no rounding up in the count.
  EXPECT_EQ(field[12 + 48], 1);
  EXPECT_EQ(ReadU32(field, 8), 51u);  // cbData

  const Bytes link = FirstRecord([](EmfBuilder& e) { e.LinkStart(1, u"a"); });
  EXPECT_EQ(ReadU16(link, 12 + 8), 1);
  EXPECT_EQ(ReadU16(link, 12 + 10), u'a');
  // No length is stored for a link's text in the fields read here; it ends with a zero unit.
  EXPECT_EQ(ReadU16(link, 12 + 12), 0);

  const Bytes destination = FirstRecord([](EmfBuilder& e) { e.Destination(5, 6, u"d"); });
  EXPECT_EQ(ReadI32(destination, 12 + 8), 5);
  EXPECT_EQ(ReadI32(destination, 12 + 12), 6);
  EXPECT_EQ(ReadU16(destination, 12 + 16), u'd');

  const Bytes signature = FirstRecord([](EmfBuilder& e) { e.SignatureStart({1, 2, 3, 4}, u"ab", u"c"); });
  EXPECT_EQ(ReadI32(signature, 12 + 20), 4);
  // Two byte counts, 4 for "ab" and 2 for "c", come before both strings, so the second string
  // starts at 36 + 4 = 40.
  EXPECT_EQ(ReadU32(signature, 12 + 28), 4u);
  EXPECT_EQ(ReadU32(signature, 12 + 32), 2u);
  EXPECT_EQ(ReadU16(signature, 12 + 36), u'a');
  EXPECT_EQ(ReadU16(signature, 12 + 40), u'c');

  const Bytes picture = FirstRecord([](EmfBuilder& e) { e.PictureStart({1, 2, 3, 4}); });
  // The identifiers and the rectangle take 24 bytes; the count must still be 32.
  EXPECT_EQ(ReadU32(picture, 8), 32u);  // cbData: the filter needs 32
}

// The bitmap header follows the 80 fixed bytes of the record, and the pixels follow its 40 bytes,
// at 120. A negative height marks a bitmap stored top row first: it stays negative in the header,
// while the source height in the record is the positive 2. The destination is stored as a size, 70
// - 10 = 60 by 60 - 20 = 40.
TEST(PageEmfBuilder, BitmapRecord) {
  const auto dib = zq::host::MakeDib(3, -2, 24);
  const Bytes r = FirstRecord([&](EmfBuilder& e) { e.StretchDiBits({10, 20, 70, 60}, 0xCC0020, dib); });
  EXPECT_EQ(ReadU32(r, 0), 81u);
  EXPECT_EQ(ReadI32(r, 16), 69);  // rclBounds includes its last column
  EXPECT_EQ(ReadI32(r, 24), 10);  // xDest
  EXPECT_EQ(ReadI32(r, 40), 3);   // cxSrc
  EXPECT_EQ(ReadI32(r, 44), 2);   // cySrc
  EXPECT_EQ(ReadU32(r, 48), 80u);
  EXPECT_EQ(ReadU32(r, 52), 40u);
  EXPECT_EQ(ReadU32(r, 56), 120u);
  EXPECT_EQ(ReadU32(r, 60), 24u);  // two rows of 12 bytes (9 padded)
  EXPECT_EQ(ReadU32(r, 68), 0xCC0020u);
  EXPECT_EQ(ReadI32(r, 72), 60);   // cxDest
  EXPECT_EQ(ReadI32(r, 76), 40);   // cyDest
  EXPECT_EQ(ReadI32(r, 80 + 8), -2);  // biHeight
}

}  // namespace
