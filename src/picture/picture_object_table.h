// The export-wide table of the objects that pictures create: an object
// handle of a picture's records maps to the record that created it. It
// outlives each picture (a handle created in one picture may be selected in
// a later one) and is not emptied by EMR_DELETEOBJECT. The records are kept
// as copies: the page metafile they came from is released when the next
// one arrives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "page/pattern_colours.h"
#include "picture/picture_budget.h"

class PictureObjectTable {
 public:
  // Files a copy of the record (its size field is at least 8 and the record
  // holds that many bytes); a later record with the same handle replaces it.
  void Store(uint32_t handle, const uint8_t* record, uint32_t size);
  // The copy of the creating record, or null. It stays valid until the
  // handle is stored again or the table is cleared.
  const uint8_t* Find(uint32_t handle) const;
  uint32_t RecordType(uint32_t handle) const;  // 0 when not found
  // The reading of the DIB pattern brush filed under the handle, taken
  // once when it was filed, so that selecting a large pattern again costs
  // nothing; an empty reading (no density) when none is filed.
  PatternPaint PatternOf(uint32_t handle) const;
  size_t size() const { return records_.size(); }
  void Clear() { records_.clear(); }

 private:
  struct Filed {
    std::vector<uint8_t> record;
    PatternPaint pattern;
  };
  std::map<uint32_t, Filed> records_;
};

// A mask image carried from one EMR_STRETCHDIBITS record to the next.
struct PendingPictureMask {
  bool pending = false;
  uint32_t object = 0;

  void Clear() {
    pending = false;
    object = 0;
  }
};

// What the picture conversion keeps for the whole export.
struct PictureExportState {
  PictureObjectTable objects;
  PendingPictureMask mask;
  PictureBudget budget;
};
