#include "host/picture_page.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/emf_builder.h"
#include "host/metafile_mapping.h"
#include "platform/emf_record_types.h"
#include "platform/gdi.h"

namespace zq::host {
namespace {

constexpr double kTwipsPerHundredthMm = 1440.0 / 2540.0;
constexpr double kTwipsPerMicrometre = 1440.0 / 25400.0;
constexpr int64_t kLargestPageTwips = 14400 * 20;  // 200 inches, the largest PDF page
// The page's own header holds the device size in 32 bits.
constexpr int64_t kLargestDeviceMicrometres = INT32_MAX;
constexpr size_t kTransformAt = 8;   // the XFORM of both world-transform records
constexpr size_t kModifyModeAt = 32;

int32_t Twips(int64_t hundredthsOfMm) {
  return static_cast<int32_t>(std::llround(static_cast<double>(hundredthsOfMm) * kTwipsPerHundredthMm));
}

// A world transform as an XFORM holds it: (x, y) goes to
// (x·m11 + y·m21 + dx, x·m12 + y·m22 + dy).
struct Transform {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

// `a` first, then `b`.
Transform Then(const Transform& a, const Transform& b) {
  return {a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22,
          a.m21 * b.m11 + a.m22 * b.m21, a.m21 * b.m12 + a.m22 * b.m22,
          a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

// The inverse of a placement, which only scales and moves.
Transform InverseOfPlacement(const Transform& p) {
  return {1 / p.m11, 0, 0, 1 / p.m22, -p.dx / p.m11, -p.dy / p.m22};
}

// The picture converter keeps a transform only when it is finite and
// invertible in single precision.
bool UsableInPicture(const Transform& t) {
  const float m[] = {static_cast<float>(t.m11), static_cast<float>(t.m12), static_cast<float>(t.m21),
                     static_cast<float>(t.m22), static_cast<float>(t.dx),  static_cast<float>(t.dy)};
  for (float v : m)
    if (!std::isfinite(v)) return false;
  const float determinant = m[0] * m[3] - m[1] * m[2];
  return determinant != 0 && std::isfinite(determinant) && std::isfinite(1 / determinant);
}

float FloatAt(std::span<const uint8_t> bits, size_t at) {
  const uint32_t raw = ReadU32(bits, at);
  float value;
  std::memcpy(&value, &raw, sizeof value);
  return value;
}

Transform ReadTransform(std::span<const uint8_t> bits, size_t at) {
  return {FloatAt(bits, at),      FloatAt(bits, at + 4),  FloatAt(bits, at + 8),
          FloatAt(bits, at + 12), FloatAt(bits, at + 16), FloatAt(bits, at + 20)};
}

void PutTransform(Bytes& record, size_t at, const Transform& t) {
  for (double value : {t.m11, t.m12, t.m21, t.m22, t.dx, t.dy}) {
    const auto single = static_cast<float>(value);
    std::memcpy(record.data() + at, &single, sizeof single);
    at += sizeof single;
  }
}

// The file's logical units to twips of the page: its own mapping to its
// reference device's pixels, their physical size, the frame's top-left
// corner at the origin.
Transform Placement(std::span<const uint8_t> bits, const MetafileScan& scan) {
  const LogicalToDevice mapping = ReadFileMapping(bits, scan);
  const auto micrometres = scan.deviceMicrometres;
  const double twipsPerPixelX = kTwipsPerMicrometre * static_cast<double>(micrometres.cx) / scan.devicePixels.cx;
  const double twipsPerPixelY = kTwipsPerMicrometre * static_cast<double>(micrometres.cy) / scan.devicePixels.cy;
  Transform placement;
  placement.m11 = mapping.scaleX * twipsPerPixelX;
  placement.m22 = mapping.scaleY * twipsPerPixelY;
  placement.dx = mapping.offsetX * twipsPerPixelX - scan.frame.left * kTwipsPerHundredthMm;
  placement.dy = mapping.offsetY * twipsPerPixelY - scan.frame.top * kTwipsPerHundredthMm;
  if (!UsableInPicture(placement) || !UsableInPicture(InverseOfPlacement(placement)))
    throw std::runtime_error("the metafile's map mode, window and viewport give no usable scale");
  return placement;
}

// The picture converter keeps one world transform, the file's own, and a
// transform record replaces or undoes all of it. Each of the file's
// transform records is restated so that the placement stays under it:
// the file's transform W becomes W × placement wherever it is set.
bool RestateTransform(Bytes& record, const Transform& placement) {
  const uint32_t type = ReadU32(record, 0);
  if (type == emr::kSetWorldTransform && record.size() >= kTransformAt + 24) {
    PutTransform(record, kTransformAt, Then(ReadTransform(record, kTransformAt), placement));
    return true;
  }
  if (type != emr::kModifyWorldTransform || record.size() < kModifyModeAt + 4) return false;
  const Transform m = ReadTransform(record, kTransformAt);
  switch (ReadU32(record, kModifyModeAt)) {
    case MWT_IDENTITY:
      PutTransform(record, kTransformAt, placement);
      break;
    case MWT_SET:
      PutTransform(record, kTransformAt, Then(m, placement));
      break;
    case MWT_RIGHTMULTIPLY:
      // (W × placement) × (placement⁻¹ × M × placement) = W × M × placement.
      PutTransform(record, kTransformAt, Then(Then(InverseOfPlacement(placement), m), placement));
      return true;
    default:
      // A left multiplication applies before the placement already.
      return false;
  }
  const uint32_t set = MWT_SET;
  std::memcpy(record.data() + kModifyModeAt, &set, sizeof set);
  return true;
}

// The file's records as they are, but for its world transforms.
void CopyRecords(EmfBuilder& emf, std::span<const uint8_t> bits, const MetafileScan& scan, const Transform& placement) {
  size_t runStart = scan.headerSize;
  uint32_t runRecords = 0;
  for (const MetafileRecord& r : MetafileRecords(bits, scan)) {
    if (r.type == emr::kSetWorldTransform || r.type == emr::kModifyWorldTransform) {
      Bytes record(r.bytes.begin(), r.bytes.end());
      if (RestateTransform(record, placement)) {
        emf.RawBytes(bits.subspan(runStart, r.offset - runStart), runRecords);
        emf.RawBytes(record, 1);
        runStart = r.offset + r.bytes.size();
        runRecords = 0;
        continue;
      }
    }
    ++runRecords;
  }
  emf.RawBytes(bits.subspan(runStart, scan.recordsEnd - runStart), runRecords);
}

}  // namespace

RECT PicturePageRect(const MetafileScan& scan) {
  const int64_t width = int64_t{scan.frame.right} - scan.frame.left;
  const int64_t height = int64_t{scan.frame.bottom} - scan.frame.top;
  if (width <= 0 || height <= 0) throw std::runtime_error("the metafile's frame is empty");
  const int32_t widthTwips = Twips(width);
  const int32_t heightTwips = Twips(height);
  if (widthTwips < 1 || heightTwips < 1) throw std::runtime_error("the metafile's frame is below a twip");
  if (widthTwips > kLargestPageTwips || heightTwips > kLargestPageTwips)
    throw std::runtime_error("the metafile's frame is larger than a PDF page may be (200 inches)");
  if (scan.devicePixels.cx <= 0 || scan.devicePixels.cy <= 0 || scan.deviceMicrometres.cx <= 0 ||
      scan.deviceMicrometres.cy <= 0)
    throw std::runtime_error("the metafile's header gives no device size");
  if (scan.deviceMicrometres.cx > kLargestDeviceMicrometres || scan.deviceMicrometres.cy > kLargestDeviceMicrometres)
    throw std::runtime_error("the metafile's header gives an impossible device size (" +
                             std::to_string(scan.deviceMicrometres.cx / 1000) + " x " +
                             std::to_string(scan.deviceMicrometres.cy / 1000) + " mm)");
  return {0, 0, widthTwips, heightTwips};
}

Bytes WrapAsPicturePage(std::span<const uint8_t> bits, const MetafileScan& scan) {
  const RECT page = PicturePageRect(scan);
  const Transform placement = Placement(bits, scan);
  Bytes transform(kTransformAt + 24);
  PutTransform(transform, kTransformAt, placement);

  EmfBuilder emf;
  emf.SetBounds(scan.bounds).SetFrame(scan.frame).SetDevice(
      scan.devicePixels, {static_cast<LONG>(scan.deviceMicrometres.cx / 1000),
                          static_cast<LONG>(scan.deviceMicrometres.cy / 1000)});
  emf.SetHandleCount(scan.handles > 0 ? scan.handles : 1);  // index 0 is reserved
  emf.PageStart(page).PictureStart(page);
  emf.Record(emr::kSetWorldTransform, std::span<const uint8_t>(transform).subspan(kTransformAt));
  CopyRecords(emf, bits, scan, placement);
  emf.PictureEnd().PageEnd();
  return emf.Finish();
}

}  // namespace zq::host
