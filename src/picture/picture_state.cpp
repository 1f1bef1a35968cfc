/*
 * Tracks which pen and brush a picture has selected and tells whether either one paints nothing.
 * RememberObject keeps only the handle, so the null tests look up the creating record in the
 * object table at each call, and the answer follows what the table holds at that moment. Stock
 * handles carry their index and need no lookup. A created object whose style field cannot be read
 * counts as one that does paint.
 */
#include "picture/picture_state.h"

#include <optional>

#include "page/emf_record.h"
#include "picture/picture_object_table.h"
#include "platform/emf_record_types.h"

namespace {

constexpr uint32_t kBsNull = 1;
constexpr uint32_t kLbStyle = 12;  // of EMR_CREATEBRUSHINDIRECT
constexpr uint32_t kPsNull = 5;
constexpr uint32_t kPenStyleMask = 0x0F;
constexpr uint32_t kLopnStyle = 12;    // of EMR_CREATEPEN
constexpr uint32_t kElpPenStyle = 28;  // of EMR_EXTCREATEPEN

// The 32-bit field at `offset` of a stored record, when the record holds it.
std::optional<uint32_t> RecordField(const uint8_t* record, uint32_t offset) {
  if (record == nullptr) return std::nullopt;
  const EmfRecord stored(record);
  if (!stored.Holds(offset, 4)) return std::nullopt;
  return stored.U32(offset);
}

}  // namespace

void PictureState::RememberObject(uint32_t handle, const PictureObjectTable& objects) {
  // The top bit marks a stock object: 0x80000005 has index 5 and goes to the brush, 0x80000013 has
  // index 19 and goes to the pen.
  if (handle & stock::kBit) {
    const uint32_t index = handle & ~stock::kBit;
    if (index >= stock::kCount) return;
    if (index <= 5) {
      brush = handle;
    } else if (index <= 8 || index == 19) {
      pen = handle;
    }
    return;
  }
  switch (objects.RecordType(handle)) {
    case emr::kCreateBrushIndirect:
    case emr::kCreateMonoBrush:
    case emr::kCreateDibPatternBrushPt:
      brush = handle;
      break;
    case emr::kCreatePen:
    case emr::kExtCreatePen:
      pen = handle;
      break;
    default:
      break;  // fonts, palettes, colour spaces and unknown handles
  }
}

bool PictureState::IsNullBrush(const PictureObjectTable& objects) const {
  if (brush & stock::kBit) return brush == stock::kNullBrush;
  if (objects.RecordType(brush) != emr::kCreateBrushIndirect) return false;
  return RecordField(objects.Find(brush), kLbStyle) == kBsNull;
}

bool PictureState::IsNullPen(const PictureObjectTable& objects) const {
  if (pen & stock::kBit) return pen == stock::kNullPen;
  std::optional<uint32_t> style;
  switch (objects.RecordType(pen)) {
    case emr::kCreatePen: style = RecordField(objects.Find(pen), kLopnStyle); break;
    case emr::kExtCreatePen: style = RecordField(objects.Find(pen), kElpPenStyle); break;
    default: return false;
  }
  // The mask leaves only the line style: 0x00010005, a geometric null pen, gives 5.
  return style && (*style & kPenStyleMask) == kPsNull;
}
