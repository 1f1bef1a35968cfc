#include "picture/picture_object_table.h"

#include <cstring>

#include "page/emf_record.h"
#include "platform/emf_record_types.h"

void PictureObjectTable::Store(uint32_t handle, const uint8_t* record, uint32_t size) {
  Filed& filed = records_[handle];
  filed.record.assign(record, record + size);
  const EmfRecord copy(filed.record.data());
  filed.pattern = copy.type() == emr::kCreateDibPatternBrushPt ? ReadPatternPaint(copy) : PatternPaint{};
}

const uint8_t* PictureObjectTable::Find(uint32_t handle) const {
  const auto found = records_.find(handle);
  return found == records_.end() ? nullptr : found->second.record.data();
}

uint32_t PictureObjectTable::RecordType(uint32_t handle) const {
  const uint8_t* record = Find(handle);
  if (record == nullptr) return 0;
  uint32_t type;
  std::memcpy(&type, record, sizeof type);
  return type;
}

PatternPaint PictureObjectTable::PatternOf(uint32_t handle) const {
  const auto found = records_.find(handle);
  return found == records_.end() ? PatternPaint{} : found->second.pattern;
}
