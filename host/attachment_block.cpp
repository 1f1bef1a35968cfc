/*
 * Serializes attachment entries into one contiguous block. Each entry's fixed part is first
 * reserved as zeros, then its texts are appended while their slot sizes are patched back into the
 * reserved bytes, and the lengths, handle and times follow before the inline data. The offsets are
 * relative to the entry's own start, so entries can vary in length. A separate calendar helper
 * supplies times in the unit the entries hold.
 */
#include "host/attachment_block.h"

#include <limits>
#include <stdexcept>

namespace zq::host {
namespace {

// A text slot: the units and a terminator, or nothing for an empty text.
uint16_t SlotSize(std::u16string_view text) {
  if (text.empty()) return 0;
  // The limit keeps the byte count within 16 bits: 32766 units plus the terminator give 65534.
  if (text.size() + 1 > std::numeric_limits<uint16_t>::max() / 2) throw std::length_error("attachment text too long");
  return static_cast<uint16_t>((text.size() + 1) * 2);
}

int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so the leap day falls last: 1970-01-01 becomes year 1969 with
  // doy 306, and the sum comes to 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;  // days since 1970-01-01
}

}  // namespace

Bytes BuildAttachmentBlock(const std::vector<AttachmentEntry>& entries, uint16_t headerSize) {
  namespace ab = attachment_block;
  if (entries.size() > std::numeric_limits<uint16_t>::max()) throw std::length_error("too many attachments");
  ByteWriter w;
  w.U16(headerSize).U16(static_cast<uint16_t>(entries.size()));
  if (headerSize > 4) w.Zeros(headerSize - 4u);
  for (const AttachmentEntry& e : entries) {
    const size_t start = w.size();
    w.Zeros(ab::kFixedSize);
    const std::u16string* texts[] = {&e.name, &e.description, &e.relationship, &e.mimeType, &e.xmp};
    for (size_t i = 0; i < 5; ++i) {
      // A declared name slot replaces only the number; the text below is still written at its real
      // length.
      const uint16_t slot = (i == 0 && e.nameSlot) ? *e.nameSlot : SlotSize(*texts[i]);
      w.PutU16At(start + 2 * i, slot);
      if (!texts[i]->empty()) w.Utf16(*texts[i], true);
    }
    if (e.data.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("attachment too large");
    w.PutU32At(start + ab::kInlineLength, e.inlineLength.value_or(static_cast<uint32_t>(e.data.size())));
    w.PutPointerAt(start + ab::kFileHandle, e.file);
    w.PutU32At(start + ab::kCreationTime, static_cast<uint32_t>(e.created));
    w.PutU32At(start + ab::kCreationTime + 4, static_cast<uint32_t>(e.created >> 32));
    w.PutU32At(start + ab::kModificationTime, static_cast<uint32_t>(e.modified));
    w.PutU32At(start + ab::kModificationTime + 4, static_cast<uint32_t>(e.modified >> 32));
    w.Append(e.data);
  }
  return w.Take();
}

uint64_t FileTimeOf(int year, int month, int day, int hour, int minute, int second) {
  // 1601-01-01 lies 134774 days before 1970-01-01.
  const int64_t days = DaysFromCivil(year, month, day) + 134774;
  const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  // The fields are not checked here; callers pass a real date from 1601 on, as an earlier one
  // would wrap in the unsigned result.
  return static_cast<uint64_t>(seconds) * 10000000ull;
}

}  // namespace zq::host
