#include "host/metafile_scan.h"

#include <stdexcept>

#include "host/byte_writer.h"
#include "platform/emf_record_types.h"
#include "platform/metafile.h"
#include "zq_pdf.h"

namespace zq::host {
namespace {

constexpr size_t kMinimumHeader = 88;  // up to and including szlMillimeters
constexpr size_t kHeaderWithMicrometres = 108;
constexpr size_t kCommentData = 12;    // type, nSize, cbData

RECT ReadRect(std::span<const uint8_t> bits, size_t at) {
  return {ReadI32(bits, at), ReadI32(bits, at + 4), ReadI32(bits, at + 8), ReadI32(bits, at + 12)};
}

void ReadHostComment(const MetafileRecord& record, MetafileScan& scan) {
  const auto data = HostCommentData(record);
  if (data.empty()) return;
  scan.hostComments = true;
  const uint32_t kind = ReadU32(data, 4);
  if (kind == ZQ_COMMENT_PAGE_START && data.size() >= 24) ++scan.pageStarts;
  if (kind == ZQ_COMMENT_SIGNATURE_START && data.size() >= 36) {
    const uint64_t nameBytes = ReadU32(data, 28);
    if (36 + nameBytes > data.size()) return;
    std::u16string name(static_cast<size_t>(nameBytes / 2), u'\0');
    for (size_t i = 0; i < name.size(); ++i) name[i] = static_cast<char16_t>(ReadU16(data, 36 + 2 * i));
    scan.signatureFields.push_back(std::move(name));
  }
}

}  // namespace

MetafileScan ScanMetafile(std::span<const uint8_t> bits) {
  if (bits.size() < kMinimumHeader || ReadU32(bits, 0) != emr::kHeader || ReadU32(bits, 40) != ENHMETA_SIGNATURE)
    throw std::runtime_error("not an enhanced metafile");
  MetafileScan scan;
  scan.headerSize = ReadU32(bits, 4);
  if (scan.headerSize < kMinimumHeader || scan.headerSize % 4 != 0 || scan.headerSize > bits.size())
    throw std::runtime_error("the metafile header has a bad size");
  scan.bounds = ReadRect(bits, 8);
  scan.frame = ReadRect(bits, 24);
  scan.handles = ReadU16(bits, 56);
  scan.devicePixels = {ReadI32(bits, 72), ReadI32(bits, 76)};
  scan.deviceMicrometres = {int64_t{ReadI32(bits, 80)} * 1000, int64_t{ReadI32(bits, 84)} * 1000};
  if (scan.headerSize >= kHeaderWithMicrometres && ReadI32(bits, 100) > 0 && ReadI32(bits, 104) > 0)
    scan.deviceMicrometres = {ReadI32(bits, 100), ReadI32(bits, 104)};

  // A file cut at a record boundary still frames every record: only the
  // header's byte count and the missing EMR_EOF tell.
  const uint64_t declared = ReadU32(bits, 48);
  if (declared > bits.size())
    throw std::runtime_error("cut short: " + std::to_string(bits.size()) + " of " + std::to_string(declared) + " bytes");

  size_t at = scan.headerSize;
  scan.recordsEnd = 0;
  while (at < bits.size()) {
    if (bits.size() - at < 8) throw std::runtime_error("the metafile ends inside a record");
    const uint32_t type = ReadU32(bits, at);
    const uint64_t size = ReadU32(bits, at + 4);
    if (size < 8 || size % 4 != 0 || size > bits.size() - at)
      throw std::runtime_error("a record at byte " + std::to_string(at) + " runs past the end of the metafile");
    if (type == emr::kEof) {
      scan.recordsEnd = at;
      break;
    }
    ReadHostComment({at, type, bits.subspan(at, static_cast<size_t>(size))}, scan);
    ++scan.recordCount;
    at += static_cast<size_t>(size);
  }
  if (scan.recordsEnd == 0)
    throw std::runtime_error("cut short: " + std::to_string(bits.size()) + " bytes, and no end-of-file record");
  return scan;
}

std::span<const uint8_t> HostCommentData(const MetafileRecord& record) {
  if (record.type != emr::kGdiComment || record.bytes.size() < kCommentData) return {};  // no room for cbData
  const uint64_t dataSize = ReadU32(record.bytes, 8);
  if (dataSize < 8 || kCommentData + dataSize > record.bytes.size()) return {};
  const auto data = record.bytes.subspan(kCommentData, static_cast<size_t>(dataSize));
  return ReadU32(data, 0) == ZQ_COMMENT_TAG ? data : std::span<const uint8_t>();
}

}  // namespace zq::host
